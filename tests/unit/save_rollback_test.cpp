// A save whose write fails after it began to write in place: the old bytes
// go back at once, so that the user who then leaves without saving (N at
// the QUIT question) keeps the pair as it was, and no journal. When the
// old bytes cannot go back either, the status row and the exit say so, and
// the next start asks which pair to keep. Each on the editor as it runs,
// with the fault at the exact operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/save_command.h"
#include "app/startup.h"
#include "roster/journal.h"
#include "roster/recovery_file.h"
#include "screen/frame.h"
#include "support/csv_fixture.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/editor_run.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"
#include "support/scripted_backend.h"
#include "support/status_message.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kDir = "mem:/";
const std::string kAtt = kDir + "ATT.DB";
const std::string kKey = kDir + "KEY.DB";
const std::string kJournal = kDir + "RINKWRT.JNL";
const std::string kMark = kDir + "RINKWRT.TRN";
const std::string kLock = kDir + "RINKWRT.LCK";

constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;

// Fails the write it is set to and every write after it: a disk that has
// stopped taking writes, so that the old bytes cannot go back either.
struct StoppedTakingWrites : test::FaultyFileOps {
    using FaultyFileOps::FaultyFileOps;
    int failWritesFrom = 0;
    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        if (failWritesFrom > 0 && writes + 1 >= failWritesFrom) {
            ++writes;
            return false;
        }
        return FaultyFileOps::dosWrite(handle, bytes, count);
    }
};

// One run of the editor on a disk: the keys, then the end of the script.
struct EditorRun {
    explicit EditorRun(FileOps& ops) : state(std::make_unique<EditorState>(backend, ops)) {}
    int start(const std::string& dir = kDir) { return test::startEditorOn(*state, dir); }
    bool said(const std::string& text) const {
        return backend.plainOutput().find(text) != std::string::npos;
    }
    ScriptedBackend backend;
    std::unique_ptr<EditorState> state;
};

// A rating of the first player typed (ATT.DB), a name typed over his
// (KEY.DB), then F1.
void editAndSave(ScriptedBackend& backend) {
    backend.click(33, 3).keys("95").keys("Q").key(kEnter).extended(kF1);
}

struct Disk {
    Disk() {
        files.files[kAtt] = test::demoAttBytes(1);
        files.files[kKey] = test::demoKeyBytes(1);
        files.allOnDisk();
    }
    bool allOld() { return files.files[kAtt] == oldAtt && files.files[kKey] == oldKey; }
    bool has(const std::string& path) const { return files.files.count(path) != 0; }
    const Bytes oldAtt = test::demoAttBytes(1);
    const Bytes oldKey = test::demoKeyBytes(1);
    test::MemoryFileOps files;
};

// The save's in-place writes in a run of the editor that edits and saves,
// by the number of the call and of the write: the same in every run of the
// same script.
struct InPlaceWrite {
    int call;
    int write;
};
std::vector<InPlaceWrite> inPlaceWrites(Bytes& newAtt, Bytes& newKey) {
    Disk disk;
    test::FaultyFileOps ops(disk.files);
    ops.tracing = true;
    EditorRun run(ops);
    editAndSave(run.backend);
    run.backend.extended(kF10);
    EXPECT_EQ(run.start(), 0);
    std::vector<InPlaceWrite> calls;
    int writes = 0;
    for (std::size_t i = 0; i < ops.trace.size(); ++i) {
        const std::string& call = ops.trace[i];
        writes += call.starts_with("write ") ? 1 : 0;
        if (call == "write " + kAtt || call == "write " + kKey) {
            calls.push_back({static_cast<int>(i) + 1, writes});
        }
    }
    newAtt = disk.files.files[kAtt];
    newKey = disk.files.files[kKey];
    return calls;
}

