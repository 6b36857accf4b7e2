#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "roster/load.h"
#include "support/demo_fixture.h"
#include "support/program_run.h"
#include "tools/demo/demo_database.h"

namespace rink {
namespace {

using test::TempDir;

int runDemoTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), RINKWRT_DEMO);
    return test::runProgram(arguments).exitCode;
}

std::size_t nameLength(const KeyRecord& key, std::size_t first, std::size_t last) {
    std::size_t i = first;
    while (i <= last && key.bytes[i] != 0) {
        ++i;
    }
    return i - first;
}

// The tool's files load as a valid database and hold, slot for slot, what
// the tests' in-memory demo holds.
TEST(DemoTool, WritesFilesThatLoadByteForByte) {
    for (unsigned seed : {1u, 7u}) {
        TempDir dir;
        ASSERT_EQ(runDemoTool({dir.path(), "--seed", std::to_string(seed)}), 0);
        EXPECT_EQ(std::filesystem::file_size(dir.file("ATT.DB")), 12480u);
        EXPECT_EQ(std::filesystem::file_size(dir.file("KEY.DB")), 35048u);
        EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), test::demoAttBytes(seed));
        EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes(seed));

        RosterDatabase loaded;
        RosterDatabase expected;
        DataFiles files;
        ASSERT_EQ(loadDatabase(loaded, files, dir.path() + "/", systemFileOps()),
                  LoadResult::loaded);
        test::loadDemoInto(expected, seed);
        for (int k = 0; k <= kKeyCapacity; ++k) {
            EXPECT_EQ(loaded.key(k).bytes, expected.key(k).bytes) << k;
            EXPECT_EQ(loaded.key(k).byteCount, expected.key(k).byteCount) << k;
        }
        for (int s = 0; s <= kSkaterCapacity; ++s) {
            EXPECT_EQ(loaded.skater(s).bytes, expected.skater(s).bytes) << s;
            EXPECT_EQ(loaded.skater(s).byteCount, expected.skater(s).byteCount) << s;
        }
        for (int g = 0; g <= kGoalieCapacity; ++g) {
            EXPECT_EQ(loaded.goalie(g).bytes, expected.goalie(g).bytes) << g;
            EXPECT_EQ(loaded.goalie(g).byteCount, expected.goalie(g).byteCount) << g;
        }
    }
}

