// A fault in any single operation of a save, one at a time over all of them
// (the check of both files, the backups, the journal, the in-place writes
// and the journal's removal): the save reports what the fault cost, changes
// nothing in memory, leaves a pair that is all old (a fault in the in-place
// writes has the old bytes put back at once) or, when only the journal's
// removal failed, all new, and the next save leaves the files exactly as a
// save that never failed would have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "app/save_command.h"
#include "roster/generations.h"
#include "roster/journal.h"
#include "screen/frame.h"
#include "support/database_diff.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"
#include "support/status_message.h"

namespace rink {
namespace {

using test::FaultyFileOps;
using Bytes = std::vector<std::uint8_t>;

const std::string kDir = "mem:/";  // names no directory, so the names stay exact
const std::string kAtt = kDir + "ATT.DB";
const std::string kKey = kDir + "KEY.DB";
const std::string kJournal = kDir + "RINKWRT.JNL";
const std::string kGenerations = kDir + "RINKBAK";

// The editor holds the demo database of one seed, the disk that of another,
// so that every record a save writes changes the files. The disk is in
// memory: thousands of saves with their fsyncs take seconds on a real one,
// and the faults of the real file system have their own tests.
struct FaultRig {
    FaultRig() {
        loadedDisk.files[kAtt] = oldAtt;
        loadedDisk.files[kKey] = oldKey;
        loadedFiles.attPath = kAtt;
        loadedFiles.keyPath = kKey;
        loadedFiles.dataDir = kDir;
        test::takeFilesOnDiskAsLoaded(loadedFiles, loadedDisk);
        fixture.state->db.skater(30).bytes[3] = 9;  // and an edit not yet saved
        fixture.state->db.key(630).bytes[20] = 'q';
    }
    // The files as loaded, and the first save of the session still to come.
    void startAgain() {
        disk = loadedDisk;
        state().files = loadedFiles;
        state().saves = SaveSession{};
    }
    EditorState& state() { return *fixture.state; }
    std::string message() { return test::statusMessage(state().console.video); }
    const Bytes& file(const std::string& path) { return disk.files[path]; }
    bool has(const std::string& path) const { return disk.files.count(path) != 0; }
    // Every generation there holds the files as they were before the save.
    bool generationsWhole() {
        for (const Generation& g : listGenerations(kDir, disk)) {
            if (file(g.directory + "ATT.DB") != oldAtt || file(g.directory + "KEY.DB") != oldKey) {
                return false;
            }
        }
        return true;
    }

