#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <filesystem>

#include "roster/journal.h"
#include "roster/load.h"
#include "roster/save.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"
#ifndef _WIN32
#include "support/mounted_tmpfs.h"
#endif

namespace rink {
namespace {

using test::FaultyFileOps;
using test::readFileBytes;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

constexpr int kAttWrites = kTeamPlayers;  // one per team record

template <typename Table>
bool sameSlots(const Table& a, const Table& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].bytes != b[i].bytes || a[i].byteCount != b[i].byteCount) {
            return false;
        }
    }
    return true;
}

bool sameRecords(const RosterDatabase& a, const RosterDatabase& b) {
    return sameSlots(a.keys, b.keys) && sameSlots(a.skaters, b.skaters) &&
           sameSlots(a.goalies, b.goalies);
}

// A database loaded from the demo files of one seed, while the disk then
// holds those of another seed: every record that a save writes changes the
// file, so the files show exactly how far a save got.
struct SaveFixture {
    explicit SaveFixture(std::size_t attSize = 12480, std::size_t keySize = 35048) {
        Bytes att = test::demoAttBytes(1);
        Bytes key = test::demoKeyBytes(1);
        att.resize(attSize);
        key.resize(keySize);
        test::writeFileBytes(dir.file("ATT.DB"), att);
        test::writeFileBytes(dir.file("KEY.DB"), key);
        EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", systemFileOps()), LoadResult::loaded);
        savedAtt = att;
        savedKey = key;
    }

    // As if the other seed had been on disk at the load.
    void putOtherSeedOnDisk() {
        oldAtt = test::demoAttBytes(2);
        oldKey = test::demoKeyBytes(2);
        test::writeFileBytes(dir.file("ATT.DB"), oldAtt);
        test::writeFileBytes(dir.file("KEY.DB"), oldKey);
        test::takeFilesOnDiskAsLoaded(files);
    }
    SaveResult save(FileOps& ops = systemFileOps()) {
        return writeDatabase(db, files, session, ops);
    }

    // ATT.DB after the first `records` team records were written over the old file.
    Bytes attAfter(int records) const {
        Bytes out = oldAtt;
        const std::size_t n = attPrefixBytes(records);
        std::copy_n(savedAtt.begin(), n, out.begin());
        return out;
    }
    Bytes keyAfter(int records) const {
        Bytes out = oldKey;
        std::copy_n(savedKey.begin(), static_cast<std::size_t>(records) * 52, out.begin());
        return out;
    }
    static std::size_t attPrefixBytes(int records) {
        std::size_t n = 0;
        for (int t = 1; t <= kTeamCount && records > 0; ++t) {
            for (int p = 1; p <= playerCount(t) && records > 0; ++p, --records) {
                n += p <= skaterCount(t) ? 20 : 16;
            }
        }
        return n;
    }

    TempDir dir;
    RosterDatabase db;
    DataFiles files;
    SaveSession session{.makeBackups = false};  // the backups have tests of their own
    Bytes savedAtt, savedKey, oldAtt, oldKey;
};

TEST(Save, UnchangedDatabaseRewritesIdenticalFiles) {
    SaveFixture f;
    FaultyFileOps ops;
    ASSERT_EQ(f.save(ops), SaveResult::saved);
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.savedAtt);
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.savedKey);
    // It did write: every team record of ATT.DB and every KEY.DB record, and
    // the journal before them; each file flushed, the journal gone.
    EXPECT_EQ(ops.writes, 1 + kAttWrites + kKeyRecordsInFile);
    EXPECT_EQ(ops.flushes, 3);
    EXPECT_EQ(ops.dirFlushes, 2);
    EXPECT_EQ(ops.mostOpenAtOnce, 3u);  // both files from their check on, and the journal
    EXPECT_TRUE(ops.openHandles.empty());
    // The journal is written under its part name and renamed into place.
    EXPECT_EQ(ops.created, std::vector<std::string>{f.dir.file("RINKWRT.JN~")});
    EXPECT_EQ(ops.renames, 1);
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("RINKWRT.JNL")));
    // Each file is read through the handle that then writes it.
    for (const auto& o : ops.opened) {
        EXPECT_EQ(o.second,
                  o.first == ops.created.front() ? OpenMode::writeOnly : OpenMode::readWrite);
    }
}

TEST(Save, ShortAttKeepsItsLengthAndTrailer) {
    for (std::size_t size : {std::size_t{12465}, std::size_t{12479}}) {
        SaveFixture f(size);
        f.putOtherSeedOnDisk();
        Bytes onDisk = f.oldAtt;
        onDisk.resize(size);
        test::writeFileBytes(f.dir.file("ATT.DB"), onDisk);
        test::takeFilesOnDiskAsLoaded(f.files);
        ASSERT_EQ(f.save(), SaveResult::saved);

        Bytes expected = onDisk;  // the trailer as the disk held it
        std::copy_n(f.savedAtt.begin(), kTeamBlocksBytes, expected.begin());
        EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), expected) << size;
    }
}