TEST(DemoTool, MakesAMissingDirectoryAndWritesOverFilesOnlyWithForce) {
    TempDir dir;
    const std::string nested = dir.file("a/b");
    ASSERT_EQ(runDemoTool({nested}), 0);
    EXPECT_EQ(test::readFileBytes(nested + "/KEY.DB"), test::demoKeyBytes());

    // A second run leaves the files, and any edit in them, alone.
    test::writeFileBytes(nested + "/KEY.DB", {1, 2, 3});
    const test::ProgramRun again = test::runProgram({RINKWRT_DEMO, nested, "--seed", "2"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("ATT.DB exists; it is left alone"), std::string::npos) << again.err;
    EXPECT_EQ(test::readFileBytes(nested + "/KEY.DB"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(test::readFileBytes(nested + "/ATT.DB"), test::demoAttBytes());

    ASSERT_EQ(runDemoTool({nested, "--seed", "2", "--force"}), 0);
    EXPECT_EQ(test::readFileBytes(nested + "/ATT.DB"), test::demoAttBytes(2));
    EXPECT_EQ(test::readFileBytes(nested + "/KEY.DB"), test::demoKeyBytes(2));
}

std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names a directory holds after a write that held the game's lock: on
// Windows the lock file goes with its holder; elsewhere it stays, unheld.
std::vector<std::string> withLockFile(std::vector<std::string> names) {
#ifndef _WIN32
    names.emplace_back("RINKWRT.LCK");
    std::sort(names.begin(), names.end());
#endif
    return names;
}

// A file of the database under another case of its name is the user's file
// all the same: without --force it is left alone, and nothing is written
// beside it; with --force it is replaced under its own name.
TEST(DemoTool, TakesTheFilesUnderAnyCaseOfTheirNames) {
    const std::vector<std::uint8_t> mine = {1, 2, 3};
    for (const char* name : {"att.db", "Key.Db"}) {
        TempDir dir;
        test::writeFileBytes(dir.file(name), mine);
        const test::ProgramRun run = test::runProgram({RINKWRT_DEMO, dir.path()});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_NE(run.err.find(std::string(name) + " exists; it is left alone"), std::string::npos)
            << run.err;
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{name});
        EXPECT_EQ(test::readFileBytes(dir.file(name)), mine);
    }

    TempDir dir;
    test::writeFileBytes(dir.file("att.db"), mine);
    test::writeFileBytes(dir.file("key.db"), mine);
    ASSERT_EQ(runDemoTool({dir.path(), "--force"}), 0);
    EXPECT_EQ(test::readFileBytes(dir.file("att.db")), test::demoAttBytes());
    EXPECT_EQ(test::readFileBytes(dir.file("key.db")), test::demoKeyBytes());
    // No ATT.DB beside att.db, no part left; what was replaced is kept, and
    // the lock file of the write where it outlives its holder.
    EXPECT_EQ(entriesOf(dir.path()), withLockFile({"RINKBAK", "att.db", "key.db"}));
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/ORIGINAL/ATT.DB")), mine);
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/ORIGINAL/KEY.DB")), mine);
}

// --force keeps what it replaces, a real game's files and a journal of an
// interrupted save of them, as a generation: the game's files can be had
// back with a restore, and no later start writes the journal over the new
// files.
TEST(DemoTool, ForceKeepsTheFilesAndTheJournalItReplaces) {
    TempDir dir;
    dir.writeDemo(2);
    const std::vector<std::uint8_t> journal = {'R', 'I', 'N', 'K'};
    test::writeFileBytes(dir.file("RINKWRT.JNL"), journal);
    const test::ProgramRun run = test::runProgram({RINKWRT_DEMO, dir.path(), "--force"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The path as the system writes it: with "\\" on Windows.
    EXPECT_TRUE(
        run.err.starts_with("rinkwrt-demo: the files replaced and RINKWRT.JNL are kept in "))
        << run.err;
    EXPECT_NE(run.err.find("RINKBAK"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ORIGINAL"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(entriesOf(dir.path()), withLockFile({"ATT.DB", "KEY.DB", "RINKBAK"}));
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), test::demoAttBytes());
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/ORIGINAL/ATT.DB")), test::demoAttBytes(2));
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/ORIGINAL/KEY.DB")), test::demoKeyBytes(2));
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/ORIGINAL/RINKWRT.JNL")), journal);

    // A second --force keeps the demo's files in their turn; the restore
    // of the original puts the game's back.
    ASSERT_EQ(runDemoTool({dir.path(), "--force", "--seed", "3"}), 0);
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/GEN00001/KEY.DB")), test::demoKeyBytes());
    const test::ProgramRun restored =
        test::runProgram({RINKWRT_CSV, "restore", dir.path(), "original"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes(2));
}

#ifndef _WIN32  // where the file system ignores case, two such names cannot both be there
// Two names for one file: --force names both and writes neither, nor a
// third beside them.
TEST(DemoTool, ForceRefusesTwoCaseVariantsOfAName) {
    TempDir dir;
    test::writeFileBytes(dir.file("att.db"), {1});
    test::writeFileBytes(dir.file("Att.Db"), {2});
    const test::ProgramRun run = test::runProgram({RINKWRT_DEMO, dir.path(), "--force"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Two files are ATT.DB: Att.Db and att.db (keep one of them)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"Att.Db", "att.db"}));
}
#endif

#ifndef _WIN32
// --force writes no file through a link: the name becomes a file of its
// own, and the file the link pointed at (another game's) keeps its bytes.
TEST(DemoTool, ForceReplacesALinkAndLeavesItsTarget) {
    TempDir other;
    other.writeDemo(5);
    TempDir dir;
    std::filesystem::create_symlink(other.file("ATT.DB"), dir.file("ATT.DB"));
    std::filesystem::create_symlink(other.file("KEY.DB"), dir.file("key.db"));
    ASSERT_EQ(runDemoTool({dir.path(), "--force"}), 0);
    EXPECT_EQ(test::readFileBytes(other.file("ATT.DB")), test::demoAttBytes(5));
    EXPECT_EQ(test::readFileBytes(other.file("KEY.DB")), test::demoKeyBytes(5));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("ATT.DB"))));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("key.db"))));
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), test::demoAttBytes());
    EXPECT_EQ(test::readFileBytes(dir.file("key.db")), test::demoKeyBytes());
}
#endif

TEST(DemoTool, HelpVersionAndBadArguments) {
    TempDir dir;
    test::writeFileBytes(dir.file("file"), {});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inOut;
        const char* inErr;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: rinkwrt-demo DIR", ""},
        {{dir.path(), "--help"}, 0, "--force", ""},
        {{"--version"}, 0, "rinkwrt-demo (Rinkwright) 2.00", ""},
        {{}, 2, "", "DIR is missing"},
        {{dir.path(), "--seed", "x"}, 2, "", "--seed needs a number"},
        {{dir.path(), "--seed", "-1"}, 2, "", "--seed needs a number"},
        {{dir.path(), "--seed"}, 2, "", "--seed needs a number"},
        {{dir.path(), "--frobnicate"}, 2, "", "unexpected argument"},
        {{dir.file("file")}, 1, "", "cannot make the directory"},
        {{dir.file("file/sub")}, 1, "", "cannot make the directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {RINKWRT_DEMO};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ProgramRun run = test::runProgram(args);
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(run.exitCode, c.exitCode) << label;
        EXPECT_NE(run.out.find(c.inOut), std::string::npos) << label << ": " << run.out;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << label << ": " << run.err;
        if (*c.inErr == '\0') {
            EXPECT_EQ(run.err, "") << label;
        }
    }
    // Nothing was made beside the one file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(DemoDatabase, FixedForASeedAndDifferentAcrossSeeds) {
    const demo::DemoFiles a = demo::makeDemoDatabase(3);
    const demo::DemoFiles b = demo::makeDemoDatabase(3);
    const demo::DemoFiles c = demo::makeDemoDatabase(4);
    EXPECT_EQ(a.att, b.att);
    EXPECT_EQ(a.key, b.key);
    EXPECT_NE(a.att, c.att);
    EXPECT_NE(a.key, c.key);
}

