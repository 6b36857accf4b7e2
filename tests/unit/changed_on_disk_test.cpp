// A save writes only the files it loaded (or last wrote). A file replaced or
// changed on disk since then: F1 writes nothing to either file and says so,
// and the F1 after it writes anyway. A link put in a file's place is never
// followed; files that were links at load are written through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/save_command.h"
#include "console/scripted_backend.h"
#include "support/demo_fixture.h"
#include "support/memory_file_ops.h"
#include "tools/csv/csv_tool.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct DiskEditor {
    explicit DiskEditor(const std::string& store = "") : state(backend, systemFileOps()) {
        const std::string files = store.empty() ? dir.path() : dir.file(store);
        fs::create_directories(files);
        test::writeFileBytes(files + "/ATT.DB", test::demoAttBytes(1));
        test::writeFileBytes(files + "/KEY.DB", test::demoKeyBytes(1));
        if (!store.empty()) {
            fs::create_symlink(files + "/ATT.DB", dir.file("ATT.DB"));
            fs::create_symlink(files + "/KEY.DB", dir.file("KEY.DB"));
        }
        test::ageFile(files + "/ATT.DB");
        test::ageFile(files + "/KEY.DB");
        state.saves.makeBackups = false;  // the backups have tests of their own
        EXPECT_EQ(loadDatabase(state.db, state.files, dir.path() + "/", systemFileOps()),
                  LoadResult::loaded);
        beginFullScreen(state.console);
        state.db.skater(1).bytes[1] ^= 1;  // ATT.DB byte 1
        state.db.key(1).bytes[40] ^= 1;    // KEY.DB byte 40
        state.flags.modified = true;
    }
    std::string message() const {
        std::string s;
        for (int c = 56; c <= 68; ++c) {
            s.push_back(static_cast<char>(state.console.video.charAt(c, 25)));
        }
        return s;
    }
    // Saved: no message, nothing unsaved.
    bool saved() const { return !state.flags.writeErrorShown && !state.flags.modified; }
    Bytes att() const { return test::readFileBytes(dir.file("ATT.DB")); }
    Bytes key() const { return test::readFileBytes(dir.file("KEY.DB")); }
    static Bytes ourAtt() {
        Bytes b = test::demoAttBytes(1);
        b[1] ^= 1;
        return b;
    }
    static Bytes ourKey() {
        Bytes b = test::demoKeyBytes(1);
        b[40] ^= 1;
        return b;
    }

    test::TempDir dir;
    ScriptedBackend backend;
    EditorState state;
};

struct ChangeCase {
    const char* label;
    std::function<void(DiskEditor&)> change;
    const char* changedFile;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<ChangeCase> changeCases() {
    return {
        {"att_renamed_over",
         [](DiskEditor& e) {
             test::writeFileBytes(e.dir.file("notes.txt"), Bytes(100, 'n'));
             fs::rename(e.dir.file("notes.txt"), e.dir.file("ATT.DB"));
         },
         "ATT.DB"},
        {"key_renamed_over",
         [](DiskEditor& e) {
             test::writeFileBytes(e.dir.file("new"), test::demoKeyBytes(2));
             fs::rename(e.dir.file("new"), e.dir.file("KEY.DB"));
         },
         "KEY.DB"},
        {"att_edited_in_place",
         [](DiskEditor& e) { test::writeFileBytes(e.dir.file("ATT.DB"), test::demoAttBytes(2)); },
         "ATT.DB"},
        {"key_grown_by_a_byte",
         [](DiskEditor& e) {
             Bytes b = test::demoKeyBytes(1);
             b.push_back(0);
             test::writeFileBytes(e.dir.file("KEY.DB"), b);
         },
         "KEY.DB"},
        {"csv_import_in_between",
         [](DiskEditor& e) {
             std::ostringstream out;
             std::ostringstream err;
             const std::string csv = e.dir.file("roster.csv");
             test::writeFileBytes(csv, {'t', 'e', 'a', 'm',  ',', 'p', 'l', 'a', 'y', 'e', 'r',
                                        ',', 'S', 'P', '\n', '1', ',', '2', ',', '9', '5', '\n'});
             ASSERT_EQ(runCsvTool({"import", e.dir.path(), csv, "--no-backup"}, out, err,
                                  systemFileOps()),
                       0)
                 << err.str();
         },
         "ATT.DB"},
    };
}

class ChangedOnDisk : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedOnDisk, FirstSaveWritesNothingSecondWrites) {
    DiskEditor e;
    GetParam().change(e);
    const Bytes att = e.att();
    const Bytes key = e.key();

