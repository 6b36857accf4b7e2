// A save writes only the files it loaded (or last wrote), and holding the
// bytes it loaded or wrote. A file replaced or changed on disk since then:
// F1 writes nothing to either file and says which, and the F1 after it
// writes over exactly what the warning was about, nothing that changed
// again since. A link put in a file's place is never followed; files that
// were links at load are written through them, to the file they led to.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/save_command.h"
#include "support/demo_fixture.h"
#include "support/memory_file_ops.h"
#include "support/scripted_backend.h"
#include "support/status_message.h"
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
    std::string message() const { return test::statusMessage(state.console.video); }
    // Saved: no message, nothing unsaved.
    bool saved() const { return !state.flags.statusMessageShown && !state.flags.modified; }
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

// The CSV tool's import of one rating: team 1, player 2's SP.
void importSpeed(DiskEditor& e, int speed) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string csv = e.dir.file("roster.csv");
    const std::string text = "team,player,SP\n1,2," + std::to_string(speed) + "\n";
    test::writeFileBytes(csv, Bytes(text.begin(), text.end()));
    ASSERT_EQ(runCsvTool({"import", e.dir.path(), csv, "--no-backup"}, out, err, systemFileOps()),
              0)
        << err.str();
}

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
        {"csv_import_in_between", [](DiskEditor& e) { importSpeed(e, 95); }, "ATT.DB"},
        // On a file system whose timestamps step by a second or two (FAT,
        // ext4 with small inodes), a same-sized change in the same step
        // leaves inode, size and time as they were: only the bytes tell.
        {"csv_import_within_the_timestamp_step",
         [](DiskEditor& e) {
             importSpeed(e, 95);
             test::ageFile(e.dir.file("ATT.DB"));
         },
         "ATT.DB"},
        {"both_edited_within_the_timestamp_step",
         [](DiskEditor& e) {
             Bytes att = test::demoAttBytes(1);
             att[100] ^= 4;
             Bytes key = test::demoKeyBytes(1);
             key[1000] ^= 4;
             test::writeFileBytes(e.dir.file("ATT.DB"), att);
             test::writeFileBytes(e.dir.file("KEY.DB"), key);
             test::ageFile(e.dir.file("ATT.DB"));
             test::ageFile(e.dir.file("KEY.DB"));
         },
         "both"},
    };
}

class ChangedOnDisk : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedOnDisk, FirstSaveWritesNothingSecondWrites) {
    const std::string which = GetParam().changedFile;
    DiskEditor e;
    GetParam().change(e);
    const Bytes att = e.att();
    const Bytes key = e.key();

    saveDatabase(e.state);
    EXPECT_EQ(e.message(),
              which == "both" ? "File changed: ATT.DB and KEY.DB on disk. F1 again writes over them"
                              : "File changed: " + which + " on disk. F1 again writes over it");
    EXPECT_TRUE(e.state.flags.modified);
    EXPECT_EQ(e.backend.bells(), 1);
    EXPECT_EQ(e.att(), att);
    EXPECT_EQ(e.key(), key);
    EXPECT_FALSE(fs::exists(e.dir.file("RINKWRT.JNL")));

    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    // Our bytes where we loaded them; a file that grew keeps its own tail.
    Bytes ourAtt = DiskEditor::ourAtt();
    Bytes ourKey = DiskEditor::ourKey();
    if (which != "both") {
        Bytes& ours = which == "ATT.DB" ? ourAtt : ourKey;
        const Bytes& theirs = which == "ATT.DB" ? att : key;
        const std::size_t written = which == "ATT.DB" ? kTeamBlocksBytes : kKeyFileBytes;
        ours.resize(std::max(written, theirs.size()));
        std::copy(theirs.begin() + static_cast<std::ptrdiff_t>(std::min(written, theirs.size())),
                  theirs.end(), ours.begin() + static_cast<std::ptrdiff_t>(written));
    }
    EXPECT_EQ(e.att(), ourAtt);
    EXPECT_EQ(e.key(), ourKey);

    // From now on the files are ours again: the next save writes at once.
    e.state.db.skater(1).bytes[1] ^= 1;
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
}

