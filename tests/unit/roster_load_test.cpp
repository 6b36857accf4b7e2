#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>

#include "roster/file_names.h"
#include "roster/load.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"

namespace rink {
namespace {

using test::FaultyFileOps;
using test::TempDir;

constexpr std::size_t kAtt = 12480;
constexpr std::size_t kKey = 35048;

// The demo file cut to `size` bytes, or lengthened with non-zero bytes.
std::vector<std::uint8_t> sized(std::vector<std::uint8_t> bytes, std::size_t size) {
    const std::size_t old = bytes.size();
    bytes.resize(size);
    for (std::size_t i = old; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(0x80 | (i & 0x7F));
    }
    return bytes;
}

struct LoadCase {
    const char* label;
    std::optional<std::size_t> attSize;  // nullopt: no such file
    std::optional<std::size_t> keySize;
    const char* attName = "ATT.DB";
    const char* keyName = "KEY.DB";
    LoadResult expected = LoadResult::loaded;
    int goalie60Count = -1;  // -1: not checked
    int key674Count = -1;
    bool garbage = false;  // every byte 0xFF instead of the demo contents
};

// Test names show the label, not the bytes of the case.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.label;
}

class LoadTable : public testing::TestWithParam<LoadCase> {};

// The path the load takes for an entry of the directory: its own name where
// the lookup matches case variants, the asked-for name on Windows, whose file
// system ignores case itself.
std::string loadedPath(const TempDir& dir, const char* entry, const char* name) {
#ifdef _WIN32
    (void)entry;
    return dir.file(name);
#else
    (void)name;
    return dir.file(entry);
#endif
}

TEST_P(LoadTable, ResultAndSlots) {
    const LoadCase& c = GetParam();
    TempDir dir;
    const auto att = c.garbage ? std::vector<std::uint8_t>(kAtt, 0xFF) : test::demoAttBytes();
    const auto key = c.garbage ? std::vector<std::uint8_t>(kKey, 0xFF) : test::demoKeyBytes();
    if (c.attSize) {
        test::writeFileBytes(dir.file(c.attName), sized(att, *c.attSize));
    }
    if (c.keySize) {
        test::writeFileBytes(dir.file(c.keyName), sized(key, *c.keySize));
    }

    RosterDatabase db;
    DataFiles files;
    FaultyFileOps ops;
    EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", ops), c.expected);

    EXPECT_TRUE(ops.openHandles.empty());
    EXPECT_EQ(ops.mostOpenAtOnce, c.attSize ? 1u : 0u);
    for (const auto& o : ops.opened) {
        EXPECT_EQ(o.second, OpenMode::readOnly);
    }
    // ATT.DB is judged before KEY.DB is touched.
    const bool attGood =
        c.expected != LoadResult::attNotFound && c.expected != LoadResult::attCorrupted;
    EXPECT_EQ(ops.wasOpened(loadedPath(dir, c.keyName, "KEY.DB")),
              attGood && c.keySize.has_value());
    if (attGood) {
        EXPECT_EQ(files.attPath, loadedPath(dir, c.attName, "ATT.DB"));
    }
    if (c.goalie60Count >= 0) {
        EXPECT_EQ(db.goalie(60).byteCount, c.goalie60Count);
    }
    if (c.key674Count >= 0) {
        EXPECT_EQ(db.key(674).byteCount, c.key674Count);
    }
    // Whatever the sizes, the reader stops at the first record beyond a
    // complete file.
    for (int s = kSkaterRecordsInFile + 1; s <= kSkaterCapacity; ++s) {
        EXPECT_EQ(db.skater(s).byteCount, 0) << "skater slot " << s;
    }
    for (int g = kGoalieRecordsInFile + 2; g <= kGoalieCapacity; ++g) {
        EXPECT_EQ(db.goalie(g).byteCount, 0) << "goalie slot " << g;
    }
    EXPECT_EQ(db.key(kKeyCapacity).byteCount, 0);

    if (c.expected == LoadResult::loaded) {
        EXPECT_EQ(files.keyPath, loadedPath(dir, c.keyName, "KEY.DB"));
        EXPECT_EQ(db.goalie(61).byteCount, 0);
        EXPECT_EQ(db.key(675).byteCount, 0);
        // The slots hold the files' bytes, record by record.
        const auto attBytes = sized(att, *c.attSize);
        std::vector<std::uint8_t> fromSlots;
        for (int t = 1, s = 0, g = 0; t <= kTeamCount + 1; ++t) {
            const int skaters = t <= kTeamCount ? skaterCount(t) : 2;
            const int goalies = t <= kTeamCount ? goalieCount(t) : 4;
            for (int i = 0; i < skaters; ++i, ++s) {
                const auto& r = db.skater(s + 1);
                fromSlots.insert(fromSlots.end(), r.bytes.begin(), r.bytes.begin() + r.byteCount);
            }
            for (int i = 0; i < goalies; ++i, ++g) {
                const auto& r = db.goalie(g + 1);
                fromSlots.insert(fromSlots.end(), r.bytes.begin(), r.bytes.begin() + r.byteCount);
            }
        }
        EXPECT_EQ(fromSlots, attBytes);
        const auto keyBytes = sized(key, *c.keySize);
        fromSlots.clear();
        for (int k = 1; k <= kKeyRecordsInFile; ++k) {
            const auto& r = db.key(k);
            fromSlots.insert(fromSlots.end(), r.bytes.begin(), r.bytes.begin() + r.byteCount);
        }
        EXPECT_EQ(fromSlots, keyBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LoadTable,
    testing::Values(
        LoadCase{"complete", kAtt, kKey, "ATT.DB", "KEY.DB", LoadResult::loaded, 16, 52},
        LoadCase{"att_one_byte_of_last_trailer_record", 12465, kKey, "ATT.DB", "KEY.DB",
                 LoadResult::loaded, 1, 52},
        LoadCase{"att_last_trailer_record_missing", 12464, kKey, "ATT.DB", "KEY.DB",
                 LoadResult::attCorrupted, 0},
        LoadCase{"att_without_trailer", 12376, kKey, "ATT.DB", "KEY.DB", LoadResult::attCorrupted},
        LoadCase{"att_one_byte_too_long", 12481, kKey, "ATT.DB", "KEY.DB",
                 LoadResult::attCorrupted},
        LoadCase{"att_much_longer", 40000, kKey, "ATT.DB", "KEY.DB", LoadResult::attCorrupted},
        LoadCase{"att_empty", 0, kKey, "ATT.DB", "KEY.DB", LoadResult::attCorrupted},
        LoadCase{"key_one_byte_of_last_record", kAtt, 34997, "ATT.DB", "KEY.DB", LoadResult::loaded,
                 16, 1},
        LoadCase{"key_last_record_missing", kAtt, 34996, "ATT.DB", "KEY.DB",
                 LoadResult::keyCorrupted, 16, 0},
        LoadCase{"key_one_byte_too_long", kAtt, 35049, "ATT.DB", "KEY.DB",
                 LoadResult::keyCorrupted},
        LoadCase{"key_much_longer", kAtt, 100000, "ATT.DB", "KEY.DB", LoadResult::keyCorrupted},
        LoadCase{"no_att", std::nullopt, kKey, "ATT.DB", "KEY.DB", LoadResult::attNotFound},
        LoadCase{"no_files", std::nullopt, std::nullopt, "ATT.DB", "KEY.DB",
                 LoadResult::attNotFound},
        LoadCase{"no_key", kAtt, std::nullopt, "ATT.DB", "KEY.DB", LoadResult::keyNotFound, 16},
        LoadCase{"lower_case_names", kAtt, kKey, "att.db", "key.db", LoadResult::loaded},
        LoadCase{"mixed_case_names", kAtt, kKey, "Att.Db", "kEY.db", LoadResult::loaded},
        LoadCase{"contents_never_judged", kAtt, kKey, "ATT.DB", "KEY.DB", LoadResult::loaded, 16,
                 52, true}),
    [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.label); });

#ifndef _WIN32
// Two entries that differ only in case: neither is taken.
// Two names for one file, differing only in case, the exact name among
// them or not: no one of them is the game's file, and both are named.
TEST(LoadNames, TwoCaseVariantsAreTwoFiles) {
    struct Case {
        const char* exact;
        const char* first;
        const char* second;  // "" to keep the exact name itself
        LoadResult expected;
        const char* text;
    };
    for (const Case& c : {Case{"ATT.DB", "att.db", "Att.DB", LoadResult::attTwice,
                               "Two files are ATT.DB: Att.DB and att.db (keep one of them)"},
                          Case{"KEY.DB", "key.db", "Key.Db", LoadResult::keyTwice,
                               "Two files are KEY.DB: Key.Db and key.db (keep one of them)"},
                          Case{"ATT.DB", "att.db", "", LoadResult::attTwice,
                               "Two files are ATT.DB: ATT.DB and att.db (keep one of them)"}}) {
        TempDir dir;
        dir.writeDemo();
        const std::string exact = dir.file(c.exact);
        std::filesystem::copy_file(exact, dir.file(c.first));
        if (*c.second != 0) {
            std::filesystem::rename(exact, dir.file(c.second));
        }
        RosterDatabase db;
        DataFiles files;
        EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", systemFileOps()), c.expected)
            << c.first;
        EXPECT_EQ(caseTwinsText(caseTwins(dir.path() + "/", c.exact, systemFileOps()), c.exact),
                  c.text);
    }
}
#endif

// Something that is not a regular file counts as a file that cannot be
// opened; a FIFO must not hold the editor at its open.
TEST(LoadNames, NonRegularFilesAreNotFound) {
    TempDir dir;
    dir.writeDemo();
    std::filesystem::remove(dir.file("ATT.DB"));
#ifdef _WIN32
    std::filesystem::create_directory(dir.file("ATT.DB"));
#else
    ASSERT_EQ(mkfifo(dir.file("ATT.DB").c_str(), 0600), 0);
#endif
    std::filesystem::remove(dir.file("KEY.DB"));
    std::filesystem::create_directory(dir.file("KEY.DB"));
    RosterDatabase db;
    DataFiles files;
    EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", systemFileOps()), LoadResult::attNotFound);

    std::filesystem::remove(dir.file("ATT.DB"));
    test::writeFileBytes(dir.file("ATT.DB"), test::demoAttBytes());
    EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", systemFileOps()), LoadResult::keyNotFound);
}

// A read that fails stops the reading at once; the file counts as corrupted.
TEST(LoadFaults, ReadErrorStopsAtOnce) {
    constexpr int kAttReads = kSkaterRecordsInFile + kGoalieRecordsInFile + 1;
    struct Case {
        int failRead;
        LoadResult expected;
    };
    for (const Case& c :
         {Case{1, LoadResult::attCorrupted}, Case{300, LoadResult::attCorrupted},
          Case{kAttReads, LoadResult::attCorrupted}, Case{kAttReads + 1, LoadResult::keyCorrupted},
          Case{kAttReads + kKeyRecordsInFile + 1, LoadResult::keyCorrupted}}) {
        TempDir dir;
        dir.writeDemo();
        RosterDatabase db;
        DataFiles files;
        FaultyFileOps ops;
        ops.failRead = c.failRead;
        EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", ops), c.expected) << c.failRead;
        EXPECT_EQ(ops.reads, c.failRead);
        EXPECT_TRUE(ops.openHandles.empty());
    }
}

// One read per record: 637 for ATT.DB and 675 for KEY.DB, each file's
// end-finding read included.
TEST(LoadFaults, OneReadPerRecord) {
    TempDir dir;
    dir.writeDemo();
    RosterDatabase db;
    DataFiles files;
    FaultyFileOps ops;
    ASSERT_EQ(loadDatabase(db, files, dir.path() + "/", ops), LoadResult::loaded);
    EXPECT_EQ(ops.reads, 1312);
}

// An open that fails after the existence test reports the file as not found.
TEST(LoadFaults, SecondOpenFails) {
    for (const auto& [failOpen, expected] :
         {std::pair{2, LoadResult::attNotFound}, std::pair{4, LoadResult::keyNotFound}}) {
        TempDir dir;
        dir.writeDemo();
        RosterDatabase db;
        DataFiles files;
        FaultyFileOps ops;
        ops.failOpen = failOpen;
        EXPECT_EQ(loadDatabase(db, files, dir.path() + "/", ops), expected);
        EXPECT_TRUE(ops.openHandles.empty());
    }
}

// With no directory the files are looked for in the current one.
TEST(LoadNames, EmptyDataDirIsCurrentDirectory) {
    TempDir dir;
    dir.writeDemo();
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    RosterDatabase db;
    DataFiles files;
    const LoadResult result = loadDatabase(db, files, "", systemFileOps());
    std::filesystem::current_path(old);
    EXPECT_EQ(result, LoadResult::loaded);
    EXPECT_EQ(files.attPath, "ATT.DB");
    EXPECT_EQ(files.keyPath, "KEY.DB");
}

}  // namespace
}  // namespace rink
