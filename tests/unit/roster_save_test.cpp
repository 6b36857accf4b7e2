#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <filesystem>

#include "roster/load.h"
#include "roster/save.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"

namespace rink {
namespace {

using test::FaultyFileOps;
using test::readFileBytes;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

constexpr int kAttWrites = kTeamPlayers;  // one per team record
constexpr std::size_t kTeamBlocksBytes = 12376;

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

    void putOtherSeedOnDisk() {
        oldAtt = test::demoAttBytes(2);
        oldKey = test::demoKeyBytes(2);
        test::writeFileBytes(dir.file("ATT.DB"), oldAtt);
        test::writeFileBytes(dir.file("KEY.DB"), oldKey);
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
    Bytes savedAtt, savedKey, oldAtt, oldKey;
};

TEST(Save, UnchangedDatabaseRewritesIdenticalFiles) {
    SaveFixture f;
    FaultyFileOps ops;
    ASSERT_TRUE(writeDatabase(f.db, f.files, ops));
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.savedAtt);
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.savedKey);
    // It did write: every team record of ATT.DB and every KEY.DB record, each flushed.
    EXPECT_EQ(ops.writes, kAttWrites + kKeyRecordsInFile);
    EXPECT_EQ(ops.flushes, 2);
    EXPECT_EQ(ops.mostOpenAtOnce, 1u);
    EXPECT_TRUE(ops.openHandles.empty());
    for (const auto& o : ops.opened) {
        EXPECT_EQ(o.second, OpenMode::writeOnly);
    }
}

TEST(Save, ShortAttKeepsItsLengthAndTrailer) {
    for (std::size_t size : {std::size_t{12465}, std::size_t{12479}}) {
        SaveFixture f(size);
        f.putOtherSeedOnDisk();
        Bytes onDisk = f.oldAtt;
        onDisk.resize(size);
        test::writeFileBytes(f.dir.file("ATT.DB"), onDisk);
        ASSERT_TRUE(writeDatabase(f.db, f.files, systemFileOps()));

        Bytes expected = onDisk;  // the trailer as the disk held it
        std::copy_n(f.savedAtt.begin(), kTeamBlocksBytes, expected.begin());
        EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), expected) << size;
    }
}

TEST(Save, ShortKeyGrowsWithZeros) {
    SaveFixture f(12480, 34997);
    ASSERT_TRUE(writeDatabase(f.db, f.files, systemFileOps()));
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
        ASSERT_TRUE(writeDatabase(f.db, f.files, systemFileOps()));

        Bytes expected = std::string(c.file) == "ATT.DB" ? f.savedAtt : f.savedKey;
        expected[c.offset] ^= 0x5A;
        EXPECT_EQ(readFileBytes(f.dir.file(c.file)), expected) << c.slot << " " << c.byte;
    }
}

// Every fault leaves the files as far as the save got, every opened file
// closed, and the database as it was; a save after it writes both files.
struct FaultCase {
    const char* label;
    int failOpen = 0, failWrite = 0, failFlush = 0, failClose = 0;
    int attRecords;  // team records of ATT.DB written before the fault
    int keyRecords;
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
    ops.failOpen = c.failOpen;
    ops.failWrite = c.failWrite;
    ops.failFlush = c.failFlush;
    ops.failClose = c.failClose;
    EXPECT_FALSE(writeDatabase(f.db, f.files, ops));
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.attAfter(c.attRecords));
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(c.keyRecords));
    EXPECT_TRUE(ops.openHandles.empty());
    EXPECT_LE(ops.mostOpenAtOnce, 1u);
    EXPECT_TRUE(sameRecords(f.db, before));

    ASSERT_TRUE(writeDatabase(f.db, f.files, systemFileOps()));
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.attAfter(kAttWrites));
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(kKeyRecordsInFile));
}

