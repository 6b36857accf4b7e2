// The recovery file of unsaved changes: what it holds and how a damaged one
// is told apart; when the editor writes, offers and removes it, on the
// scripted backend's virtual clock; and the import that refuses beside one.
#include "app/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "console/last_words.h"
#include "roster/generations.h"
#include "roster/recovery_file.h"
#include "roster/save.h"
#include "support/csv_fixture.h"
#include "support/demo_fixture.h"
#include "support/status_message.h"
#include "tests/support/scripted_backend.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

RecoveryFile sampleFile() {
    RecoveryFile file;
    file.processId = 77;
    file.time = 1'800'000'000;
    file.playersChanged = 3;
    file.baseAtt = test::demoAttBytes(1);
    file.baseKey = test::demoKeyBytes(1);
    file.att = Bytes(kTeamBlocksBytes, 5);
    file.key = Bytes(kKeyFileBytes, 6);
    return file;
}

TEST(RecoveryFileFormat, RoundTripAndEveryCutOrDamageIsTold) {
    const Bytes whole = encodeRecovery(sampleFile());
    RecoveryFile back;
    ASSERT_EQ(decodeRecovery(whole, back), RecoveryRead::valid);
    EXPECT_EQ(back.processId, 77u);
    EXPECT_EQ(back.time, 1'800'000'000);
    EXPECT_EQ(back.playersChanged, 3u);
    EXPECT_EQ(back.baseKey, test::demoKeyBytes(1));
    EXPECT_EQ(back.att, Bytes(kTeamBlocksBytes, 5));
    for (std::size_t length = 0; length < whole.size(); length += length < 300 ? 1 : 499) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(decodeRecovery(cut, back), RecoveryRead::damaged) << length;
    }
    for (std::size_t at = 0; at < whole.size(); at += at < 100 ? 1 : 997) {
        Bytes damaged = whole;
        damaged[at] ^= 0x04;
        ASSERT_EQ(decodeRecovery(damaged, back), RecoveryRead::damaged) << at;
    }
}

// The editor through its own start-up on a demo directory, the script's
// keys, then the state where the script ran out.
struct EditorRun {
    explicit EditorRun(const test::TempDir& d) : dir(d) {}
    int start(ScriptedBackend& backend) {
        state = std::make_unique<EditorState>(backend, systemFileOps());
        const std::string path = dir.path();
        const char* argv[] = {"rinkwrt", path.c_str(), nullptr};
        try {
            return runEditor(*state, 2, argv);
        } catch (const ScriptEnded&) {
            return -1;
        }
    }
    std::string message() const { return test::statusMessage(state->console.video); }
    const test::TempDir& dir;
    std::unique_ptr<EditorState> state;
};

// A new name for the first player: the letters, then Enter.
void rename(ScriptedBackend& backend) {
    backend.keys("Zed").key(13);
}

TEST(EditorRecovery, WrittenAMomentAfterTheLastChangeAndGoneOnceSaved) {
    test::TempDir dir;
    dir.writeDemo();
    {
        ScriptedBackend backend;
        rename(backend);
        backend.advance(kRecoveryDelayMs - 100);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));  // not yet
        ASSERT_NE(lastWords(), nullptr);                    // but ready for an ending signal
        RecoveryFile ready;
        ASSERT_EQ(decodeRecovery(lastWords()->bytes, ready), RecoveryRead::valid);
        EXPECT_EQ(ready.key, keyWritten(run.state->db));
    }
    {
        ScriptedBackend backend;
        rename(backend);
        backend.advance(kRecoveryDelayMs);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
        RecoveryFile kept;
        ASSERT_EQ(readRecoveryFile(dir.path() + "/", systemFileOps(), kept), RecoveryRead::valid);
        EXPECT_EQ(kept.key, keyWritten(run.state->db));
        EXPECT_EQ(kept.baseKey, test::demoKeyBytes());
        EXPECT_EQ(kept.playersChanged, 1u);
        EXPECT_EQ(kept.processId, backend.processId());
    }
    {
        // The next start offers it (Y), F1 saves: the file and the words go.
        ScriptedBackend backend;
        backend.key('y').extended(59).extended(68);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), 0);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
        EXPECT_EQ(lastWords(), nullptr);
        EXPECT_NE(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
    }
}

// Edits that arrive in one burst (a paste of names, typing ahead) are all
// in the words ready for an ending signal once the input stops.
TEST(EditorRecovery, ABurstOfEditsIsReadyWholeOnceTheInputStops) {
    test::TempDir dir;
    dir.writeDemo();
    ScriptedBackend backend;
    rename(backend);
    backend.extended(80).keys("Amy").key(13).extended(80).keys("Bo").key(13);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    ASSERT_NE(lastWords(), nullptr);
    RecoveryFile ready;
    ASSERT_EQ(decodeRecovery(lastWords()->bytes, ready), RecoveryRead::valid);
    EXPECT_EQ(ready.playersChanged, 3u);
    EXPECT_EQ(ready.key, keyWritten(run.state->db));
}

