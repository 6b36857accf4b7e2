// One writer per game directory, on the real programs: a second editor says
// who holds the game and opens read-only or leaves; read-only cannot save
// until the first has ended, then it can; the tools that write refuse
// beside a running editor and the ones that read do not; a SIGKILLed
// holder's lock is gone at once; a recovery file that cannot be applied is
// moved into RINKBAK and the session is protected all the same.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/editor_session.h"
#include "roster/generations.h"
#include "roster/recovery_file.h"
#include "roster/save.h"
#include "support/demo_fixture.h"
#include "support/program_run.h"

namespace rink::e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A second editor on the game: it asks before anything else.
std::unique_ptr<PtySession> startSecond(const test::TempDir& dir) {
    auto session = launchEditor(dir);
    EXPECT_TRUE(session->waitUntil(
        [&] { return session->screenText().find("Open read-only? (Y/N)") != std::string::npos; },
        30000))
        << session->screenText();
    return session;
}

std::string heldBy(const PtySession& holder) {
    return "KEY.DB and ATT.DB are open in another Rinkwright, process " +
           std::to_string(holder.pid()) + ", since ";
}

// A new name for the first player.
void rename(PtySession& s, std::string_view name) {
    s.typeText(name);
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(statusSays(s, "*")) << s.screenText();
}

struct Pair {
    Bytes att, key;
    bool operator==(const Pair&) const = default;
};

Pair onDisk(const test::TempDir& dir) {
    return {test::readFileBytes(dir.file("ATT.DB")), test::readFileBytes(dir.file("KEY.DB"))};
}

TEST(LockEndToEnd, ASecondEditorAsksAndReadOnlySavesOnlyOnceTheFirstHasEnded) {
    test::TempDir dir;
    dir.writeDemo();
    const Pair before = onDisk(dir);
    auto first = startEditor(dir);

    // N leaves, with who holds the game said on the terminal.
    {
        auto leaving = startSecond(dir);
        // The window's lines: the holder, then his process and since when.
        EXPECT_NE(leaving->screenText().find("KEY.DB and ATT.DB are open in another Rinkwright,"),
                  std::string::npos)
            << leaving->screenText();
        EXPECT_NE(
            leaving->screenText().find(" process " + std::to_string(first->pid()) + ", since "),
            std::string::npos)
            << leaving->screenText();
        leaving->typeText("n");
        EXPECT_EQ(leaving->waitForExit().code, 1);
        EXPECT_NE(leaving->screenText().find(heldBy(*first)), std::string::npos)
            << leaving->screenText();
    }

    auto second = startSecond(dir);
    second->typeText("y");
    ASSERT_TRUE(statusSays(*second, "[READ-ONLY]")) << second->screenText();
    rename(*second, "Zed");
    second->pressKey(functionKey(1));
    ASSERT_TRUE(statusSays(*second, "Read-only: cannot save while process " +
                                        std::to_string(first->pid()) + " holds the game"))
        << second->rowText(25);
    // Past the moment a recovery file would be written: none, the name is
    // the holder's.
    second->waitForQuiet(3000, 3000);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_TRUE(onDisk(dir) == before);

    first->pressKey(functionKey(10));
    EXPECT_EQ(first->waitForExit().code, 0);
    second->pressKey(functionKey(1));
    ASSERT_TRUE(statusSays(*second, "Saved")) << second->rowText(25);
    EXPECT_EQ(second->rowText(25).find("[READ-ONLY]"), std::string::npos);
    EXPECT_FALSE(onDisk(dir) == before);
    second->pressKey(functionKey(10));
    EXPECT_EQ(second->waitForExit().code, 0);
}

// Read-only, F10 leaves at once: nothing is asked, nothing written.
TEST(LockEndToEnd, ReadOnlyLeavesWithoutTheSaveQuestion) {
    test::TempDir dir;
    dir.writeDemo();
    const Pair before = onDisk(dir);
    auto first = startEditor(dir);
    auto second = startSecond(dir);
    second->typeText("y");
    ASSERT_TRUE(statusSays(*second, "[READ-ONLY]"));
    rename(*second, "Zed");
    second->pressKey(functionKey(10));
    EXPECT_EQ(second->waitForExit().code, 0);
    EXPECT_EQ(second->transcript().find("Save changes?"), std::string::npos);
    EXPECT_TRUE(onDisk(dir) == before);
    first->pressKey(functionKey(10));
    EXPECT_EQ(first->waitForExit().code, 0);
}

