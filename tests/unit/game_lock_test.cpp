// The lock of a game directory over the file primitives: taken, refused
// with its holder named, a crashed holder's file taken over, let go by the
// guard; and what a fault at each of its calls leaves.
#include "roster/game_lock.h"

#include <gtest/gtest.h>

#include <memory>

#include "roster/generations.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kDir = "mem:/";
const std::string kLockPath = kDir + std::string(kLockName);

// "HH:MM" of a time, as local time.
std::string timeOfDay(std::int64_t seconds) {
    return timeText(seconds, "").substr(11);
}

LockHolder editorHolder() {
    return {"rinkwrt", 4711, "rink-a", 1'800'000'000};
}

LockHolder importHolder() {
    return {"rinkwrt-csv import", 815, "rink-a", 1'800'000'100};
}

TEST(GameLock, TakenThenRefusedWithItsHolderNamedThenFreedByTheGuard) {
    test::MemoryFileOps ops;
    {
        const GameLock first(ops, kDir, editorHolder());
        ASSERT_TRUE(first.taken());
        EXPECT_TRUE(ops.locked(kLockPath));
        EXPECT_EQ(ops.files[kLockPath].size(), kLockRecordBytes);
        EXPECT_EQ(decodeLockHolder(ops.files[kLockPath]), editorHolder());

        GameLock second(ops, kDir, importHolder());
        EXPECT_EQ(second.state(), LockState::held);
        EXPECT_EQ(second.holder(), editorHolder());
        EXPECT_FALSE(second.tryAgain());
        // The refused one leaves no handle open and the record as it was.
        EXPECT_EQ(ops.openHandles(), 1U);
        EXPECT_EQ(decodeLockHolder(ops.files[kLockPath]), editorHolder());
    }
    EXPECT_FALSE(ops.locked(kLockPath));
    EXPECT_EQ(ops.openHandles(), 0U);
    // A clean end leaves no name behind in the record.
    EXPECT_EQ(decodeLockHolder(ops.files[kLockPath]).program, "");
    const GameLock next(ops, kDir, importHolder());
    EXPECT_TRUE(next.taken());
    EXPECT_FALSE(ops.misused);
}

TEST(GameLock, AFileNoOneHoldsIsACrashedHoldersAndIsTakenOverSilently) {
    test::MemoryFileOps ops;
    // A record longer than ours, of a holder that is gone without a word.
    Bytes left = encodeLockHolder(importHolder());
    left.resize(kLockRecordBytes + 40, 'x');
    ops.files[kLockPath] = left;

    const GameLock lock(ops, kDir, editorHolder());
    ASSERT_TRUE(lock.taken());
    EXPECT_EQ(decodeLockHolder(ops.files[kLockPath]), editorHolder());

    // The holder is killed: the system lets his lock go with him.
    ops.programEnded();
    const GameLock after(ops, kDir, importHolder());
    EXPECT_TRUE(after.taken());
    EXPECT_EQ(decodeLockHolder(ops.files[kLockPath]), importHolder());
}

TEST(GameLock, AFreedLockCanBeTakenByTheOneThatWasRefused) {
    test::MemoryFileOps ops;
    auto first = std::make_unique<GameLock>(ops, kDir, editorHolder());
    GameLock second(ops, kDir, editorHolder());
    ASSERT_EQ(second.state(), LockState::held);
    first.reset();
    EXPECT_TRUE(second.tryAgain());
    EXPECT_TRUE(ops.locked(kLockPath));
    // A move hands the lock on; the moved-from one lets nothing go.
    GameLock moved = std::move(second);
    EXPECT_TRUE(moved.taken());
    EXPECT_TRUE(ops.locked(kLockPath));
    moved.release();
    EXPECT_FALSE(ops.locked(kLockPath));
    EXPECT_EQ(ops.openHandles(), 0U);
}

TEST(GameLock, NoLockFileOrNoLocksMakeItUnavailableNotHeld) {
    test::MemoryFileOps refusing;
    refusing.refuseNewFiles = true;
    EXPECT_EQ(GameLock(refusing, kDir, editorHolder()).state(), LockState::unavailable);

    test::MemoryFileOps noLocks;
    noLocks.refuseLocks = true;
    EXPECT_EQ(GameLock(noLocks, kDir, editorHolder()).state(), LockState::unavailable);
    EXPECT_EQ(noLocks.openHandles(), 0U);

    // A link in the lock file's place is never followed.
    test::MemoryFileOps linked;
    linked.files["mem:/OTHER"] = {1, 2, 3};
    linked.links[kLockPath] = "mem:/OTHER";
    EXPECT_EQ(GameLock(linked, kDir, editorHolder()).state(), LockState::unavailable);
    EXPECT_EQ(linked.files["mem:/OTHER"], (Bytes{1, 2, 3}));
}

TEST(GameLock, AFaultAtAnyCallLeavesNoHandleOpenAndNeverAFalseTaken) {
    // Every call a lock's taking and letting go makes, then one past them.
    test::MemoryFileOps counted;
    test::FaultyFileOps counting(counted);
    {
        const GameLock lock(counting, kDir, editorHolder());
        ASSERT_TRUE(lock.taken());
    }
    ASSERT_GT(counting.calls, 0);
    for (int call = 1; call <= counting.calls + 1; ++call) {
        SCOPED_TRACE(call);
        test::MemoryFileOps disk;
        test::FaultyFileOps ops(disk);
        ops.failCall = call;
        {
            const GameLock lock(ops, kDir, editorHolder());
            // Taken only with the system's lock behind it.
            EXPECT_EQ(lock.taken(), disk.locked(kLockPath));
        }
        EXPECT_EQ(disk.openHandles(), 0U);
        EXPECT_FALSE(disk.locked(kLockPath));
        EXPECT_FALSE(disk.misused);
    }
}

TEST(GameLockText, SaysWhoHoldsTheGame) {
    const std::int64_t since = editorHolder().since;
    const std::string at = timeOfDay(since);
    struct Case {
        LockHolder holder;
        std::string_view ownHost;
        std::int64_t now;
        std::string expected;
    };
    const Case cases[] = {
        {editorHolder(), "rink-a", since + 60,
         "KEY.DB and ATT.DB are open in another Rinkwright, process 4711, since " + at},
        {importHolder(), "rink-a", since + 160,
         "KEY.DB and ATT.DB are being written by rinkwrt-csv import, process 815, since " +
             timeOfDay(importHolder().since)},
        {editorHolder(), "rink-b", since + 60,
         "KEY.DB and ATT.DB are open in another Rinkwright, process 4711 on rink-a, since " + at},
        {editorHolder(), "rink-a", since + 86'400 * 3,
         "KEY.DB and ATT.DB are open in another Rinkwright, process 4711, since " +
             timeText(since, "")},
        {LockHolder{}, "rink-a", since,
         "KEY.DB and ATT.DB are held by another program (RINKWRT.LCK is locked)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heldText(c.holder, c.ownHost, c.now), c.expected);
    }
}

TEST(GameLockText, ARecordFromAnyProgramIsReadSafely) {
    EXPECT_EQ(decodeLockHolder({}), LockHolder{});
    const std::string foreign = "something else\nprogram=x\n";
    EXPECT_EQ(decodeLockHolder(Bytes(foreign.begin(), foreign.end())), LockHolder{});
    const std::string odd =
        "RINKLCK 1\nprogram=a\x1b[2Jb\nprocess=12x\nsince=-\nhost=" + std::string(300, 'h');
    const LockHolder holder = decodeLockHolder(Bytes(odd.begin(), odd.end()));
    EXPECT_EQ(holder.program, "a?[2Jb");
    EXPECT_EQ(holder.process, 0U);
    EXPECT_EQ(holder.since, 0);
    EXPECT_EQ(holder.host, std::string(64, 'h'));
}

}  // namespace
}  // namespace rink