    saveDatabase(e.state);
    EXPECT_EQ(e.message(), "File changed!");
    EXPECT_TRUE(e.state.flags.modified);
    EXPECT_EQ(e.backend.bells(), 1);
    EXPECT_EQ(e.att(), att);
    EXPECT_EQ(e.key(), key);
    EXPECT_FALSE(fs::exists(e.dir.file("RINKWRT.JNL")));

    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    const Bytes& changed = std::string(GetParam().changedFile) == "ATT.DB" ? e.att() : e.key();
    const Bytes other = std::string(GetParam().changedFile) == "ATT.DB" ? e.key() : e.att();
    EXPECT_EQ(other, std::string(GetParam().changedFile) == "ATT.DB" ? DiskEditor::ourKey()
                                                                     : DiskEditor::ourAtt());
    EXPECT_NE(changed, std::string(GetParam().changedFile) == "ATT.DB" ? att : key);

    // From now on the files are ours again: the next save writes at once.
    e.state.db.skater(1).bytes[1] ^= 1;
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
}

INSTANTIATE_TEST_SUITE_P(Table, ChangedOnDisk, testing::ValuesIn(changeCases()),
                         [](const testing::TestParamInfo<ChangeCase>& p) {
                             return std::string(p.param.label);
                         });

#ifndef _WIN32  // links need a privilege there, and wine makes none
// A link put in ATT.DB's place after the load is never followed, not even
// by the second F1: the file it points to keeps its bytes.
TEST(ChangedOnDiskLink, LinkSwappedInIsNeverFollowed) {
    DiskEditor e;
    test::writeFileBytes(e.dir.file("victim"), Bytes(12480, 'v'));
    fs::rename(e.dir.file("ATT.DB"), e.dir.file("away"));
    fs::create_symlink(e.dir.file("victim"), e.dir.file("ATT.DB"));
    const Bytes key = e.key();
    for (int save = 0; save < 2; ++save) {
        saveDatabase(e.state);
        EXPECT_EQ(e.message(), "File changed!");
        EXPECT_TRUE(e.state.flags.modified);
        EXPECT_EQ(test::readFileBytes(e.dir.file("victim")), Bytes(12480, 'v'));
        EXPECT_EQ(e.key(), key);
    }
}

// Game files kept elsewhere behind links keep working: the saves write the
// targets and the links stay links. A link pointed at another file since
// the load is a change like any other, and the second F1 follows it, as the
// link was there at load.
TEST(ChangedOnDiskLink, FilesBehindLinksAtLoad) {
    DiskEditor e("store");
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    EXPECT_TRUE(fs::is_symlink(e.dir.file("ATT.DB")));
    EXPECT_TRUE(fs::is_symlink(e.dir.file("KEY.DB")));
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/ATT.DB")), DiskEditor::ourAtt());
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/KEY.DB")), DiskEditor::ourKey());

    test::writeFileBytes(e.dir.file("store/OTHER.DB"), test::demoAttBytes(2));
    fs::remove(e.dir.file("ATT.DB"));
    fs::create_symlink(e.dir.file("store/OTHER.DB"), e.dir.file("ATT.DB"));
    e.state.flags.modified = true;
    saveDatabase(e.state);
    EXPECT_EQ(e.message(), "File changed!");
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/OTHER.DB")), test::demoAttBytes(2));
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    Bytes expected = test::demoAttBytes(2);  // its own trailer stays
    std::copy_n(DiskEditor::ourAtt().begin(), kTeamBlocksBytes, expected.begin());
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/OTHER.DB")), expected);
}
#endif

// Another program writes to a file while it is being loaded, into a record
// already read: the editor holds the older bytes, so the save must see the
// change rather than write over it.
TEST(ChangedOnDiskWhileLoading, WriteDuringTheLoadIsSeenAtSave) {
    struct WrittenDuringRead : test::MemoryFileOps {
        int dosRead(int handle, std::uint8_t* buffer, int count) override {
            const int n = MemoryFileOps::dosRead(handle, buffer, count);
            if (reads == 1) {  // the first record of ATT.DB has been read
                files["d/ATT.DB"][0] ^= 1;
                touch("d/ATT.DB");
            }
            return n;
        }
    } disk;
    disk.files["d/ATT.DB"] = test::demoAttBytes(1);
    disk.files["d/KEY.DB"] = test::demoKeyBytes(1);
    RosterDatabase db;
    DataFiles files;
    ASSERT_EQ(loadDatabase(db, files, "d/", disk), LoadResult::loaded);
    const Bytes theirs = disk.files["d/ATT.DB"];
    SaveSession session;
    session.makeBackups = false;
    EXPECT_EQ(writeDatabase(db, files, session, disk), SaveResult::changedOnDisk);
    EXPECT_EQ(disk.files["d/ATT.DB"], theirs);
}

}  // namespace
}  // namespace rink
