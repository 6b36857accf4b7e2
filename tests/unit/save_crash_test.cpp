// A save stopped after each of its operations in turn, as a kill would stop
// it (nothing after the stop reaches the files), and as a power cut would
// (the disk then keeps only what was flushed: each file as of its last
// fsync, each directory's names as of its last). Start-up recovery then
// leaves both files entirely as before the save or entirely as after it,
// for every stop, for an unchanged save, a rating change, a name change and
// a swap across teams; a generation is there whole or not at all. Files replaced
// by others between the stop and the restart are never written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/save_command.h"
#include "edit/swap.h"
#include "roster/generations.h"
#include "roster/journal.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kDir = "mem:/";  // names no directory, so the names stay exact
const std::string kAtt = kDir + "ATT.DB";
const std::string kKey = kDir + "KEY.DB";
const std::string kJournal = kDir + "RINKWRT.JNL";

void select(EditorState& state, int team, int player) {
    state.view =
        ViewState{team, keyBaseOf(team), skaterBaseOf(team), goalieBaseOf(team), 1, player};
}

struct Scenario {
    const char* label;
    std::function<void(EditorState&)> edit;
};

const Scenario kScenarios[] = {
    {"unchanged", [](EditorState&) {}},
    {"rating", [](EditorState& s) { s.db.skater(100).bytes[2] = 15; }},
    {"name",
     [](EditorState& s) {
         const char name[] = "Zed";
         std::memcpy(&s.db.key(300).bytes[kFirstNameByte], name, sizeof name);
     }},
    {"swap across teams",
     [](EditorState& s) {
         select(s, 2, 3);
         markPlayer(s.console, s.db, s.view, s.swap);
         select(s, 17, 20);
         TableEdit complete = tableEditOf(s);
         completeSwap(complete, s.swap);
         ASSERT_TRUE(s.flags.modified);
     }},
};

// The files a save leaves, and what a restart makes of them.
struct Disk {
    Bytes att, key;
    bool journal;
};

TEST(SaveCrash, EveryStopLeavesTheOldPairOrTheNew) {
    test::MemoryFileOps loadedDisk;
    loadedDisk.files[kAtt] = test::demoAttBytes(1);
    loadedDisk.files[kKey] = test::demoKeyBytes(1);
    loadedDisk.allOnDisk();
    const Bytes oldAtt = loadedDisk.files[kAtt];
    const Bytes oldKey = loadedDisk.files[kKey];
    const Bytes otherAtt = test::demoAttBytes(3);
    const Bytes otherKey = test::demoKeyBytes(3);

    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.label);
        test::EditorFixture fixture{1};
        EditorState& state = *fixture.state;
        DataFiles loadedFiles;
        ASSERT_EQ(loadDatabase(state.db, loadedFiles, kDir, loadedDisk), LoadResult::loaded);
        scenario.edit(state);

        auto saveStoppedAfter = [&](int stop, test::MemoryFileOps& disk) {
            disk = loadedDisk;
            test::FaultyFileOps ops(disk);
            ops.stopAfter = stop;
            state.fileOps = &ops;
            state.files = loadedFiles;
            state.saves = SaveSession{};  // the first save of a run: with backups
            saveDatabase(state);
            disk.programEnded();
            return ops.calls;
        };

        test::MemoryFileOps disk;
        const int calls = saveStoppedAfter(-1, disk);
        const Bytes newAtt = disk.files[kAtt];
        const Bytes newKey = disk.files[kKey];
        ASSERT_FALSE(state.flags.statusMessageShown);
        ASSERT_EQ(std::string(scenario.label) == "unchanged", newAtt == oldAtt && newKey == oldKey);
        ASSERT_EQ(disk.files.count(kJournal), 0u);
        // A save that changes nothing keeps no generation.
        ASSERT_EQ(listGenerations(kDir, disk).size(),
                  std::string(scenario.label) == "unchanged" ? 0u : 1u);

        int failures = 0;
        int finished = 0;
        for (int stop = 0; stop <= calls; ++stop) {
            SCOPED_TRACE("stopped after call " + std::to_string(stop));
            saveStoppedAfter(stop, disk);
            test::MemoryFileOps powerCut = disk;
            powerCut.powerCut();
            const bool journalLeft = disk.files.count(kJournal) != 0;
            for (test::MemoryFileOps* restart : {&powerCut, &disk}) {
                const bool cut = restart == &powerCut;
                const bool hadJournal = restart->files.count(kJournal) != 0;
                const Recovery recovery = recoverInterruptedSave(kDir, *restart);
                finished += !cut && recovery == Recovery::finished;
                const Bytes& att = restart->files[kAtt];
                const Bytes& key = restart->files[kKey];
                const bool allOld = att == oldAtt && key == oldKey;
                const bool allNew = att == newAtt && key == newKey;
                // Each generation that is there holds the pair as it was.
                bool backupsWhole = true;
                for (const Generation& g : listGenerations(kDir, *restart)) {
                    backupsWhole = backupsWhole &&
                                   restart->files[g.directory + "ATT.DB"] == oldAtt &&
                                   restart->files[g.directory + "KEY.DB"] == oldKey;
                }
                const bool good = (allOld || allNew) && backupsWhole && !restart->misused &&
                                  restart->files.count(kJournal) == 0 &&
                                  (recovery == Recovery::none || hadJournal) &&
                                  recovery != Recovery::foreign && recovery != Recovery::failed;
                EXPECT_TRUE(good) << (cut ? "power cut: " : "kill: ") << "backups whole "
                                  << backupsWhole << ", all old " << allOld << ", all new "
                                  << allNew << ", recovery " << static_cast<int>(recovery);
                failures += !good;
                ASSERT_LT(failures, 5) << "more stops fail alike";
            }
            const Bytes& att = disk.files[kAtt];
            const Bytes& key = disk.files[kKey];

            // Another database copied over both files before the restart (in
            // place, so under the same inode numbers and sizes): whatever the
            // stop left, recovery touches neither copy.
            test::MemoryFileOps replaced = disk;
            replaced.files[kAtt] = otherAtt;
            replaced.files[kKey] = otherKey;
            const Recovery onCopies = recoverInterruptedSave(kDir, replaced);
            EXPECT_TRUE(replaced.files[kAtt] == otherAtt && replaced.files[kKey] == otherKey &&
                        onCopies != Recovery::finished && onCopies != Recovery::failed)
                << "recovery over copies " << static_cast<int>(onCopies);

            // A restart cut short in its turn, at every step of the recovery,
            // comes out the same at the next one (a sample of the stops).
            if (journalLeft && stop % 97 == 0) {
                for (int again = 0;; ++again) {
                    test::MemoryFileOps crashed;
                    saveStoppedAfter(stop, crashed);
                    test::FaultyFileOps cut(crashed);
                    cut.stopAfter = again;
                    recoverInterruptedSave(kDir, cut);
                    crashed.programEnded();
                    EXPECT_NE(recoverInterruptedSave(kDir, crashed), Recovery::failed);
                    EXPECT_TRUE(crashed.files[kAtt] == att && crashed.files[kKey] == key)
                        << "recovery stopped after call " << again;
                    if (!cut.stopped) {
                        break;
                    }
                }
            }
        }
        // The journal was complete for every stop during the in-place writes.
        EXPECT_GT(finished, kTeamPlayers + kKeyRecordsInFile);
    }
}

}  // namespace
}  // namespace rink
