// The backups of the files as loaded: ATT.BAK and KEY.BAK beside them,
// made by the first successful save of a run (and by the CSV import),
// replacing older ones, never by later saves, never with --no-backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/save_command.h"
#include "app/startup.h"
#include "console/scripted_backend.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/status_message.h"
#include "tools/csv/csv_tool.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Loaded {
    Loaded() : state(backend, systemFileOps()) {
        dir.writeDemo(1);
        test::ageFile(dir.file("ATT.DB"));
        test::ageFile(dir.file("KEY.DB"));
        EXPECT_EQ(loadDatabase(state.db, state.files, dir.path() + "/", systemFileOps()),
                  LoadResult::loaded);
        beginFullScreen(state.console);
    }
    Bytes file(const char* name) const { return test::readFileBytes(dir.file(name)); }
    void edit() {
        state.db.skater(1).bytes[1] ^= 1;
        state.flags.modified = true;
    }
    test::TempDir dir;
    ScriptedBackend backend;
    EditorState state;
};

// The backups hold the bytes loaded, even when the files have changed on
// disk since (and the user saved over the change with a second F1); a
// second save leaves them alone.
TEST(Backups, FirstSaveCopiesTheFilesAsLoaded) {
    Loaded l;
    test::writeFileBytes(l.dir.file("ATT.BAK"), Bytes(10, 'o'));        // an older backup
    test::writeFileBytes(l.dir.file("ATT.DB"), test::demoAttBytes(3));  // another program's
    l.edit();
    saveDatabase(l.state);
    ASSERT_TRUE(l.state.flags.writeErrorShown);  // "File changed!": nothing written yet
    EXPECT_EQ(l.file("ATT.BAK"), Bytes(10, 'o'));
    saveDatabase(l.state);
    ASSERT_FALSE(l.state.flags.writeErrorShown);
    EXPECT_EQ(l.file("ATT.BAK"), test::demoAttBytes(1));
    EXPECT_EQ(l.file("KEY.BAK"), test::demoKeyBytes(1));

    test::writeFileBytes(l.dir.file("KEY.BAK"), Bytes(5, 'k'));
    l.edit();
    saveDatabase(l.state);
    ASSERT_FALSE(l.state.flags.writeErrorShown);
    EXPECT_EQ(l.file("ATT.BAK"), test::demoAttBytes(1));
    EXPECT_EQ(l.file("KEY.BAK"), Bytes(5, 'k'));
}

// A backup name taken by a directory cannot be written: the save stops with
// its own message and writes nothing; the next F1 saves without backups.
TEST(Backups, BackupThatCannotBeWrittenStopsTheSave) {
    Loaded l;
    fs::create_directory(l.dir.file("KEY.BAK"));
    l.edit();
    saveDatabase(l.state);
    EXPECT_TRUE(l.state.flags.writeErrorShown);
    EXPECT_TRUE(l.state.flags.modified);
    EXPECT_EQ(l.file("ATT.DB"), test::demoAttBytes(1));
    EXPECT_EQ(l.file("KEY.DB"), test::demoKeyBytes(1));
    EXPECT_EQ(l.backend.bells(), 1);
    EXPECT_EQ(test::statusMessage(l.state.console.video), "Backup error!");

    saveDatabase(l.state);
    EXPECT_FALSE(l.state.flags.writeErrorShown);
    EXPECT_FALSE(l.state.flags.modified);
    EXPECT_NE(l.file("ATT.DB"), test::demoAttBytes(1));
    EXPECT_TRUE(fs::is_directory(l.dir.file("KEY.BAK")));
}

