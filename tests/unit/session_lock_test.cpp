// The editor's hold on its game: two sessions on one directory (the second
// asks, and read-only edits but never writes), F1 taking the lock once the
// other has ended, and leaving.
#include "app/session_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/recovery.h"
#include "app/startup.h"
#include "console/last_words.h"
#include "roster/game_lock.h"
#include "roster/recovery_file.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/editor_run.h"
#include "support/faulty_file_ops.h"
#include "support/scripted_backend.h"
#include "support/status_message.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF10 = 68;

struct EditorRun {
    explicit EditorRun(const test::TempDir& d, std::uint32_t process) : dir(d) {
        backend.ownProcess = process;
    }
    int start() {
        state = std::make_unique<EditorState>(backend, ops);
        return test::startEditorOn(*state, dir.path());
    }
    std::string message() const { return test::statusMessage(state->console.video); }
    std::string statusRow() const {
        return test::EditorFixture::text(kStatusRow, 1, 80, state->console.video);
    }
    const test::TempDir& dir;
    ScriptedBackend backend;
    test::FaultyFileOps ops;
    std::unique_ptr<EditorState> state;
};

using test::renameFirstPlayer;

TEST(SessionLock, ASecondEditorSaysWhoHoldsTheGameAndLeavesOnN) {
    test::TempDir dir;
    dir.writeDemo();
    EditorRun first(dir, 4711);
    ASSERT_EQ(first.start(), -1);  // runs on: it holds the game
    ASSERT_TRUE(first.state->lock.taken());

    EditorRun second(dir, 815);
    second.backend.key('n');
    EXPECT_EQ(second.start(), 1);
    const std::string& out = second.backend.plainOutput();
    EXPECT_NE(out.find("KEY.DB and ATT.DB are open in another Rinkwright, process 4711, since "),
              std::string::npos)
        << out;
    EXPECT_FALSE(second.state->lock.taken());
    EXPECT_TRUE(second.ops.openHandles.empty());
    EXPECT_EQ(second.ops.writes, 0);
}

TEST(SessionLock, ReadOnlyEditsInMemoryButNeverWritesAndLeavesWithoutAsking) {
    test::TempDir dir;
    dir.writeDemo();
    EditorRun first(dir, 4711);
    ASSERT_EQ(first.start(), -1);

    EditorRun second(dir, 815);
    second.backend.key('y');
    renameFirstPlayer(second.backend);
    second.backend.advance(kRecoveryDelayMs * 3);
    ASSERT_EQ(second.start(), -1);
    EXPECT_TRUE(second.state->readOnly);
    EXPECT_TRUE(second.state->flags.modified);
    EXPECT_NE(second.statusRow().find("[READ-ONLY]"), std::string::npos) << second.statusRow();
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(lastWords(), nullptr);  // nothing for an ending signal to write either
    EXPECT_EQ(second.ops.writes, 0);
    EXPECT_EQ(second.ops.creates, 0);

    // F1 says why not; F10 leaves at once, unsaved edits and all.
    EditorRun third(dir, 816);
    third.backend.key('y');
    renameFirstPlayer(third.backend);
    third.backend.extended(kF1);
    ASSERT_EQ(third.start(), -1);
    EXPECT_EQ(third.message(), "Read-only: cannot save while process 4711 holds the game");
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());

    EditorRun fourth(dir, 817);
    fourth.backend.key('y');
    renameFirstPlayer(fourth.backend);
    fourth.backend.extended(kF10);
    EXPECT_EQ(fourth.start(), 0);
    EXPECT_EQ(fourth.backend.plainOutput().find("Save changes"), std::string::npos);
    EXPECT_EQ(fourth.ops.writes, 0);
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
}

// The other ends while this one runs read-only (here: the first lock try
// finds him, the next finds none): F1 takes the game, sets aside the
// recovery file he left, saves, and the session is an ordinary one.
TEST(SessionLock, OnceTheOtherHasEndedF1TakesTheLockAndSaves) {
    test::TempDir dir;
    dir.writeDemo();
    {
        // What the ended holder left: his name in the lock file, his unsaved changes.
        Bytes record = encodeLockHolder({"rinkwrt", 4711, systemHostName(), 1'800'000'000});
        test::writeFileBytes(dir.file("RINKWRT.LCK"), record);
        RecoveryFile his;
        his.baseAtt = test::demoAttBytes();
        his.baseKey = test::demoKeyBytes();
        his.att.assign(his.baseAtt.begin(), his.baseAtt.begin() + kTeamBlocksBytes);
        his.key = his.baseKey;
        his.key[20] ^= 1;
        test::writeFileBytes(dir.file("RINKWRT.REC"), encodeRecovery(his));
    }
    const Bytes his = test::readFileBytes(dir.file("RINKWRT.REC"));
    EditorRun run(dir, 815);
    run.ops.heldLocks = 1;
    run.backend.key('y');
    renameFirstPlayer(run.backend);
    run.backend.extended(kF1);
    ASSERT_EQ(run.start(), -1);
    EXPECT_FALSE(run.state->readOnly);
    EXPECT_TRUE(run.state->lock.taken());
    EXPECT_FALSE(run.state->flags.modified);
    EXPECT_EQ(run.message(),
              test::shownOnThisSystem("Saved; the other's RINKWRT.REC is now RINKBAK/REC00001"));
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/REC00001")), his);
    EXPECT_NE(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
    EXPECT_EQ(run.statusRow().find("[READ-ONLY]"), std::string::npos);
    EXPECT_EQ(decodeLockHolder(test::readFileBytes(dir.file("RINKWRT.LCK"))).process, 815U);
}

// From the moment F1 takes the game, the session's changes are kept as any
// session's are.
TEST(SessionLock, ASessionThatTookTheLockKeepsItsRecoveryFile) {
    test::TempDir dir;
    dir.writeDemo();
    EditorRun run(dir, 815);
    run.ops.heldLocks = 1;
    run.backend.key('y');
    renameFirstPlayer(run.backend);
    run.backend.extended(kF1).extended(80);
    run.backend.keys("Amy").key(13).advance(kRecoveryDelayMs);
    ASSERT_EQ(run.start(), -1);
    RecoveryFile own;
    ASSERT_EQ(readRecoveryFile(dir.path() + "/", systemFileOps(), own), RecoveryRead::valid);
    EXPECT_EQ(own.key, keyWritten(run.state->db));
    EXPECT_EQ(own.playersChanged, 1U);
}

}  // namespace
}  // namespace rink
