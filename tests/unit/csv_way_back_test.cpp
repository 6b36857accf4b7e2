// The way back when it is needed most: restore and backups over files that
// do not load, RINKBAK holding things that are not ours, the numbers after
// GEN99999, and the export and demo writing over no game's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "roster/generations.h"
#include "support/csv_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"
#include "support/program_run.h"
#ifndef _WIN32
#include "support/mounted_tmpfs.h"
#include "support/terminal_run.h"
#endif

namespace rink {
namespace {

namespace fs = std::filesystem;
using test::csv;
using Bytes = std::vector<std::uint8_t>;

void importNumber(const test::DemoDir& d, int number) {
    const std::string file = d.csvFile("team,player,number\n1,1," + std::to_string(number) + "\n");
    ASSERT_EQ(csv({"import", d.dir.path(), file}).code, 0);
}

[[maybe_unused]] std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Every name under a directory, with the bytes of each file, links as
// their targets' text: what a test compares to see that nothing changed.
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            tree[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            const Bytes bytes = test::readFileBytes(it->path().string());
            tree[name] = std::string(bytes.begin(), bytes.end());
        } else {
            tree[name] = "(directory)";
        }
    }
    return tree;
}

// What the files are made into before the way back is asked for.
struct Damage {
    const char* label;
    std::optional<Bytes> att;  // nullopt: no file
    std::optional<Bytes> key;
    const char* said;  // why the files now do not load
    const char* operand;
};

// restore, restore original (or 0) and backups work whatever the files now
// hold, and a restore keeps what was there, byte for byte, first.
TEST(CsvWayBack, RestoreAndBackupsOverFilesThatDoNotLoad) {
    const Bytes att = test::demoAttBytes();
    const Bytes key = test::demoKeyBytes();
    const Damage cases[] = {
        {"empty ATT.DB", Bytes{}, key, "File ATT.DB is corrupted", nullptr},
        {"short ATT.DB", Bytes(att.begin(), att.begin() + 4000), key, "File ATT.DB is corrupted",
         "original"},
        {"no ATT.DB", std::nullopt, key, "File ATT.DB not found", "0"},
        {"long KEY.DB", att, Bytes(40000, 7), "File KEY.DB is corrupted", nullptr},
        {"short KEY.DB", att, Bytes(key.begin(), key.begin() + 100), "File KEY.DB is corrupted",
         nullptr},
        {"no files", std::nullopt, std::nullopt, "File ATT.DB not found", nullptr},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.label);
        test::DemoDir d;
        importNumber(d, 91);  // the original: the demo's own files
        fs::remove(d.dir.file("ATT.DB"));
        fs::remove(d.dir.file("KEY.DB"));
        if (c.att) {
            test::writeFileBytes(d.dir.file("ATT.DB"), *c.att);
        }
        if (c.key) {
            test::writeFileBytes(d.dir.file("KEY.DB"), *c.key);
        }

        const test::CsvRun listed = csv({"backups", d.dir.path()});
        EXPECT_EQ(listed.code, 0) << listed.err;
        EXPECT_NE(listed.out.find("    0  "), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("the original: a whole pair"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("The files now cannot be read (" + std::string(c.said) + ")"),
                  std::string::npos)
            << listed.out;

        const test::CsvRun diff = csv({"diff", d.dir.path(), "--backup"});
        EXPECT_EQ(diff.code, 2);
        EXPECT_NE(diff.err.find("the files now cannot be read (" + std::string(c.said) + ")"),
                  std::string::npos)
            << diff.err;

        std::vector<std::string> args = {"restore", d.dir.path()};
        if (c.operand != nullptr) {
            args.emplace_back(c.operand);
        }
        const test::CsvRun restored = csv(args);
        ASSERT_EQ(restored.code, 0) << restored.err;
        EXPECT_NE(restored.out.find("Restored the original"), std::string::npos) << restored.out;
        EXPECT_TRUE(d.untouched());
        const std::string kept = d.dir.file("RINKBAK/GEN00001/");
        if (c.att || c.key) {
            EXPECT_NE(restored.out.find("as they were kept as generation 1"), std::string::npos)
                << restored.out;
            EXPECT_EQ(fs::exists(kept + "ATT.DB"), c.att.has_value());
            EXPECT_EQ(fs::exists(kept + "KEY.DB"), c.key.has_value());
            if (c.att) {
                EXPECT_EQ(test::readFileBytes(kept + "ATT.DB"), *c.att);
            }
            if (c.key) {
                EXPECT_EQ(test::readFileBytes(kept + "KEY.DB"), *c.key);
            }
        } else {
            EXPECT_NE(restored.out.find("there were no files to keep"), std::string::npos)
                << restored.out;
            EXPECT_FALSE(fs::exists(kept));
        }
        // The newest whole generation is the way back still: the kept
        // damage is listed, never taken for it.
        const test::CsvRun again = csv({"backups", d.dir.path()});
        EXPECT_EQ(again.code, 0);
        EXPECT_EQ(again.out.find("The files now cannot be read"), std::string::npos) << again.out;
        EXPECT_EQ(csv({"restore", d.dir.path()}).code, 0);
        EXPECT_TRUE(d.untouched());
    }
}