INSTANTIATE_TEST_SUITE_P(Table, ChangedOnDisk, testing::ValuesIn(changeCases()),
                         [](const testing::TestParamInfo<ChangeCase>& p) {
                             return std::string(p.param.label);
                         });

// The answer to a warning is for the contents it was about. A change made
// after the warning (a second import) is warned of anew, and only the F1
// after that warning writes over it.
TEST(ChangedOnDiskTwice, AChangeAfterTheWarningIsWarnedOfAgain) {
    DiskEditor e;
    importSpeed(e, 95);
    saveDatabase(e.state);
    EXPECT_EQ(e.message(), "File changed: ATT.DB on disk. F1 again writes over it");
    importSpeed(e, 90);
    test::ageFile(e.dir.file("ATT.DB"));  // and within the same timestamp step
    const Bytes second = e.att();
    saveDatabase(e.state);
    EXPECT_EQ(e.message(), "File changed: ATT.DB on disk. F1 again writes over it");
    EXPECT_EQ(e.att(), second);
    EXPECT_TRUE(e.state.flags.modified);
    // Edits between a warning and the answer change nothing of this.
    e.state.db.skater(2).bytes[5] ^= 1;
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    EXPECT_EQ(e.key(), DiskEditor::ourKey());
}

#ifndef _WIN32  // links need a privilege there, and wine makes none
// A link put in ATT.DB's place after the load is never followed, not even
// by the second F1: the file it points to keeps its bytes.
TEST(ChangedOnDiskLink, LinkSwappedInIsNeverFollowed) {
    DiskEditor e;
    test::writeFileBytes(e.dir.file("victim"), Bytes(12480, 'v'));
    fs::rename(e.dir.file("ATT.DB"), e.dir.file("away"));
    fs::create_symlink(e.dir.file("victim"), e.dir.file("ATT.DB"));
    const Bytes key = e.key();
    for (int save = 0; save < 3; ++save) {
        saveDatabase(e.state);
        EXPECT_EQ(e.message(), "File changed: ATT.DB on disk; F1 will not write over this");
        EXPECT_TRUE(e.state.flags.modified);
        EXPECT_EQ(test::readFileBytes(e.dir.file("victim")), Bytes(12480, 'v'));
        EXPECT_EQ(e.key(), key);
    }
}

// Game files kept elsewhere behind links keep working: the saves write the
// targets and the links stay links. A link pointed at another file since
// the load (another game's ATT.DB) is never written through, whatever F1
// is pressed: the edits belong to the file it led to at load.
TEST(ChangedOnDiskLink, FilesBehindLinksAtLoad) {
    DiskEditor e("store");
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    EXPECT_TRUE(fs::is_symlink(e.dir.file("ATT.DB")));
    EXPECT_TRUE(fs::is_symlink(e.dir.file("KEY.DB")));
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/ATT.DB")), DiskEditor::ourAtt());
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/KEY.DB")), DiskEditor::ourKey());

    // The file behind the link changed in place: a change like any other.
    importSpeed(e, 95);
    e.state.flags.modified = true;
    saveDatabase(e.state);
    EXPECT_EQ(e.message(), "File changed: ATT.DB on disk. F1 again writes over it");
    saveDatabase(e.state);
    EXPECT_TRUE(e.saved()) << e.message();
    EXPECT_EQ(test::readFileBytes(e.dir.file("store/ATT.DB")), DiskEditor::ourAtt());

    test::writeFileBytes(e.dir.file("store/OTHER.DB"), test::demoAttBytes(2));
    fs::remove(e.dir.file("ATT.DB"));
    fs::create_symlink(e.dir.file("store/OTHER.DB"), e.dir.file("ATT.DB"));
    e.state.flags.modified = true;
    for (int save = 0; save < 3; ++save) {
        saveDatabase(e.state);
        EXPECT_EQ(e.message(), "File changed: ATT.DB on disk; F1 will not write over this");
        EXPECT_EQ(test::readFileBytes(e.dir.file("store/OTHER.DB")), test::demoAttBytes(2));
        EXPECT_EQ(test::readFileBytes(e.dir.file("store/ATT.DB")), DiskEditor::ourAtt());
    }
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
