// Generations: the files as they were before each run that changed them,
// kept whole beside them in RINKBAK, made by the first save of a run that
// changes a byte (and by each CSV import), never by a save that changes
// nothing, never with --no-backup; the original kept past the limit.
#include "roster/generations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>

#include "app/save_command.h"
#include "app/startup.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"
#include "support/scripted_backend.h"
#include "support/status_message.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Loaded {
    Loaded() : state(backend, systemFileOps()) {
        dir.writeDemo(1);
        startRun();
        beginFullScreen(state.console);
    }
    // A new run of the editor on the files as they are now.
    void startRun() {
        EXPECT_EQ(loadDatabase(state.db, state.files, dataDir(), systemFileOps()),
                  LoadResult::loaded);
        state.saves = SaveSession{};
    }
    std::string dataDir() const { return dir.path() + "/"; }
    Bytes file(const std::string& name) const { return test::readFileBytes(dir.file(name)); }
    void edit(int slot = 1) {
        state.db.skater(slot).bytes[1] ^= 1;
        state.flags.modified = true;
    }
    std::vector<Generation> generations() const {
        return listGenerations(dataDir(), systemFileOps());
    }
    // The pair a generation holds.
    std::pair<Bytes, Bytes> held(const Generation& g) const {
        return {test::readFileBytes(g.directory + "ATT.DB"),
                test::readFileBytes(g.directory + "KEY.DB")};
    }
    std::string message() const { return test::statusMessage(state.console.video); }
    test::TempDir dir;
    ScriptedBackend backend;
    EditorState state;
};

TEST(Generations, TheFirstChangingSaveOfARunKeepsTheFilesAsTheyWere) {
    Loaded l;
    saveDatabase(l.state);  // nothing changed: nothing kept
    EXPECT_TRUE(l.generations().empty());
    const Bytes original = l.file("ATT.DB");

    l.edit();
    saveDatabase(l.state);
    ASSERT_EQ(l.generations().size(), 1u);
    const Generation first = l.generations().front();
    EXPECT_EQ(first.number, 0);
    EXPECT_EQ(first.madeBy, MadeBy::editor);
    EXPECT_GT(first.time, 0);
    EXPECT_EQ(l.held(first), std::pair(original, test::demoKeyBytes(1)));
    EXPECT_TRUE(fs::is_directory(l.dir.file("RINKBAK/ORIGINAL")));

    l.edit(2);
    saveDatabase(l.state);  // the same run: nothing more
    EXPECT_EQ(l.generations().size(), 1u);

    const Bytes afterFirstRun = l.file("ATT.DB");
    l.startRun();
    l.edit(3);
    saveDatabase(l.state);
    ASSERT_EQ(l.generations().size(), 2u);
    EXPECT_EQ(l.generations().front().number, 1);
    EXPECT_EQ(l.held(l.generations().front()).first, afterFirstRun);
    EXPECT_EQ(l.held(l.generations().back()).first, original);  // the original stays
    EXPECT_FALSE(fs::exists(l.dir.file("ATT.BAK")));
}

// After "File changed!" and the F1 that writes over it, what was written
// over (another program's import, say) is what the generation keeps.
TEST(Generations, WhatAnOverrideWritesOverIsKept) {
    Loaded l;
    test::writeFileBytes(l.dir.file("ATT.DB"), test::demoAttBytes(3));  // another program's
    l.edit();
    saveDatabase(l.state);
    EXPECT_EQ(l.message(), "File changed: ATT.DB on disk. F1 again writes over it");
    EXPECT_TRUE(l.generations().empty());
    saveDatabase(l.state);
    ASSERT_EQ(l.generations().size(), 1u);
    EXPECT_EQ(l.held(l.generations().front()).first, test::demoAttBytes(3));
}