// A write error at every in-place write of ATT.DB and KEY.DB, then F10 and
// N: the editor leaves the pair as it was before F1, and no journal; the
// status row said "Write error!" and the edit stayed unsaved.
TEST(SaveRollback, WriteErrorAtEveryInPlaceWriteThenNLeavesTheOldPair) {
    Bytes newAtt;
    Bytes newKey;
    const std::vector<InPlaceWrite> writes = inPlaceWrites(newAtt, newKey);
    ASSERT_EQ(writes.size(), static_cast<std::size_t>(kTeamPlayers + kKeyRecordsInFile));
    int wrong = 0;
    for (const auto [call, write] : writes) {
        SCOPED_TRACE("write at call " + std::to_string(call));
        Disk disk;
        ASSERT_NE(disk.oldAtt, newAtt);
        ASSERT_NE(disk.oldKey, newKey);
        test::FaultyFileOps ops(disk.files);
        ops.failCall = call;
        EditorRun run(ops);
        editAndSave(run.backend);
        run.backend.extended(kF10).key('N');
        const int code = run.start();
        const bool good = code == 0 && disk.allOld() && !disk.has(kJournal) && !disk.has(kMark) &&
                          !run.said("half saved") &&
                          // the one handle left open is the live session's lock
                          disk.files.locked(kLock) && disk.files.openHandles() == 1 &&
                          !disk.files.misused && run.state->flags.modified;
        wrong += good ? 0 : 1;
        EXPECT_TRUE(good) << "exit " << code << ", all old " << disk.allOld() << ", journal "
                          << disk.has(kJournal) << ", mark " << disk.has(kMark);
        ASSERT_LT(wrong, 5) << "more fail alike";
    }
    // The message, once: the failure table's own.
    Disk disk;
    test::FaultyFileOps ops(disk.files);
    ops.failCall = writes[writes.size() / 2].call;
    EditorRun run(ops);
    editAndSave(run.backend);
    EXPECT_EQ(run.start(), -1);
    EXPECT_EQ(test::statusMessage(run.state->console.video), "Write error!");
    EXPECT_TRUE(run.state->flags.modified);
}

// When even the old bytes cannot go back, the status row says the pair is
// half saved, the exit says it again with the way out, and the next start
// asks: B keeps the pair from before the save, S the one it was saving,
// Esc leaves everything as it is.
TEST(SaveRollback, WhenTheOldBytesCannotGoBackTheNextStartAsks) {
    Bytes newAtt;
    Bytes newKey;
    const std::vector<InPlaceWrite> writes = inPlaceWrites(newAtt, newKey);
    struct Answer {
        const char* label;
        std::uint8_t key;
        int code;
        bool old;
        bool journalLeft;
        const char* line;
    };
    const Answer answers[] = {
        {"B", 'b', 0, true, false,
         "The failed save was undone: ATT.DB and KEY.DB are as before it."},
        {"S", 'S', 0, false, false,
         "An interrupted save was finished: ATT.DB and KEY.DB are as saved."},
        {"Esc", kEscape, 1, false, true, "RINKWRT.JNL and the files are left as they are"},
    };
    // A fault in ATT.DB's writes (the first player's rating written, his
    // name not) and one at KEY.DB's first.
    for (const InPlaceWrite at : {writes[100], writes[kTeamPlayers]}) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(answer.label) + " after a fault at write " +
                         std::to_string(at.write));
            Disk disk;
            StoppedTakingWrites broken(disk.files);
            broken.failWritesFrom = at.write;  // and every write after it
            EditorRun first(broken);
            editAndSave(first.backend);
            first.backend.extended(kF10).key('N');
            EXPECT_EQ(first.start(), 0);
            EXPECT_TRUE(first.said("Write error! ATT.DB and KEY.DB are half saved"));
            EXPECT_TRUE(first.said("rinkwrt-csv recover mem:/ --undo"));
            const Bytes tornAtt = disk.files.files[kAtt];
            const Bytes tornKey = disk.files.files[kKey];
            ASSERT_FALSE(disk.allOld());
            ASSERT_TRUE(disk.has(kJournal));
            ASSERT_TRUE(disk.has(kMark));
            disk.files.programEnded();

            EditorRun next(disk.files);
            next.backend.key(answer.key).extended(kF10);
            EXPECT_EQ(next.start(), answer.code);
            EXPECT_TRUE(next.said(answer.line)) << next.backend.plainOutput();
            if (answer.key == kEscape) {
                EXPECT_EQ(disk.files.files[kAtt], tornAtt);
                EXPECT_EQ(disk.files.files[kKey], tornKey);
            } else if (answer.old) {
                EXPECT_TRUE(disk.allOld());
            } else {
                EXPECT_EQ(disk.files.files[kAtt], newAtt);
                EXPECT_EQ(disk.files.files[kKey], newKey);
            }
            EXPECT_EQ(disk.has(kJournal), answer.journalLeft);
            EXPECT_EQ(disk.has(kMark), answer.journalLeft);
        }
    }
}