// What the editor shows is plausible, and every byte it never interprets
// holds non-zero filler that differs from record to record, so a test can
// see such a byte survive or move.
TEST(DemoDatabase, ContentsAsTheEditorExpectsThem) {
    for (unsigned seed : {1u, 2u, 12345u}) {
        RosterDatabase db;
        test::loadDemoInto(db, seed);
        std::set<std::vector<std::uint8_t>> fillers;
        for (int t = 1; t <= kTeamCount; ++t) {
            std::set<int> numbers;
            for (int p = 1; p <= playerCount(t); ++p) {
                const KeyRecord& key = db.key(keyBaseOf(t) + p);
                const bool skater = p <= skaterCount(t);
                numbers.insert(key.bytes[kNumberByte]);
                EXPECT_GE(key.bytes[kNumberByte], 1);
                EXPECT_LE(key.bytes[kNumberByte], 99);
                const char position = static_cast<char>(key.bytes[kPositionByte]);
                EXPECT_NE(std::string(skater ? "CLRD" : "G").find(position), std::string::npos);

                const std::size_t first = nameLength(key, kFirstNameByte, kFirstNameEnd);
                const std::size_t last = nameLength(key, kLastNameByte, kLastNameEnd);
                EXPECT_GE(first, 2u);
                EXPECT_LE(first, 15u);
                EXPECT_GE(last, 2u);
                EXPECT_LE(last, 14u);
                std::vector<std::uint8_t> filler{key.bytes[0]};
                for (std::size_t i = kFirstNameByte + first + 1; i <= kFirstNameEnd; ++i) {
                    filler.push_back(key.bytes[i]);
                }
                for (std::size_t i = kLastNameByte + last + 1; i <= kLastNameEnd; ++i) {
                    filler.push_back(key.bytes[i]);
                }
                for (std::size_t i = kLastNameEnd + 1; i < KeyRecord::size; ++i) {
                    filler.push_back(key.bytes[i]);
                }

                if (skater) {
                    const SkaterRecord& r = db.skater(skaterBaseOf(t) + p);
                    EXPECT_LE(r.bytes[kHandByte], 1);
                    for (int k = 2; k <= kSkaterColumnCount; ++k) {
                        EXPECT_LE(r.bytes[kSkaterColumns[k].byte], 15);
                    }
                    for (std::size_t i : {8, 15, 16, 17, 18}) {
                        filler.push_back(r.bytes[i]);
                    }
                } else {
                    const GoalieRecord& r = db.goalie(goalieBaseOf(t) + p - skaterCount(t));
                    EXPECT_LE(r.bytes[kHandByte], 1);
                    for (int k = 2; k <= kGoalieColumnCount; ++k) {
                        EXPECT_LE(r.bytes[kGoalieColumns[k].byte], 15);
                    }
                    for (std::size_t i : {9, 12, 13, 14, 15}) {
                        filler.push_back(r.bytes[i]);
                    }
                }
                for (std::uint8_t b : filler) {
                    EXPECT_NE(b, 0);
                }
                fillers.insert(filler);
            }
            EXPECT_EQ(numbers.size(), static_cast<std::size_t>(playerCount(t))) << "team " << t;
        }
        EXPECT_EQ(fillers.size(), static_cast<std::size_t>(kTeamPlayers));

        // The records that belong to no team hold no zero byte at all.
        for (int s = kTeamSkaters + 1; s <= kSkaterRecordsInFile; ++s) {
            for (std::uint8_t b : db.skater(s).bytes) {
                EXPECT_NE(b, 0) << "skater " << s;
            }
        }
        for (int g = kTeamGoalies + 1; g <= kGoalieRecordsInFile; ++g) {
            for (std::uint8_t b : db.goalie(g).bytes) {
                EXPECT_NE(b, 0) << "goalie " << g;
            }
        }
        for (int k = kTeamPlayers + 1; k <= kKeyRecordsInFile; ++k) {
            for (std::uint8_t b : db.key(k).bytes) {
                EXPECT_NE(b, 0) << "key " << k;
            }
        }
    }
}

}  // namespace
}  // namespace rink
