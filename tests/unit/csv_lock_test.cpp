// The tools beside a holder of the game's lock: the writers refuse and name
// him, with words that fit who he is; the commands that only read never
// need the lock and never refuse for it; once he is gone the writers write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "roster/game_lock.h"
#include "roster/generations.h"
#include "roster/recovery_file.h"
#include "roster/save.h"
#include "support/csv_fixture.h"

namespace rink {
namespace {

using test::csv;
using test::CsvRun;

LockHolder editorHolder() {
    return {"rinkwrt", 4711, systemHostName(), static_cast<std::int64_t>(1'800'000'000)};
}

TEST(CsvLock, WritersRefuseWhileAnEditorHoldsTheGameAndReadersDoNot) {
    test::DemoDir d;
    ASSERT_TRUE(keepGeneration(d.dir.path() + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 1000, kDefaultKeep, systemFileOps()));
    const std::string csvPath = d.csvFile("team,player,number\n1,1,99\n");
    auto editor = std::make_unique<GameLock>(systemFileOps(), d.dir.path() + "/", editorHolder());
    ASSERT_TRUE(editor->taken());

    const std::vector<std::vector<std::string>> writers = {
        {"import", d.dir.path(), csvPath},
        {"restore", d.dir.path()},
        {"recover", d.dir.path()},
    };
    for (const std::vector<std::string>& args : writers) {
        SCOPED_TRACE(args[0]);
        const CsvRun r = csv(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(": KEY.DB and ATT.DB are open in another Rinkwright, process 4711, "
                             "since "),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("nothing written. Save and leave the editor there first, then " +
                             args[0] + "."),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("Start the editor"), std::string::npos) << r.err;
        EXPECT_TRUE(d.untouched());
    }
    // Each with the exit status it has with no editor there: the diff
    // against the generation finds the files different.
    const std::vector<std::pair<std::vector<std::string>, int>> readers = {
        {{"import", d.dir.path(), csvPath, "--dry-run"}, 0},
        {{"export", d.dir.path(), "-o", d.dir.file("out.csv")}, 0},
        {{"diff", d.dir.path(), "--backup"}, 1},
        {{"backups", d.dir.path()}, 0},
    };
    for (const auto& [args, code] : readers) {
        SCOPED_TRACE(args[0]);
        const CsvRun r = csv(args);
        EXPECT_EQ(r.code, code) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(d.untouched());
    }
    // He holds it still: no reader took it, even for a moment.
    EXPECT_EQ(decodeLockHolder(test::readFileBytes(d.dir.file("RINKWRT.LCK"))), editorHolder());

    editor.reset();
    EXPECT_EQ(csv({"import", d.dir.path(), csvPath}).code, 0);
    EXPECT_FALSE(d.untouched());
}

// Another writer holding it is no editor to save and leave: the words say
// to wait for it instead.
TEST(CsvLock, AWriterBesideAnotherWriterIsToldToWait) {
    test::DemoDir d;
    const GameLock other(systemFileOps(), d.dir.path() + "/",
                         {"rinkwrt-csv import", 815, systemHostName(), 1'800'000'000});
    const CsvRun r = csv({"recover", d.dir.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("KEY.DB and ATT.DB are being written by rinkwrt-csv import, process 815"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Try again once it has finished."), std::string::npos) << r.err;
}

// A directory without a file of the game (a mistyped one) gets no lock
// file: the command fails at its load as it always has.
TEST(CsvLock, NoLockFileWhereNoFileOfTheGameIs) {
    test::TempDir empty;
    test::writeText(empty.file("roster.csv"), "team,player,number\n1,1,99\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", empty.path(), empty.file("roster.csv")},
          std::vector<std::string>{"recover", empty.path()}}) {
        SCOPED_TRACE(args[0]);
        csv(args);
        EXPECT_FALSE(std::filesystem::exists(empty.file("RINKWRT.LCK")));
    }
    EXPECT_NE(csv({"import", empty.path(), empty.file("roster.csv")}).err.find("not found"),
              std::string::npos);
}

// A dry run writes nothing, so unsaved changes of an editor session beside
// the files are no reason to refuse it; the import itself still refuses.
TEST(CsvLock, ADryRunIsNeverRefusedForUnsavedChanges) {
    test::DemoDir d;
    RecoveryFile unsaved;
    unsaved.baseAtt = d.att;
    unsaved.baseKey = d.key;
    unsaved.att.assign(d.att.begin(), d.att.begin() + kTeamBlocksBytes);
    unsaved.key = d.key;
    test::writeFileBytes(d.dir.file("RINKWRT.REC"), encodeRecovery(unsaved));
    const std::string csvPath = d.csvFile("team,player,number\n1,1,99\n");
    const CsvRun dry = csv({"import", d.dir.path(), csvPath, "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find("Dry run: 1 field in 1 player would change"), std::string::npos)
        << dry.out;
    EXPECT_EQ(csv({"import", d.dir.path(), csvPath}).code, 1);
    EXPECT_TRUE(d.untouched());
}

}  // namespace
}  // namespace rink