// A disk that took no new file either, so that the mark could not be left:
// the exit says the next start finishes the save, and it does.
TEST(SaveRollback, WithoutTheMarkTheExitSaysTheSaveWillBeFinished) {
    struct NoMark : StoppedTakingWrites {
        using StoppedTakingWrites::StoppedTakingWrites;
        int createNew(const std::string& path) override {
            return path.ends_with("RINKWRT.TRN") ? -1 : StoppedTakingWrites::createNew(path);
        }
    };
    Bytes newAtt;
    Bytes newKey;
    const std::vector<InPlaceWrite> writes = inPlaceWrites(newAtt, newKey);
    Disk disk;
    NoMark broken(disk.files);
    broken.failWritesFrom = writes[kTeamPlayers].write;  // KEY.DB's first, and on
    EditorRun first(broken);
    editAndSave(first.backend);
    first.backend.extended(kF10).key('N');
    EXPECT_EQ(first.start(), 0);
    EXPECT_TRUE(
        first.said("The next start finishes the save (or run: rinkwrt-csv recover mem:/ "
                   "--undo for the pair before it)."))
        << first.backend.plainOutput();
    EXPECT_FALSE(disk.has(kMark));
    disk.files.programEnded();
    EditorRun next(disk.files);
    next.backend.extended(kF10);
    EXPECT_EQ(next.start(), 0);
    EXPECT_EQ(disk.files.files[kAtt], newAtt);
    EXPECT_EQ(disk.files.files[kKey], newKey);
    EXPECT_FALSE(disk.has(kJournal));
}

// The status row of a save whose old bytes could not go back.
TEST(SaveRollback, StatusRowSaysThePairIsHalfSaved) {
    Disk disk;
    StoppedTakingWrites broken(disk.files);
    test::EditorFixture fixture{2};
    EditorState& state = *fixture.state;
    DataFiles files;
    ASSERT_EQ(loadDatabase(state.db, files, kDir, disk.files), LoadResult::loaded);
    state.files = files;
    state.db.skater(1).bytes[3] ^= 1;
    state.db.key(600).bytes[30] ^= 1;
    state.flags.modified = true;
    state.fileOps = &broken;
    broken.failWritesFrom = 10;  // ATT.DB's sixth: its first record written, KEY.DB's not
    saveDatabase(state);
    EXPECT_EQ(test::statusMessage(state.console.video),
              "Write error! ATT.DB and KEY.DB are half saved; F1 tries again");
    EXPECT_TRUE(state.flags.modified);
    EXPECT_TRUE(state.saves.pairTorn);
    // An F1 that fails again, even one whose own old bytes (the half-saved
    // ones) go back, leaves them half saved, with a journal and the mark.
    for (const bool oneWrite : {true, false}) {
        // One write that fails, so that this save's own old bytes go back;
        // then a disk that takes none from KEY.DB's fifth write on.
        broken.failWrite = oneWrite ? broken.writes + 10 : 0;
        broken.failWritesFrom = oneWrite ? 0 : broken.writes + 1 + kTeamPlayers + 5;
        drawHeaderAndStatus(screenOf(state));
        saveDatabase(state);
        EXPECT_EQ(test::statusMessage(state.console.video),
                  "Write error! ATT.DB and KEY.DB are half saved; F1 tries again");
        EXPECT_TRUE(state.saves.pairTorn);
        EXPECT_TRUE(disk.has(kJournal));
        EXPECT_TRUE(disk.has(kMark));
    }
    // The next F1 that gets through writes both and clears it.
    broken.failWritesFrom = 0;
    drawHeaderAndStatus(screenOf(state));
    saveDatabase(state);
    EXPECT_FALSE(state.flags.statusMessageShown);
    EXPECT_FALSE(state.saves.pairTorn);
    EXPECT_FALSE(disk.has(kJournal));
    EXPECT_FALSE(disk.has(kMark));
}