TEST(Save, ShortKeyGrowsWithZeros) {
    SaveFixture f(12480, 34997);
    ASSERT_EQ(f.save(), SaveResult::saved);
    Bytes expected = f.savedKey;
    expected.resize(35048, 0);
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), expected);
}

// One changed byte in memory changes one byte on disk, at the place that the
// team blocks give: team 2 starts at 472, team 26 at 11,904.
TEST(Save, OneChangedByteChangesOneByteOnDisk) {
    enum class Table { skater, goalie, key };
    struct Case {
        Table table;
        int slot;
        std::size_t byte;
        const char* file;
        std::size_t offset;
    };
    for (const Case& c : {
             Case{Table::skater, 1, 1, "ATT.DB", 1},
             Case{Table::goalie, 3, 5, "ATT.DB", 472 + 22 * 20 + 5},        // team 2, goalie 1
             Case{Table::skater, 25, 19, "ATT.DB", 472 + 2 * 20 + 19},      // team 2, skater 3
             Case{Table::skater, 574, 19, "ATT.DB", 11904 + 21 * 20 + 19},  // team 26, last
             Case{Table::goalie, 56, 11, "ATT.DB", 11904 + 22 * 20 + 16 + 11},
             Case{Table::key, 25, 1, "KEY.DB", 24 * 52 + 1},
         }) {
        SaveFixture f;
        std::uint8_t& b = c.table == Table::skater   ? f.db.skater(c.slot).bytes[c.byte]
                          : c.table == Table::goalie ? f.db.goalie(c.slot).bytes[c.byte]
                                                     : f.db.key(c.slot).bytes[c.byte];
        b = static_cast<std::uint8_t>(b ^ 0x5A);
        ASSERT_EQ(f.save(), SaveResult::saved);

        Bytes expected = std::string(c.file) == "ATT.DB" ? f.savedAtt : f.savedKey;
        expected[c.offset] ^= 0x5A;
        EXPECT_EQ(readFileBytes(f.dir.file(c.file)), expected) << c.slot << " " << c.byte;
    }
}

// Every fault leaves the pair whole, every opened file closed, and the
// database as it was. A fault in the journal's own steps stops the save
// before it writes either file. One that stops the in-place writes has the
// old bytes of both files put back at once, and the journal removed; one in
// the journal's removal leaves the new pair and the journal, which the next
// start-up then removes. A save after any of them writes both files.
struct FaultCase {
    const char* label;
    int FaultyFileOps::*counter;
    int nth;
    SaveResult result;
    int attRecords;  // team records of ATT.DB that the save leaves written
    int keyRecords;
    bool journalLeft;
};

// Test names show the label, not the bytes of the case.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.label;
}

class SaveFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(SaveFaults, FilesShowHowFarTheSaveGot) {
    const FaultCase& c = GetParam();
    SaveFixture f;
    f.putOtherSeedOnDisk();
    const RosterDatabase before = f.db;

    FaultyFileOps ops;
    ops.*c.counter = c.nth;
    EXPECT_EQ(f.save(ops), c.result);
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.attAfter(c.attRecords));
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(c.keyRecords));
    EXPECT_EQ(std::filesystem::exists(f.dir.file("RINKWRT.JNL")), c.journalLeft);
    EXPECT_TRUE(ops.openHandles.empty());
    EXPECT_TRUE(sameRecords(f.db, before));

    const bool finishes = c.journalLeft;
    EXPECT_EQ(recoverInterruptedSave(f.dir.path() + "/", systemFileOps()),
              finishes ? Recovery::finished : Recovery::none);
    const bool allNew = finishes || c.result == SaveResult::saved ||
                        (c.attRecords == kAttWrites && c.keyRecords == kKeyRecordsInFile);
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.attAfter(allNew ? kAttWrites : 0));
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(allNew ? kKeyRecordsInFile : 0));

    test::takeFilesOnDiskAsLoaded(f.files);  // as the restart's load would
    ASSERT_EQ(f.save(), SaveResult::saved);
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.attAfter(kAttWrites));
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(kKeyRecordsInFile));
}