// Opens: 1 the KEY.DB test, 2 ATT.DB, 3 KEY.DB. Writes: ATT.DB's 630, then
// KEY.DB's. Flushes and closes: ATT.DB first, then KEY.DB (closes count the
// test's close first).
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFaults,
    testing::Values(FaultCase{"key_test_open", 1, 0, 0, 0, 0, 0},
                    FaultCase{"key_test_close", 0, 0, 0, 1, 0, 0},
                    FaultCase{"att_open", 2, 0, 0, 0, 0, 0},
                    FaultCase{"first_att_write", 0, 1, 0, 0, 0, 0},
                    FaultCase{"att_write_in_team_5", 0, 100, 0, 0, 99, 0},
                    FaultCase{"last_att_write", 0, kAttWrites, 0, 0, kAttWrites - 1, 0},
                    FaultCase{"att_flush", 0, 0, 1, 0, kAttWrites, 0},
                    FaultCase{"att_close", 0, 0, 0, 2, kAttWrites, 0},
                    FaultCase{"key_open", 3, 0, 0, 0, kAttWrites, 0},
                    FaultCase{"first_key_write", 0, kAttWrites + 1, 0, 0, kAttWrites, 0},
                    FaultCase{"key_write_300", 0, kAttWrites + 300, 0, 0, kAttWrites, 299},
                    FaultCase{"last_key_write", 0, kAttWrites + 674, 0, 0, kAttWrites, 673},
                    FaultCase{"key_flush", 0, 0, 2, 0, kAttWrites, 674},
                    FaultCase{"key_close", 0, 0, 0, 3, kAttWrites, 674}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.label); });

// Faults of the real file system, not of the seam: a file gone, a file that
// is no file, one that refuses writes, one the system will not let grow.
TEST(SaveOnDisk, AttMissingWritesNothing) {
    SaveFixture f;
    f.putOtherSeedOnDisk();
    std::filesystem::rename(f.dir.file("ATT.DB"), f.dir.file("away"));
    EXPECT_FALSE(writeDatabase(f.db, f.files, systemFileOps()));
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ATT.DB")));  // never created
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.oldKey);

    std::filesystem::rename(f.dir.file("away"), f.dir.file("ATT.DB"));
    EXPECT_TRUE(writeDatabase(f.db, f.files, systemFileOps()));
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
        EXPECT_FALSE(writeDatabase(f.db, f.files, systemFileOps()));
        EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), f.oldAtt);
        EXPECT_EQ(std::filesystem::is_directory(f.dir.file("KEY.DB")), asDirectory);

        std::filesystem::remove(f.dir.file("KEY.DB"));
        std::filesystem::rename(f.dir.file("away"), f.dir.file("KEY.DB"));
        EXPECT_TRUE(writeDatabase(f.db, f.files, systemFileOps()));
        EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.keyAfter(kKeyRecordsInFile));
    }
}

#ifndef _WIN32
// A link to /dev/full refuses every write, even for root. The open already
// refuses it, since it is no regular file; KEY.DB stays untouched.
TEST(SaveOnDisk, AttLinkedToDevFullWritesNothing) {
    SaveFixture f;
    f.putOtherSeedOnDisk();
    std::filesystem::rename(f.dir.file("ATT.DB"), f.dir.file("away"));
    std::filesystem::create_symlink("/dev/full", f.dir.file("ATT.DB"));
    EXPECT_FALSE(writeDatabase(f.db, f.files, systemFileOps()));
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.oldKey);
}

// A file-size limit makes the kernel refuse the writes past it (EFBIG): a
// real failed write, part-way through ATT.DB.
TEST(SaveOnDisk, WriteRefusedByFileSystem) {
    SaveFixture f;
    f.putOtherSeedOnDisk();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limited = old;
    limited.rlim_cur = 1010;  // the record at bytes 1004..1023 crosses it
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = writeDatabase(f.db, f.files, systemFileOps());
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(saved);
    // Records up to byte 1010 reached the disk (the one across the limit in part).
    Bytes expected = f.oldAtt;
    std::copy_n(f.savedAtt.begin(), 1010, expected.begin());
    EXPECT_EQ(readFileBytes(f.dir.file("ATT.DB")), expected);
    EXPECT_EQ(readFileBytes(f.dir.file("KEY.DB")), f.oldKey);
}
#endif

}  // namespace
}  // namespace rink