// Lower-case names, as copies from DOS media have, stay the files' names:
// the damaged att.db is kept and replaced under its own name.
TEST(CsvWayBack, ARestoreOverDamagedLowerCaseFilesKeepsTheirNames) {
    test::DemoDir d;
    importNumber(d, 91);
    fs::rename(d.dir.file("ATT.DB"), d.dir.file("att.db"));
    fs::rename(d.dir.file("KEY.DB"), d.dir.file("key.db"));
    test::writeFileBytes(d.dir.file("att.db"), {1, 2, 3});
    const test::CsvRun r = csv({"restore", d.dir.path(), "original"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::readFileBytes(d.dir.file("att.db")), d.att);
    EXPECT_EQ(test::readFileBytes(d.dir.file("key.db")), d.key);
    EXPECT_EQ(test::readFileBytes(d.dir.file("RINKBAK/GEN00001/ATT.DB")), (Bytes{1, 2, 3}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(d.dir.path())) {
        std::string name = entry.path().filename().string();
#ifdef _WIN32
        // Windows takes a name in any case for the same file, and a file put
        // in place by a rename takes the case of the name it was given.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
#ifdef _WIN32
    const std::vector<std::string> expected{"att.db", "key.db", "rinkbak", "roster.csv"};
#else
    // The lock file of the restore stays, unheld, where it outlives its holder.
    const std::vector<std::string> expected{"RINKBAK", "RINKWRT.LCK", "att.db", "key.db",
                                            "roster.csv"};
#endif
    EXPECT_EQ(names, expected);
}

#ifndef _WIN32  // the in-memory disk names its paths with "/", as the tool does only here
// A restore over a damaged pair, failed at each of its operations in turn:
// it says so or restores, and never loses what the files held: whenever
// they are not as they were, a generation holds them byte for byte.
TEST(CsvWayBack, EveryFaultOfARestoreOverDamagedFilesKeepsWhatWasThere) {
    const std::string dir = "mem:";
    const Bytes damagedAtt(3000, 0x41);
    const Bytes key = test::demoKeyBytes(1);
    test::MemoryFileOps start;
    start.files[dir + "/ATT.DB"] = damagedAtt;
    start.files[dir + "/KEY.DB"] = key;
    ASSERT_TRUE(keepGeneration(dir + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 1000, kDefaultKeep, start));
    start.allOnDisk();
    int calls = 0;
    {
        test::MemoryFileOps disk = start;
        test::FaultyFileOps counting(disk);
        ASSERT_EQ(csv({"restore", dir}, counting).code, 0);
        calls = counting.calls;
        ASSERT_EQ(disk.files[dir + "/ATT.DB"], test::demoAttBytes(2));
    }
    for (int call = 1; call <= calls; ++call) {
        SCOPED_TRACE("failed call " + std::to_string(call));
        test::MemoryFileOps disk = start;
        test::FaultyFileOps ops(disk);
        ops.failCall = call;
        const test::CsvRun r = csv({"restore", dir}, ops);
        const Bytes& att = disk.files[dir + "/ATT.DB"];
        const Bytes& keyNow = disk.files[dir + "/KEY.DB"];
        if (r.code == 0) {
            EXPECT_EQ(att, test::demoAttBytes(2));
            EXPECT_EQ(keyNow, test::demoKeyBytes(2));
        } else {
            EXPECT_FALSE(r.err.empty());
        }
        if (att != damagedAtt || keyNow != key) {
            bool kept = false;
            for (const Generation& g : listGenerations(dir + "/", disk)) {
                kept = kept || (disk.files[g.directory + "ATT.DB"] == damagedAtt &&
                                disk.files[g.directory + "KEY.DB"] == key);
            }
            EXPECT_TRUE(kept) << r.err << r.out;
        }
        EXPECT_FALSE(disk.misused);
    }
}

// What RINKBAK holds that this program did not make: links into another
// directory, a user's folders, names near to ours. Saves that keep and let
// go of generations, restores and listings go on around them, touch none,
// and never reach through a link: the other directory stays as it was.
TEST(CsvWayBack, RinkbakThingsNotOursAreLeftAlone) {
    test::DemoDir d;
    test::TempDir sentinel;
    test::writeFileBytes(sentinel.file("ATT.DB"), {1, 2, 3});
    test::writeFileBytes(sentinel.file("KEY.DB"), {4, 5, 6});
    test::writeFileBytes(sentinel.file("INFO"), {'x'});
    test::TempDir elsewhere;  // a whole generation, reached only through a link
    elsewhere.writeDemo(4);

    importNumber(d, 91);  // RINKBAK/ORIGINAL
    const std::string home = d.dir.file("RINKBAK/");
    fs::create_directory_symlink(sentinel.path(), home + "DEL00007");
    fs::create_directory_symlink(sentinel.path(), home + "NEW~");
    fs::create_directory_symlink(elsewhere.path(), home + "GEN00003");
    fs::create_symlink(sentinel.file("ATT.DB"), home + "DEL00008");
    fs::create_directory(home + "DELETEME");
    test::writeFileBytes(home + "DELETEME/ATT.DB", {9});
    fs::create_directory(home + "DEL00009");  // ours by name, not by what it holds
    test::writeFileBytes(home + "DEL00009/ATT.DB", {9});
    test::writeFileBytes(home + "DEL00009/notes.txt", {'n'});
    fs::create_directory(home + "DEL0001");
    test::writeFileBytes(home + "DEL0001/KEY.DB", {9});
    fs::create_directory(home + "DEL+0001");
    test::writeFileBytes(home + "DEL+0001/KEY.DB", {9});
    fs::create_directory(home + "GEN00002");  // a generation beside a link in it
    test::writeFileBytes(home + "GEN00002/ATT.DB", test::demoAttBytes(3));
    fs::create_symlink(sentinel.file("KEY.DB"), home + "GEN00002/KEY.DB");
    fs::create_directory(home + "REC00001");  // a recovery file moved aside: ours, kept
    test::writeFileBytes(home + "REC00001/RINKWRT.REC", {'r'});
    const std::map<std::string, std::string> sentinelBefore = treeOf(sentinel.path());
    const std::map<std::string, std::string> elsewhereBefore = treeOf(elsewhere.path());
    std::map<std::string, std::string> strangersBefore = treeOf(home);
    std::erase_if(strangersBefore,
                  [](const auto& entry) { return entry.first.starts_with("ORIGINAL"); });

    const test::CsvRun listed = csv({"backups", d.dir.path()});
    ASSERT_EQ(listed.code, 0) << listed.err;
    for (const char* name : {"DEL00007", "NEW~", "GEN00003", "DEL00008", "DELETEME", "DEL00009",
                             "DEL0001", "DEL+0001", "GEN00002"}) {
        EXPECT_EQ(count(listed.out, "RINKBAK/" + std::string(name) + " is no generation"), 1u)
            << name << "\n"
            << listed.out;
    }
    EXPECT_EQ(listed.out.find("REC00001"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("    3  "), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("    2  "), std::string::npos) << listed.out;

    // Saves past the limit of one kept generation, each removing the one
    // before; then restores of the newest and of the original.
    for (int n = 92; n <= 95; ++n) {
        const std::string file = d.csvFile("team,player,number\n1,1," + std::to_string(n) + "\n");
        const test::CsvRun r = csv({"import", d.dir.path(), file, "--keep", "1"});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const test::CsvRun restored = csv({"restore", d.dir.path(), "--keep", "1"});
    ASSERT_EQ(restored.code, 0) << restored.err;
    EXPECT_EQ(count(restored.err, "RINKBAK/DEL00007 is no generation"), 1u) << restored.err;
    ASSERT_EQ(csv({"restore", d.dir.path(), "original", "--keep", "1"}).code, 0);
    EXPECT_TRUE(d.untouched());

    EXPECT_EQ(treeOf(sentinel.path()), sentinelBefore);
    EXPECT_EQ(treeOf(elsewhere.path()), elsewhereBefore);
    std::map<std::string, std::string> strangersAfter = treeOf(home);
    std::vector<std::string> ours;
    for (const auto& [name, content] : strangersAfter) {
        if (!strangersBefore.contains(name)) {
            ours.push_back(name);
        }
    }
    std::erase_if(strangersAfter,
                  [&](const auto& entry) { return !strangersBefore.contains(entry.first); });
    EXPECT_EQ(strangersAfter, strangersBefore);
    // What is ours: the original and the one newest generation, made past
    // the numbers that others hold and under a spare name for NEW~.
    std::erase_if(ours,
                  [](const std::string& name) { return name.find('/') != std::string::npos; });
    EXPECT_EQ(ours, (std::vector<std::string>{"GEN00008", "ORIGINAL"}));
}
#endif

// After GEN99999 the generations kept are numbered from 1 again, oldest
// first: each stays listable under an 8.3 name, the newest is the one a
// restore takes, and the saves after it go on keeping theirs.
TEST(CsvWayBack, GenerationsGoOnPastTheLastNumber) {
    test::DemoDir d;
    importNumber(d, 91);  // ORIGINAL: the demo's files
    importNumber(d, 92);  // GEN00001: the files with 91
    importNumber(d, 93);  // GEN00002: the files with 92
    const std::string home = d.dir.file("RINKBAK/");
    fs::rename(home + "GEN00001", home + "GEN99998");
    fs::rename(home + "GEN00002", home + "GEN99999");
    const Bytes with93 = d.keyNow();

    const std::string file = d.csvFile("team,player,number\n1,1,94\n");
    const test::CsvRun first = csv({"import", d.dir.path(), file});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("kept as generation 3 "), std::string::npos) << first.out;
    const Bytes with94 = d.keyNow();
    const test::CsvRun second =
        csv({"import", d.dir.path(), d.csvFile("team,player,number\n1,1,95\n")});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("kept as generation 4 "), std::string::npos) << second.out;

    const test::CsvRun listed = csv({"backups", d.dir.path()});
    ASSERT_EQ(listed.code, 0) << listed.err;
    std::vector<std::string> numbers;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        numbers.push_back(line.substr(0, 5));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"    4", "    3", "    2", "    1", "    0"}))
        << listed.out;
    for (const char* name : {"GEN00001", "GEN00002", "GEN00003", "GEN00004", "ORIGINAL"}) {
        EXPECT_TRUE(fs::is_directory(home + name)) << name;
    }
    EXPECT_FALSE(fs::exists(home + "GEN99999"));
    // Each holds what it held: 1 the files with 91, 2 with 92, 3 with 93, 4 with 94.
    EXPECT_EQ(test::readFileBytes(home + "GEN00003/KEY.DB"), with93);
    EXPECT_EQ(test::readFileBytes(home + "GEN00004/KEY.DB"), with94);
    ASSERT_EQ(csv({"restore", d.dir.path()}).code, 0);
    EXPECT_EQ(d.keyNow(), with94);
    ASSERT_EQ(csv({"restore", d.dir.path(), "3"}).code, 0);
    EXPECT_EQ(d.keyNow(), with93);
}