// Changes put back are undone one by one, as typed ones are: the one
// change of this file, undone, leaves nothing unsaved and nothing to keep.
TEST(EditorRecovery, ChangesPutBackAreUndoneLikeTypedOnes) {
    test::TempDir dir;
    dir.writeDemo();
    {
        ScriptedBackend backend;
        rename(backend);
        backend.advance(kRecoveryDelayMs);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
    }
    ScriptedBackend backend;
    backend.key('y').key(26).extended(68);  // Y, Ctrl-Z, F10 with nothing unsaved
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), 0);
    EXPECT_FALSE(run.state->flags.modified);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
}

// Undoing every change leaves nothing unsaved, and so nothing to keep.
TEST(EditorRecovery, NothingUnsavedKeepsNothing) {
    test::TempDir dir;
    dir.writeDemo();
    ScriptedBackend backend;
    rename(backend);
    backend.advance(kRecoveryDelayMs);
    backend.key(26);  // Ctrl-Z
    backend.advance(kRecoveryDelayMs);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    EXPECT_FALSE(run.state->flags.modified);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(lastWords(), nullptr);
}

// A recovery file that is not for these files as they are, one that another
// editor still running keeps, and a damaged one are never offered.
TEST(EditorRecovery, NeverOfferedBlindly) {
    struct Case {
        const char* label;
        bool otherRunning;
        bool otherFiles;
        bool damaged;
        const char* message;
        bool kept;
    };
    const Case cases[] = {
        {"files changed since", false, true, false,
         "RINKWRT.REC holds changes of other files; it is kept.", true},
        {"another editor running", true, false, false,
         "RINKWRT.REC is another editor's (process 77); none kept here.", true},
        {"damaged", false, false, true,
         "RINKWRT.REC was damaged and could not be offered; removed.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        dir.writeDemo(c.otherFiles ? 2 : 1);
        Bytes bytes = encodeRecovery(sampleFile());
        if (c.damaged) {
            bytes.resize(bytes.size() / 2);
        }
        test::writeFileBytes(dir.file("RINKWRT.REC"), bytes);
        ScriptedBackend backend;
        backend.otherRunningProcess = c.otherRunning ? 77 : 0;
        rename(backend);  // and this session's own change, a moment old
        backend.advance(kRecoveryDelayMs);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
        EXPECT_NE(keyWritten(run.state->db), sampleFile().key);  // not put back
        // Kept: neither applied nor written over by this session's changes.
        // Damaged: removed, and this session's own in its place.
        ASSERT_TRUE(fs::exists(dir.file("RINKWRT.REC")));
        EXPECT_EQ(test::readFileBytes(dir.file("RINKWRT.REC")) == bytes, c.kept);
        EXPECT_EQ(backend.plainOutput().find("Put them back"), std::string::npos);
        // The message stood until the first key, which the rename was.
        ScriptedBackend quiet;
        quiet.otherRunningProcess = backend.otherRunningProcess;
        if (c.kept) {
            EditorRun look(dir);
            EXPECT_EQ(look.start(quiet), -1);
            EXPECT_EQ(look.message(), c.message);
        }
    }
}

TEST(EditorRecovery, ImportAndRestoreRefuseBesideUnsavedChangesOfTheseFiles) {
    test::DemoDir d;
    RecoveryFile file = sampleFile();
    test::writeFileBytes(d.dir.file("RINKWRT.REC"), encodeRecovery(file));
    const std::string csv = d.csvFile("team,player,number\n1,1,99\n");
    const test::CsvRun refused = test::csv({"import", d.dir.path(), csv});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("RINKWRT.REC holds an editor session's unsaved changes"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(d.untouched());
    // Nor does a restore write over them.
    ASSERT_TRUE(keepGeneration(d.dir.path() + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 1000, kDefaultKeep, systemFileOps()));
    const test::CsvRun restore = test::csv({"restore", d.dir.path()});
    EXPECT_EQ(restore.code, 1);
    EXPECT_NE(restore.err.find("then restore."), std::string::npos) << restore.err;
    EXPECT_TRUE(d.untouched());
    // One of other files is no reason to refuse.
    file.baseAtt = test::demoAttBytes(3);
    test::writeFileBytes(d.dir.file("RINKWRT.REC"), encodeRecovery(file));
    EXPECT_EQ(test::csv({"import", d.dir.path(), csv}).code, 0);
}

}  // namespace
}  // namespace rink