// The newest `keep` numbered generations and the original; an older one
// goes, none is ever seen half removed, and nothing else is left behind.
TEST(Generations, TheOriginalAndTheNewestAreKept) {
    Loaded l;
    for (int run = 0; run < 6; ++run) {
        l.startRun();
        l.state.saves.keep = 3;
        l.edit(run + 1);
        saveDatabase(l.state);
        ASSERT_FALSE(l.state.flags.statusMessageShown) << l.message();
    }
    std::vector<int> numbers;
    for (const Generation& g : l.generations()) {
        numbers.push_back(g.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{5, 4, 3, 0}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(l.dir.file("RINKBAK"))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GEN00003", "GEN00004", "GEN00005", "ORIGINAL"}));
    EXPECT_EQ(l.held(l.generations().back()).first, test::demoAttBytes(1));
}

// A generation that cannot be kept (a fault at any step of its making)
// writes nothing and leaves every older generation as it was; the F1
// after "Backup error!" saves without one for the rest of the run.
TEST(Generations, OneThatCannotBeKeptWritesNothingAndLeavesTheOthers) {
    const std::string dir = "mem:/";
    test::MemoryFileOps disk;
    disk.files[dir + "ATT.DB"] = test::demoAttBytes(1);
    disk.files[dir + "KEY.DB"] = test::demoKeyBytes(1);
    ASSERT_TRUE(keepGeneration(dir, test::demoAttBytes(5), test::demoKeyBytes(5), MadeBy::import,
                               1000, kDefaultKeep, disk));
    const test::MemoryFileOps before = disk;

    // Every call the making of the next one makes, failing in turn.
    test::FaultyFileOps counting(disk);
    ASSERT_TRUE(keepGeneration(dir, test::demoAttBytes(1), test::demoKeyBytes(1), MadeBy::editor,
                               2000, kDefaultKeep, counting));
    ASSERT_EQ(listGenerations(dir, disk).size(), 2u);
    for (int call = 1; call <= counting.calls; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        test::MemoryFileOps faulty = before;
        test::FaultyFileOps ops(faulty);
        ops.failCall = call;
        const bool kept = keepGeneration(dir, test::demoAttBytes(1), test::demoKeyBytes(1),
                                         MadeBy::editor, 2000, kDefaultKeep, ops);
        const std::vector<Generation> left = listGenerations(dir, faulty);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(faulty.files[left.back().directory + "ATT.DB"], test::demoAttBytes(5));
        EXPECT_EQ(faulty.files[left.back().directory + "KEY.DB"], test::demoKeyBytes(5));
        if (left.size() == 2) {
            EXPECT_EQ(faulty.files[left.front().directory + "ATT.DB"], test::demoAttBytes(1));
            EXPECT_EQ(faulty.files[left.front().directory + "KEY.DB"], test::demoKeyBytes(1));
        }
        // A fault after the rename (a directory that will not flush) fails
        // the keeping, though the whole new generation stands.
        EXPECT_TRUE(!kept || left.size() == 2);
        EXPECT_EQ(faulty.openHandles(), 0u);
        EXPECT_FALSE(faulty.misused);
    }

    // Through the editor: "Backup error!", nothing written, then a save without.
    Loaded l;
    test::writeFileBytes(l.dir.file("RINKBAK"), Bytes{1});  // a file where the directory goes
    l.edit();
    saveDatabase(l.state);
    EXPECT_EQ(l.message(), "Backup error!");
    EXPECT_EQ(l.file("ATT.DB"), test::demoAttBytes(1));
    saveDatabase(l.state);
    EXPECT_FALSE(l.state.flags.statusMessageShown) << l.message();
    EXPECT_NE(l.file("ATT.DB"), test::demoAttBytes(1));
}

// Through the program's own start-up: --no-backup (anywhere on the line)
// makes none; without it the first F1 that changes something keeps one;
// --keep N sets how many.
TEST(Generations, EditorOptions) {
    for (const bool noBackup : {false, true}) {
        test::TempDir dir;
        dir.writeDemo(1);
        ScriptedBackend backend(true);
        auto state = std::make_unique<EditorState>(backend, systemFileOps());
        backend.keys("Zed").key(13).extended(59).extended(68);  // a new name, Enter, F1, F10
        const std::string& path = dir.path();
        std::vector<const char*> argv = {"rinkwrt"};
        if (noBackup) {
            argv.push_back("--no-backup");
        }
        argv.insert(argv.end(), {path.c_str(), "--keep", "2", nullptr});
        EXPECT_EQ(runEditor(*state, static_cast<int>(argv.size() - 1), argv.data()), 0);
        EXPECT_EQ(state->saves.keep, 2);
        EXPECT_NE(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes(1));
        EXPECT_EQ(fs::exists(dir.file("RINKBAK/ORIGINAL/KEY.DB")), !noBackup);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.JNL")));
    }
}

// Noon UTC on 24 December is that day or the next in every time zone, at a
// whole quarter hour.
// Past GEN99999 the generations kept are numbered down before the next is
// made. Stopped after each operation, with or without the power cut that
// loses what was not flushed: every generation is whole, none is lost, and
// the numbers keep the order of age.
TEST(Generations, RenumberingPastTheLastNumberKeepsTheOrderAtEveryStop) {
    const std::string dir = "mem:/";
    test::MemoryFileOps start;
    for (unsigned seed = 2; seed <= 5; ++seed) {  // ORIGINAL, then GEN00001..GEN00003
        ASSERT_TRUE(keepGeneration(dir, test::demoAttBytes(seed), test::demoKeyBytes(seed),
                                   MadeBy::editor, seed, kDefaultKeep, start));
    }
    ASSERT_TRUE(start.renameDirectory(dir + "RINKBAK/GEN00001", dir + "RINKBAK/GEN99997"));
    ASSERT_TRUE(start.renameDirectory(dir + "RINKBAK/GEN00002", dir + "RINKBAK/GEN99998"));
    ASSERT_TRUE(start.renameDirectory(dir + "RINKBAK/GEN00003", dir + "RINKBAK/GEN99999"));
    start.allOnDisk();

    int calls = 0;
    {
        test::MemoryFileOps disk = start;
        test::FaultyFileOps counting(disk);
        ASSERT_TRUE(keepGeneration(dir, test::demoAttBytes(6), test::demoKeyBytes(6),
                                   MadeBy::editor, 6, kDefaultKeep, counting));
        calls = counting.calls;
        std::vector<int> numbers;
        for (const Generation& g : listGenerations(dir, disk)) {
            numbers.push_back(g.number);
        }
        EXPECT_EQ(numbers, (std::vector<int>{4, 3, 2, 1, 0}));
    }
    for (int stop = 0; stop <= calls; ++stop) {
        SCOPED_TRACE("stopped after call " + std::to_string(stop));
        test::MemoryFileOps disk = start;
        test::FaultyFileOps ops(disk);
        ops.stopAfter = stop;
        keepGeneration(dir, test::demoAttBytes(6), test::demoKeyBytes(6), MadeBy::editor, 6,
                       kDefaultKeep, ops);
        disk.programEnded();
        for (const bool cut : {false, true}) {
            test::MemoryFileOps restart = disk;
            if (cut) {
                restart.powerCut();
            }
            std::vector<unsigned> seeds;  // newest first
            for (const Generation& g : listGenerations(dir, restart)) {
                unsigned found = 0;
                for (unsigned seed = 2; seed <= 6; ++seed) {
                    if (restart.files[g.directory + "ATT.DB"] == test::demoAttBytes(seed) &&
                        restart.files[g.directory + "KEY.DB"] == test::demoKeyBytes(seed)) {
                        found = seed;
                    }
                }
                EXPECT_NE(found, 0u) << g.directory << " " << cut;
                EXPECT_LE(g.number, 99999) << cut;
                seeds.push_back(found);
            }
            ASSERT_GE(seeds.size(), 4u) << cut;
            EXPECT_EQ(seeds.back(), 2u) << cut;  // the original, last
            EXPECT_TRUE(std::is_sorted(seeds.rbegin() + 1, seeds.rend())) << cut;
            EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end()) << cut;
            for (const unsigned kept : {3u, 4u, 5u}) {
                EXPECT_NE(std::find(seeds.begin(), seeds.end(), kept), seeds.end()) << cut;
            }
        }
    }
}

TEST(Generations, TimeText) {
    EXPECT_TRUE(std::regex_match(timeText(1798113600, "?"),
                                 std::regex("2026-12-2[45] [0-2][0-9]:(00|15|30|45)")))
        << timeText(1798113600, "?");
    for (const std::int64_t unknown :
         {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(timeText(unknown, "(time unknown)"), "(time unknown)") << unknown;
    }
}

}  // namespace
}  // namespace rink