// Opens: ATT.DB, KEY.DB, each identified and read at once. The journal: its
// name, its part's and the mark's removed (none is there), the part
// created, written, flushed, closed, renamed into place, the directory
// flushed.
// Writes: the journal's one, ATT.DB's 630, then KEY.DB's 674; each file
// flushed, identified and closed; last the journal removed and the directory
// flushed again.
constexpr int kKeyWrite1 = 1 + kAttWrites + 1;
constexpr auto kFailed = SaveResult::writeFailed;
constexpr auto kNoJournal = SaveResult::journalFailed;
constexpr auto kRefused = SaveResult::journalRefused;
constexpr int kAll = kAttWrites;
constexpr int kAllKeys = kKeyRecordsInFile;
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFaults,
    testing::Values(
        FaultCase{"att_open", &FaultyFileOps::failOpen, 1, kFailed, 0, 0, false},
        FaultCase{"att_identify", &FaultyFileOps::failIdentify, 1, kFailed, 0, 0, false},
        FaultCase{"key_open", &FaultyFileOps::failOpen, 2, kFailed, 0, 0, false},
        FaultCase{"key_identify", &FaultyFileOps::failIdentify, 2, kFailed, 0, 0, false},
        // An old journal's name that cannot be freed is a directory that takes no journal.
        FaultCase{"journal_old_remove", &FaultyFileOps::failRemove, 1, kRefused, 0, 0, false},
        FaultCase{"journal_create", &FaultyFileOps::failCreate, 1, kNoJournal, 0, 0, false},
        FaultCase{"journal_write", &FaultyFileOps::failWrite, 1, kNoJournal, 0, 0, false},
        FaultCase{"journal_flush", &FaultyFileOps::failFlush, 1, kNoJournal, 0, 0, false},
        FaultCase{"journal_close", &FaultyFileOps::failClose, 1, kNoJournal, 0, 0, false},
        FaultCase{"journal_directory_flush", &FaultyFileOps::failDirFlush, 1, kNoJournal, 0, 0,
                  false},
        FaultCase{"first_att_write", &FaultyFileOps::failWrite, 2, kFailed, 0, 0, false},
        FaultCase{"att_write_in_team_5", &FaultyFileOps::failWrite, 101, kFailed, 0, 0, false},
        FaultCase{"last_att_write", &FaultyFileOps::failWrite, kAll + 1, kFailed, 0, 0, false},
        FaultCase{"att_flush", &FaultyFileOps::failFlush, 2, kFailed, 0, 0, false},
        FaultCase{"att_identify_after", &FaultyFileOps::failIdentify, 3, kFailed, 0, 0, false},
        FaultCase{"att_close", &FaultyFileOps::failClose, 2, kFailed, 0, 0, false},
        FaultCase{"first_key_write", &FaultyFileOps::failWrite, kKeyWrite1, kFailed, 0, 0, false},
        FaultCase{"key_write_300", &FaultyFileOps::failWrite, kKeyWrite1 + 299, kFailed, 0, 0,
                  false},
        FaultCase{"last_key_write", &FaultyFileOps::failWrite, kKeyWrite1 + 673, kFailed, 0, 0,
                  false},
        FaultCase{"key_flush", &FaultyFileOps::failFlush, 3, kFailed, 0, 0, false},
        FaultCase{"key_identify_after", &FaultyFileOps::failIdentify, 4, kFailed, 0, 0, false},
        FaultCase{"key_close", &FaultyFileOps::failClose, 3, kFailed, 0, 0, false},
        FaultCase{"journal_part_remove", &FaultyFileOps::failRemove, 2, kRefused, 0, 0, false},
        FaultCase{"journal_rename", &FaultyFileOps::failRename, 1, kNoJournal, 0, 0, false},
        FaultCase{"journal_remove", &FaultyFileOps::failRemove, 4, kFailed, kAll, kAllKeys, true},
        FaultCase{"last_directory_flush", &FaultyFileOps::failDirFlush, 2, kFailed, kAll, kAllKeys,
                  false}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.label); });

// Faults of the real file system, not of the seam: a file gone, a file that
// is no file, one that refuses writes, one the system will not let grow.
TEST(SaveOnDisk, AttMissingWritesNothing) {
    SaveFixture f;
    f.putOtherSeedOnDisk();
    std::filesystem::rename(f.dir.file("ATT.DB"), f.dir.file("away"));
    EXPECT_EQ(f.save(), SaveResult::writeFailed);
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ATT.DB")));  // never created
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.oldKey);

    std::filesystem::rename(f.dir.file("away"), f.dir.file("ATT.DB"));
    EXPECT_EQ(f.save(), SaveResult::saved);
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.attAfter(kAttWrites));
}