TEST(LockEndToEnd, WritersRefuseBesideARunningEditorAndReadersDoNot) {
    test::TempDir dir;
    dir.writeDemo();
    ASSERT_TRUE(keepGeneration(dir.path() + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 1000, kDefaultKeep, systemFileOps()));
    test::writeFileBytes(dir.file("roster.csv"),
                         Bytes{'t', 'e', 'a', 'm', ',', 'p',  'l', 'a', 'y', 'e', 'r', ',', 'n',
                               'u', 'm', 'b', 'e', 'r', '\n', '1', ',', '1', ',', '9', '9', '\n'});
    const Pair before = onDisk(dir);
    auto editor = startEditor(dir);
    const std::string held = heldBy(*editor);

    const std::vector<std::vector<std::string>> writers = {
        {RINKWRT_CSV, "import", dir.path(), dir.file("roster.csv")},
        {RINKWRT_CSV, "restore", dir.path()},
        {RINKWRT_CSV, "recover", dir.path()},
        {RINKWRT_DEMO, dir.path(), "--force"},
    };
    for (const std::vector<std::string>& args : writers) {
        SCOPED_TRACE(args[1]);
        const test::ProgramRun run = test::runProgram(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(held), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Start the editor"), std::string::npos) << run.err;
        EXPECT_TRUE(onDisk(dir) == before);
    }
    // Each with the exit status it has with no editor there: the diff
    // against the generation finds the files different.
    const std::vector<std::pair<std::vector<std::string>, int>> readers = {
        {{RINKWRT_CSV, "import", dir.path(), dir.file("roster.csv"), "--dry-run"}, 0},
        {{RINKWRT_CSV, "export", dir.path(), "-o", dir.file("out.csv")}, 0},
        {{RINKWRT_CSV, "diff", dir.path(), "--backup"}, 1},
        {{RINKWRT_CSV, "backups", dir.path()}, 0},
    };
    for (const auto& [args, code] : readers) {
        SCOPED_TRACE(args[1]);
        const test::ProgramRun run = test::runProgram(args);
        EXPECT_EQ(run.exitCode, code) << run.err;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(onDisk(dir) == before);
    // The editor still holds the game and saves as ever.
    rename(*editor, "Zed");
    editor->pressKey(functionKey(1));
    EXPECT_TRUE(statusSays(*editor, "Saved")) << editor->rowText(25);
    editor->pressKey(functionKey(10));
    EXPECT_EQ(editor->waitForExit().code, 0);
}

// The system lets a killed holder's lock go with him: the next start takes
// the game over at once, without a question, and saves.
TEST(LockEndToEnd, ASigkilledHoldersLockIsGoneAtOnce) {
    test::TempDir dir;
    dir.writeDemo();
    {
        auto first = startEditor(dir);
        first->sendSignal(SIGKILL);
        first->waitForExit();
    }
    EXPECT_TRUE(fs::exists(dir.file("RINKWRT.LCK")));
    auto next = startEditor(dir);
    EXPECT_EQ(next->screenText().find("read-only"), std::string::npos) << next->screenText();
    rename(*next, "Zed");
    next->pressKey(functionKey(1));
    EXPECT_TRUE(statusSays(*next, "Saved")) << next->rowText(25);
    // And the tools write again once it has gone.
    next->pressKey(functionKey(10));
    EXPECT_EQ(next->waitForExit().code, 0);
    EXPECT_EQ(test::runProgram({RINKWRT_CSV, "recover", dir.path()}).exitCode, 0);
}

// A recovery file that cannot be applied (of other files; of a save that
// has been finished since) goes into RINKBAK with one line that says where,
// and the session keeps its own: a kill, and the next start offers its edits.
TEST(LockEndToEnd, AStaleRecoveryFileIsMovedAsideAndTheSessionStaysProtected) {
    struct Case {
        const char* label;
        bool savedOver;
        const char* line;
    };
    const Case cases[] = {
        {"foreign", false, "RINKWRT.REC holds changes of other files; moved to RINKBAK/REC00001."},
        {"saved over", true, "RINKWRT.REC was saved already; moved to RINKBAK/REC00001."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        dir.writeDemo();
        RecoveryFile stale;
        stale.baseAtt = test::demoAttBytes(2);
        stale.baseKey = test::demoKeyBytes(2);
        const Bytes att = c.savedOver ? test::demoAttBytes(1) : test::demoAttBytes(2);
        stale.att.assign(att.begin(), att.begin() + kTeamBlocksBytes);
        stale.key = c.savedOver ? test::demoKeyBytes(1) : test::demoKeyBytes(2);
        const Bytes bytes = encodeRecovery(stale);
        test::writeFileBytes(dir.file("RINKWRT.REC"), bytes);
        {
            auto s = startEditor(dir);
            ASSERT_TRUE(statusSays(*s, c.line)) << s->rowText(25);
            EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/REC00001")), bytes);
            rename(*s, "Zed");
            ASSERT_TRUE(s->waitUntil([&] { return fs::exists(dir.file("RINKWRT.REC")); }, 20000));
            s->sendSignal(SIGKILL);
            s->waitForExit();
        }
        auto s = startEditor(dir);
        ASSERT_TRUE(s->waitForText(12, "Put them back? (Y/N)", 10000)) << s->screenText();
        EXPECT_NE(s->screenText().find("1 player changed."), std::string::npos) << s->screenText();
        s->typeText("y");
        ASSERT_TRUE(statusSays(*s, "*"));
        s->pressKey(functionKey(10));
        ASSERT_TRUE(s->waitUntil(
            [&] { return s->screenText().find("Save changes?") != std::string::npos; }));
        s->typeText("n");
        EXPECT_EQ(s->waitForExit().code, 0);
    }
}

}  // namespace
}  // namespace rink::e2e