    const Bytes oldAtt = test::demoAttBytes(2);
    const Bytes oldKey = test::demoKeyBytes(2);
    test::MemoryFileOps loadedDisk;
    DataFiles loadedFiles;
    test::MemoryFileOps disk;
    test::EditorFixture fixture{1};
};

// Records are bytes without padding, so equal memory means equal databases.
static_assert(std::has_unique_object_representations_v<RosterDatabase>);

// Where in a save an operation lies, read from the names of the files it
// touches: what a fault there must cost.
enum class Stage { check, backups, journal, writes, cleanup };

std::vector<Stage> stagesOf(const std::vector<std::string>& trace) {
    std::vector<Stage> stages;
    Stage stage = Stage::check;
    for (const std::string& call : trace) {
        // The journal, its part name and the mark of a save not undone.
        const bool journal = call.find("RINKWRT.JN") != std::string::npos ||
                             call.find("RINKWRT.TRN") != std::string::npos;
        if (call.find("RINKBAK") != std::string::npos) {
            stage = Stage::backups;
        } else if (call.find("BA~") != std::string::npos) {
            // An earlier version's backup parts, cleared on the way.
        } else if (journal && stage < Stage::journal) {
            stage = Stage::journal;
        } else if (call.find("seek " + kAtt) == 0 || call.find("write " + kAtt) == 0) {
            stage = Stage::writes;
        } else if (journal && stage == Stage::writes) {
            stage = Stage::cleanup;
        }
        stages.push_back(stage);
    }
    return stages;
}

TEST(SaveFaults, EveryOperationOfASaveFailingAlone) {
    FaultRig rig;
    EditorState& state = rig.state();

    // The save that never fails, traced, with the backups of a first save.
    rig.startAgain();
    FaultyFileOps counting(rig.disk);
    counting.tracing = true;
    state.fileOps = &counting;
    saveDatabase(state);
    ASSERT_FALSE(state.flags.statusMessageShown);
    const Bytes goodAtt = rig.file(kAtt);
    const Bytes goodKey = rig.file(kKey);
    ASSERT_NE(goodAtt, rig.oldAtt);
    ASSERT_EQ(listGenerations(kDir, rig.disk).size(), 1u);
    ASSERT_TRUE(rig.generationsWhole());
    ASSERT_FALSE(rig.has(kJournal));
    const std::vector<std::string> trace = counting.trace;
    const std::vector<Stage> stages = stagesOf(trace);
    // Three names freed, the part created, written, flushed, closed, renamed, the directory
    // flushed.
    ASSERT_EQ(std::count(stages.begin(), stages.end(), Stage::journal), 9);
    ASSERT_EQ(std::count(stages.begin(), stages.end(), Stage::cleanup), 2);
    ASSERT_GT(counting.reads, 0);  // both files read whole for the check

    int failures = 0;
    for (std::size_t call = 1; call <= trace.size(); ++call) {
        const Stage stage = stages[call - 1];
        for (bool modified : {true, false}) {
            SCOPED_TRACE(trace[call - 1] + " (call " + std::to_string(call) + ")" +
                         (modified ? ", modified" : ", not modified"));
            rig.startAgain();
            drawHeaderAndStatus(screenOf(state));
            ASSERT_NE(rig.fixture.text(25, 56, 67), "Write error!");
            const RosterDatabase before = state.db;
            state.flags.modified = modified;

            FaultyFileOps ops(rig.disk);
            ops.failCall = static_cast<int>(call);
            state.fileOps = &ops;
            saveDatabase(state);
            // "No link", or an old part not cleared: no change.
            const bool harmless = trace[call - 1].find("link test") == 0 ||
                                  trace[call - 1].find("BA~") != std::string::npos;
            // A journal that cannot be written stops the save before it writes.
            const std::string expected = harmless                  ? ""
                                         : stage == Stage::backups ? "Backup error!"
                                         : stage == Stage::journal ? "Journal error"
                                                                   : "Write error!";
            const bool saved = !state.flags.statusMessageShown && !state.flags.modified;
            // Some steps of keeping a generation only tidy up (an old one let
            // go, a listing for the next number): a fault there costs nothing.
            const bool tidying = stage == Stage::backups && saved;
            const bool reported = expected.empty() || tidying
                                      ? saved
                                      : state.flags.statusMessageShown &&
                                            rig.message().find(expected) != std::string::npos &&
                                            state.flags.modified == modified;
            EXPECT_TRUE(reported) << rig.message();
            EXPECT_EQ(rig.disk.openHandles(), 0u);
            EXPECT_FALSE(rig.disk.misused);
            const bool unchanged = std::memcmp(&before, &state.db, sizeof before) == 0;
            EXPECT_TRUE(unchanged) << test::changedBytes(before, state.db).front();

            // What the fault left, once a start-up has finished any journal.
            const bool whole = rig.generationsWhole();
            test::MemoryFileOps restarted = rig.disk;
            const Recovery recovery = recoverInterruptedSave(kDir, restarted);
            const Bytes& att = restarted.files[kAtt];
            const Bytes& key = restarted.files[kKey];
            const bool allOld = att == rig.oldAtt && key == rig.oldKey;
            const bool allNew = att == goodAtt && key == goodKey;
            const bool savedAnyway = harmless || tidying || stage == Stage::cleanup;
            // No mark is left where the old bytes went back.
            const bool consistent =
                (savedAnyway ? allNew : allOld) && whole && restarted.files.count(kJournal) == 0 &&
                restarted.files.count(kDir + "RINKWRT.TRN") == 0 && !state.saves.pairTorn &&
                (recovery == Recovery::finished) == rig.has(kJournal);
            EXPECT_TRUE(consistent) << "recovery " << static_cast<int>(recovery);

            // The next save writes (a second one when the first saw a file
            // whose identity our own write could not read back).
            ops.failCall = 0;
            saveDatabase(state);
            if (state.flags.statusMessageShown &&
                rig.message().find("File changed") != std::string::npos &&
                trace[call - 1].find("identify") == 0) {
                saveDatabase(state);
            }
            const bool retried = !state.flags.statusMessageShown && !state.flags.modified &&
                                 rig.file(kAtt) == goodAtt && rig.file(kKey) == goodKey &&
                                 !rig.has(kJournal);
            EXPECT_TRUE(retried) << rig.message();
            failures += !reported || !retried || !unchanged || !consistent;
            ASSERT_LT(failures, 5) << "more faults fail alike";
        }
    }
}

// A second F1 after a generation that could not be kept saves without
// one, and so do the later saves of the run; an older generation stays as
// it was.
TEST(SaveFaults, SecondSaveGoesWithoutBackups) {
    FaultRig rig;
    EditorState& state = rig.state();
    rig.startAgain();
    ASSERT_TRUE(keepGeneration(kDir, Bytes{1, 2, 3}, Bytes{4, 5}, MadeBy::import, 1000,
                               kDefaultKeep, rig.disk));
    const std::string older = listGenerations(kDir, rig.disk).front().directory;
    FaultyFileOps ops(rig.disk);
    ops.failCreate = 1;
    state.fileOps = &ops;
    state.flags.modified = true;
    saveDatabase(state);
    EXPECT_EQ(rig.message(), "Backup error!");
    EXPECT_EQ(rig.file(kAtt), rig.oldAtt);
    for (int save = 0; save < 2; ++save) {
        saveDatabase(state);
        EXPECT_FALSE(state.flags.statusMessageShown);
        EXPECT_FALSE(state.flags.modified);
        ASSERT_EQ(listGenerations(kDir, rig.disk).size(), 1u);
        EXPECT_EQ(rig.file(older + "ATT.DB"), (Bytes{1, 2, 3}));
    }
    EXPECT_EQ(ops.creates, 3);  // the generation's failed first file and one journal per save
}

// A directory that takes no new file: the backups cannot be made, and the
// F1 after "Backup error!" says that there can be no journal either; only
// the F1 after that saves, without both. --no-backup skips the first
// question, never the second.
TEST(SaveFaults, DirectoryThatTakesNoNewFile) {
    for (const bool backups : {true, false}) {
        SCOPED_TRACE(backups ? "with backups" : "--no-backup");
        FaultRig rig;
        EditorState& state = rig.state();
        rig.startAgain();
        state.saves.makeBackups = backups;
        rig.disk.refuseNewFiles = true;
        state.fileOps = &rig.disk;
        state.flags.modified = true;
        if (backups) {
            saveDatabase(state);
            EXPECT_NE(rig.message().find("Backup error!"), std::string::npos);
        }
        saveDatabase(state);
        EXPECT_NE(rig.message().find("Journal error: none can be made here. F1 again saves "
                                     "without it"),
                  std::string::npos);
        EXPECT_TRUE(state.flags.modified);
        EXPECT_EQ(rig.file(kAtt), rig.oldAtt);
        EXPECT_EQ(rig.file(kKey), rig.oldKey);
        saveDatabase(state);
        EXPECT_FALSE(state.flags.statusMessageShown);
        EXPECT_FALSE(state.flags.modified);
        EXPECT_NE(rig.file(kAtt), rig.oldAtt);
        EXPECT_NE(rig.file(kKey), rig.oldKey);
        EXPECT_EQ(rig.disk.files.size(), 2u);  // ATT.DB and KEY.DB, nothing beside them
        // Told once a run: the next save goes at once.
        state.db.skater(30).bytes[3] ^= 1;
        state.flags.modified = true;
        saveDatabase(state);
        EXPECT_FALSE(state.flags.statusMessageShown);
    }
}

// A journal that cannot be written for any other reason (a full disk, a
// file-size limit, an I/O error) is never skipped: nothing is written, the
// edits stay unsaved, and every F1 tries again.
TEST(SaveFaults, JournalFaultNeverSavesWithoutIt) {
    FaultRig rig;
    EditorState& state = rig.state();
    rig.startAgain();
    state.saves.makeBackups = false;
    FaultyFileOps ops(rig.disk);
    ops.failWrite = 1;  // the journal's
    state.fileOps = &ops;
    state.flags.modified = true;
    for (int save = 0; save < 2; ++save) {
        saveDatabase(state);
        EXPECT_NE(rig.message().find("Journal error: RINKWRT.JNL could not be written; "
                                     "nothing saved"),
                  std::string::npos);
        EXPECT_TRUE(state.flags.modified);
        EXPECT_EQ(rig.file(kAtt), rig.oldAtt);
        EXPECT_EQ(rig.file(kKey), rig.oldKey);
        EXPECT_FALSE(rig.has(kJournal));
        ops.failWrite = ops.writes + 1;  // the journal of the next save too
    }
    ops.failWrite = 0;
    saveDatabase(state);
    EXPECT_FALSE(state.flags.statusMessageShown);
    EXPECT_FALSE(state.flags.modified);
}

}  // namespace
}  // namespace rink