TEST(SaveOnDisk, KeyUnopenableWritesNeitherFile) {
    for (bool asDirectory : {false, true}) {
        SaveFixture f;
        f.putOtherSeedOnDisk();
        std::filesystem::rename(f.dir.file("KEY.DB"), f.dir.file("away"));
        if (asDirectory) {
            std::filesystem::create_directory(f.dir.file("KEY.DB"));
        }
        EXPECT_EQ(f.save(), SaveResult::writeFailed);
        EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.oldAtt);
        EXPECT_EQ(std::filesystem::is_directory(f.dir.file("KEY.DB")), asDirectory);

        std::filesystem::remove(f.dir.file("KEY.DB"));
        std::filesystem::rename(f.dir.file("away"), f.dir.file("KEY.DB"));
        EXPECT_EQ(f.save(), SaveResult::saved);
        EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(kKeyRecordsInFile));
    }
}

#ifndef _WIN32
// A link to /dev/full refuses every write, even for root. A link in the
// file's place is never followed (it was no link at load), and when the
// file was a link to it at load, the open refuses it, since it is no
// regular file; KEY.DB stays untouched either way.
TEST(SaveOnDisk, AttLinkedToDevFullWritesNothing) {
    for (bool linkAtLoad : {false, true}) {
        SaveFixture f;
        f.putOtherSeedOnDisk();
        std::filesystem::rename(f.dir.file("ATT.DB"), f.dir.file("away"));
        std::filesystem::create_symlink("/dev/full", f.dir.file("ATT.DB"));
        f.files.att.link = linkAtLoad;
        EXPECT_EQ(f.save(), linkAtLoad ? SaveResult::writeFailed : SaveResult::changedOnDisk);
        EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.oldKey);
    }
}

// A file-size limit makes the kernel refuse the writes past it (EFBIG).
// The journal, longer than either file, is written first and meets it: the
// save stops there, before a byte of ATT.DB or KEY.DB is written.
TEST(SaveOnDisk, JournalPastAFileSizeLimitWritesNothing) {
    SaveFixture f;
    f.putOtherSeedOnDisk();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limited = old;
    limited.rlim_cur = 60000;  // above KEY.DB's 35,048 bytes, below the journal's
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const SaveResult saved = f.save();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(saved, SaveResult::journalFailed);
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.oldAtt);
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.oldKey);
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("RINKWRT.JNL")));
    EXPECT_EQ(f.save(), SaveResult::saved);
}

// A full disk (ENOSPC) on a real file system: a tmpfs of 64 KiB holds both
// files but not the journal beside them. Mounting one needs root, as CI is.
TEST(SaveOnDisk, JournalOnAFullDiskWritesNothing) {
    test::MountedTmpfs disk("size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "a small file system can be mounted only by root";
    }
    const TempDir& dir = disk.dir();
    test::writeFileBytes(dir.file("ATT.DB"), test::demoAttBytes(1));
    test::writeFileBytes(dir.file("KEY.DB"), test::demoKeyBytes(1));
    RosterDatabase db;
    DataFiles files;
    ASSERT_EQ(loadDatabase(db, files, dir.path() + "/", systemFileOps()), LoadResult::loaded);
    db.skater(7).bytes[4] ^= 1;
    SaveSession session{.makeBackups = false};
    EXPECT_EQ(writeDatabase(db, files, session, systemFileOps()), SaveResult::journalFailed);
    EXPECT_EQ(readFileBytes(dir.file("ATT.DB")), test::demoAttBytes(1));
    EXPECT_EQ(readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes(1));
    EXPECT_FALSE(std::filesystem::exists(dir.file("RINKWRT.JNL")));
}
#endif

// Another directory put under the loaded one's name (the old one moved
// away, a new game in its place) is never written: no generation, no
// journal, no record, though its files answer to the same names.
TEST(Save, NothingGoesIntoAnotherDirectoryUnderTheLoadedName) {
    test::MemoryFileOps ops;
    ops.files["mem:/ATT.DB"] = test::demoAttBytes();
    ops.files["mem:/KEY.DB"] = test::demoKeyBytes();
    RosterDatabase db;
    DataFiles files;
    ASSERT_EQ(loadDatabase(db, files, "mem:/", ops), LoadResult::loaded);
    ASSERT_TRUE(files.directoryKnown);
    db.key(1).bytes[kFirstNameByte] = 'Q';
    SaveSession session;
    ops.replaceDirectory("mem:/");
    const auto before = ops.files;
    const int writes = ops.writes;
    EXPECT_EQ(writeDatabase(db, files, session, ops), SaveResult::directoryMoved);
    EXPECT_EQ(ops.files, before);
    EXPECT_TRUE(ops.dirs.empty());
    EXPECT_EQ(ops.writes, writes);
    EXPECT_FALSE(sameDirectoryAsLoaded(files, ops));
}

}  // namespace
}  // namespace rink