// An export writes over no game's file: not by name, in any case, nor by
// what it holds under another name, unless --force says so.
TEST(CsvWayBack, ExportRefusesAnotherGamesFiles) {
    test::DemoDir d;
    test::TempDir other;
    other.writeDemo(3);
    test::writeFileBytes(other.file("key.copy"), test::demoKeyBytes(3));
    test::writeFileBytes(other.file("Att.Db.csv"), {'o', 'l', 'd'});
    const std::vector<std::string> refused = {other.file("ATT.DB"), other.file("KEY.DB"),
                                              other.file("key.copy"), other.file("att.db"),
                                              other.file("Key.Db")};
    for (const std::string& target : refused) {
        SCOPED_TRACE(target);
        const std::map<std::string, std::string> before = treeOf(other.path());
        const test::ProgramRun run =
            test::runProgram({RINKWRT_CSV, "export", d.dir.path(), "-o", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is a game's database file; the export will not overwrite it"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(treeOf(other.path()), before);
    }
    // Any other file is an earlier export, replaced as before.
    const test::ProgramRun plain =
        test::runProgram({RINKWRT_CSV, "export", d.dir.path(), "-o", other.file("Att.Db.csv")});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    for (const std::string& target : {other.file("ATT.DB"), other.file("key.copy")}) {
        const test::ProgramRun forced =
            test::runProgram({RINKWRT_CSV, "export", d.dir.path(), "-o", target, "--force"});
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        const Bytes written = test::readFileBytes(target);
        EXPECT_TRUE(std::string(written.begin(), written.end()).starts_with("team,")) << target;
    }
    // The exported directory's own files stay refused, --force or not.
    const test::ProgramRun own = test::runProgram(
        {RINKWRT_CSV, "export", d.dir.path(), "-o", d.dir.file("KEY.DB"), "--force"});
    EXPECT_EQ(own.exitCode, 1);
    EXPECT_TRUE(d.untouched());
}

#ifndef _WIN32  // where the file system ignores case, two such names cannot both be there
// Two names for one file, differing only in case: every program names both
// and writes neither.
TEST(CsvWayBack, TwoCaseVariantsAreNamedAndNothingIsWritten) {
    for (const char* second : {"Att.Db", "ATT.DB"}) {
        SCOPED_TRACE(second);
        test::DemoDir d;
        importNumber(d, 91);
        fs::rename(d.dir.file("ATT.DB"), d.dir.file("att.db"));
        if (std::string(second) != "ATT.DB") {
            fs::copy_file(d.dir.file("att.db"), d.dir.file(second));
        } else {
            fs::copy_file(d.dir.file("att.db"), d.dir.file("ATT.DB"));
        }
        const std::string both =
            std::string("Two files are ATT.DB: ") + second + " and att.db (keep one of them)";
        const std::map<std::string, std::string> before = treeOf(d.dir.path());
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", d.dir.path()},
              std::vector<std::string>{"restore", d.dir.path()},
              std::vector<std::string>{"import", d.dir.path(), d.dir.file("roster.csv")}}) {
            const test::ProgramRun run = test::runProgram([&] {
                std::vector<std::string> all = {RINKWRT_CSV};
                all.insert(all.end(), args.begin(), args.end());
                return all;
            }());
            EXPECT_EQ(run.exitCode, 1) << args[0];
            EXPECT_NE(run.err.find(both), std::string::npos) << args[0] << ": " << run.err;
        }
        EXPECT_EQ(treeOf(d.dir.path()), before);
        const test::TerminalRun editor =
            test::runOnTerminal({RINKWRT_BINARY, d.dir.path()}, "", "", std::chrono::seconds(10));
        ASSERT_FALSE(editor.timedOut);
        EXPECT_EQ(editor.code, 1);
        EXPECT_NE(editor.output.find(both + "\a"), std::string::npos) << editor.output;
        EXPECT_EQ(treeOf(d.dir.path()), before);
    }
}
#endif

#ifndef _WIN32
// A write that fails on a read-only file system says why.
TEST(CsvWayBack, AWriteErrorNamesTheReason) {
    test::MountedTmpfs disk("size=4m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system can be mounted only by root";
    }
    disk.dir().writeDemo();
    test::writeText(disk.dir().file("n.csv"), "team,player,number\n1,1,91\n");
    ASSERT_TRUE(disk.remountReadOnly());
    const test::CsvRun r =
        csv({"import", disk.dir().path(), disk.dir().file("n.csv"), "--no-backup", "--no-journal"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("could not be written in full: the file system is read-only"),
              std::string::npos)
        << r.err;
}
#endif

}  // namespace
}  // namespace rink