// The roll-back stopped after each of its operations, as a kill or a power
// cut would stop it: the next start finishes the save (the journal covers
// every byte the roll-back writes), finds the old pair, or asks.
TEST(SaveRollback, EveryStopOfTheRollBackLeavesAPairOrAQuestion) {
    Disk loaded;
    test::EditorFixture fixture{2};
    EditorState& state = *fixture.state;
    DataFiles files;
    ASSERT_EQ(loadDatabase(state.db, files, kDir, loaded.files), LoadResult::loaded);
    state.db.skater(40).bytes[3] ^= 1;
    state.db.key(500).bytes[30] ^= 1;
    Bytes newAtt = loaded.oldAtt;
    const Bytes blocks = attWritten(state.db);
    std::copy(blocks.begin(), blocks.end(), newAtt.begin());
    const Bytes newKey = keyWritten(state.db);

    auto saveFailing = [&](int failCall, int stop, test::MemoryFileOps& disk) {
        disk = loaded.files;
        test::FaultyFileOps ops(disk);
        ops.tracing = true;
        ops.failCall = failCall;
        ops.stopAfter = stop;
        state.fileOps = &ops;
        state.files = files;
        state.saves = SaveSession{};
        saveDatabase(state);
        disk.programEnded();
        return ops;
    };
    test::MemoryFileOps disk;
    const test::FaultyFileOps whole = saveFailing(0, -1, disk);
    int firstKeyWrite = 0;
    for (std::size_t i = 0; i < whole.trace.size() && firstKeyWrite == 0; ++i) {
        firstKeyWrite = whole.trace[i] == "write " + kKey ? static_cast<int>(i) + 1 : 0;
    }
    ASSERT_GT(firstKeyWrite, 0);
    const int failAt = firstKeyWrite + 200;  // ATT.DB all new, KEY.DB part new
    const int calls = saveFailing(failAt, -1, disk).calls;
    ASSERT_TRUE(disk.files[kAtt] == loaded.oldAtt && disk.files[kKey] == loaded.oldKey);

    int wrong = 0;
    for (int stop = failAt; stop <= calls; ++stop) {
        SCOPED_TRACE("stopped after call " + std::to_string(stop));
        saveFailing(failAt, stop, disk);
        test::MemoryFileOps powerCut = disk;
        powerCut.powerCut();
        for (test::MemoryFileOps* restart : {&disk, &powerCut}) {
            Recovery recovery = recoverInterruptedSave(kDir, *restart);
            if (recovery == Recovery::askTorn) {
                recovery = recoverInterruptedSave(kDir, *restart, RecoveryChoice::rollBack);
            }
            const Bytes& att = restart->files[kAtt];
            const Bytes& key = restart->files[kKey];
            const bool allOld = att == loaded.oldAtt && key == loaded.oldKey;
            const bool allNew = att == newAtt && key == newKey;
            const bool good = (allOld || allNew) && restart->files.count(kJournal) == 0 &&
                              restart->files.count(kMark) == 0 && recovery != Recovery::foreign &&
                              recovery != Recovery::failed && recovery != Recovery::damaged &&
                              !restart->misused;
            wrong += good ? 0 : 1;
            EXPECT_TRUE(good) << (restart == &powerCut ? "power cut" : "kill") << ", recovery "
                              << static_cast<int>(recovery) << ", all old " << allOld
                              << ", all new " << allNew;
            ASSERT_LT(wrong, 5) << "more stops fail alike";
        }
    }
}

// The import writes through the editor's save: a write error puts the old
// bytes back, and when they cannot go back it says how the way out goes,
// which `recover --undo` then takes. On the real file system.
TEST(SaveRollback, ImportPutsTheOldPairBackOrSaysHowToUndo) {
    for (const bool rollBackFails : {false, true}) {
        SCOPED_TRACE(rollBackFails ? "roll-back fails too" : "roll-back works");
        test::DemoDir d;
        const std::string file = d.csvFile("team,player,SP\n1,1,95\n20,2,40\n");
        StoppedTakingWrites broken;
        // The generation's three writes, the journal's, then ATT.DB's.
        if (rollBackFails) {
            broken.failWritesFrom = 5 + 100;
        } else {
            broken.failWrite = 5 + 100;
        }
        const test::CsvRun r = test::csv({"import", d.dir.path(), file}, broken);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("Write error!"), std::string::npos) << r.err;
        if (!rollBackFails) {
            EXPECT_TRUE(d.untouched());
            EXPECT_FALSE(fs::exists(d.dir.file("RINKWRT.JNL")));
            EXPECT_EQ(r.err.find("half saved"), std::string::npos) << r.err;
            continue;
        }
        EXPECT_NE(r.err.find("half saved"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("rinkwrt-csv recover " + d.dir.path() + " --undo"), std::string::npos)
            << r.err;
        EXPECT_FALSE(d.untouched());
        // The files cannot be read until the user chooses.
        const test::CsvRun exported = test::csv({"export", d.dir.path()});
        EXPECT_EQ(exported.code, 1);
        EXPECT_NE(exported.err.find("--undo"), std::string::npos) << exported.err;
        const test::CsvRun asked = test::csv({"recover", d.dir.path()});
        EXPECT_EQ(asked.code, 1);
        EXPECT_NE(asked.err.find("half saved"), std::string::npos) << asked.err;
        EXPECT_FALSE(d.untouched());
        EXPECT_EQ(test::csv({"recover", d.dir.path(), "--undo", "--finish"}).code, 2);
        const test::CsvRun undone = test::csv({"recover", d.dir.path(), "--undo"});
        EXPECT_EQ(undone.code, 0) << undone.err;
        EXPECT_NE(undone.out.find("undone"), std::string::npos) << undone.out;
        EXPECT_TRUE(d.untouched());
        EXPECT_FALSE(fs::exists(d.dir.file("RINKWRT.JNL")));
        EXPECT_FALSE(fs::exists(d.dir.file("RINKWRT.TRN")));
    }
}

}  // namespace
}  // namespace rink