// The backups are a pair, like the files: when KEY.BAK cannot be written
// (a full disk), ATT.BAK keeps the older backup too, so that copying both
// back never gives one session's ratings beside another's players.
TEST(Backups, FailedBackupLeavesTheOlderPairAsItWas) {
    for (const int write : {1, 2}) {  // ATT.BA~'s bytes, KEY.BA~'s
        Loaded l;
        test::writeFileBytes(l.dir.file("ATT.BAK"), Bytes(10, 'a'));
        test::writeFileBytes(l.dir.file("KEY.BAK"), Bytes(10, 'k'));
        test::FaultyFileOps ops;
        ops.failWrite = write;
        l.state.fileOps = &ops;
        l.edit();
        saveDatabase(l.state);
        EXPECT_TRUE(l.state.flags.writeErrorShown) << write;
        EXPECT_EQ(l.file("ATT.BAK"), Bytes(10, 'a')) << write;
        EXPECT_EQ(l.file("KEY.BAK"), Bytes(10, 'k')) << write;
        EXPECT_FALSE(fs::exists(l.dir.file("ATT.BA~"))) << write;
        EXPECT_FALSE(fs::exists(l.dir.file("KEY.BA~"))) << write;
        EXPECT_TRUE(ops.openHandles.empty()) << write;
    }
}

// Both answers at once: a file changed on disk and a backup that cannot be
// made. Each F1 answers the message before it, and the third one saves; no
// answer is asked for again.
TEST(Backups, ChangedFileAndFailedBackupEachAnsweredOnce) {
    Loaded l;
    fs::create_directory(l.dir.file("KEY.BAK"));
    test::writeFileBytes(l.dir.file("ATT.DB"), test::demoAttBytes(3));  // another program's
    l.edit();
    const auto message = [&] { return test::statusMessage(l.state.console.video); };
    saveDatabase(l.state);
    EXPECT_EQ(message(), "File changed: ATT.DB on disk. F1 again writes over it");
    saveDatabase(l.state);
    EXPECT_EQ(message(), "Backup error!");
    EXPECT_EQ(l.file("ATT.DB"), test::demoAttBytes(3));
    saveDatabase(l.state);
    EXPECT_FALSE(l.state.flags.writeErrorShown) << message();
    EXPECT_FALSE(l.state.flags.modified);
    EXPECT_NE(l.file("ATT.DB"), test::demoAttBytes(3));
}

// Through the program's own start-up: --no-backup (anywhere on the line)
// makes none; without it the first F1 makes both.
TEST(Backups, NoBackupOption) {
    for (bool noBackup : {false, true}) {
        test::TempDir dir;
        dir.writeDemo(1);
        ScriptedBackend backend(true);
        auto state = std::make_unique<EditorState>(backend, systemFileOps());
        backend.extended(59).extended(68);  // F1, F10
        const std::string path = dir.path();
        std::vector<const char*> argv = {"rinkwrt"};
        if (noBackup) {
            argv.push_back("--no-backup");
        }
        argv.push_back(path.c_str());
        argv.push_back(nullptr);
        EXPECT_EQ(runEditor(*state, static_cast<int>(argv.size() - 1), argv.data()), 0);
#ifdef _WIN32
        EXPECT_EQ(state->dataDir, path + "\\");
#else
        EXPECT_EQ(state->dataDir, path + "/");
#endif
        EXPECT_EQ(fs::exists(dir.file("ATT.BAK")), !noBackup);
        EXPECT_EQ(fs::exists(dir.file("KEY.BAK")), !noBackup);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.JNL")));
    }
}

TEST(Backups, CsvImportMakesThemToo) {
    for (bool noBackup : {false, true}) {
        test::TempDir dir;
        dir.writeDemo(1);
        std::ostringstream out;
        std::ostringstream err;
        const std::string csv = dir.file("roster.csv");
        const std::string text = "team,player,number\n1,1,99\n";
        test::writeFileBytes(csv, Bytes(text.begin(), text.end()));
        std::vector<std::string> args = {"import", dir.path(), csv};
        if (noBackup) {
            args.emplace_back("--no-backup");
        }
        ASSERT_EQ(runCsvTool(args, out, err, systemFileOps()), 0) << err.str();
        EXPECT_EQ(fs::exists(dir.file("ATT.BAK")), !noBackup);
        if (!noBackup) {
            EXPECT_EQ(test::readFileBytes(dir.file("ATT.BAK")), test::demoAttBytes(1));
            EXPECT_EQ(test::readFileBytes(dir.file("KEY.BAK")), test::demoKeyBytes(1));
        }
    }
}

}  // namespace
}  // namespace rink
