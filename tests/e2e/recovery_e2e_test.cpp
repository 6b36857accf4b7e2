// The real program loses no unsaved edit when its session dies: a hang-up,
// the terminal closing, SIGTERM, or SIGKILL once the recovery file has been
// written. The next start offers the changes; Y puts them back and F1 then
// writes exactly what the lost session would have written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "e2e/editor_session.h"
#include "support/demo_fixture.h"
#include "support/names_in.h"
#include "support/program_run.h"

namespace rink::e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kSpColumn = 33;     // the SP cell of a skater row
constexpr int kNumberColumn = 1;  // the jersey number

void click(PtySession& s, int column, int row) {
    s.mouseMove(column, row);
    s.mouseButton(1, true);
    s.waitForQuiet(100);
    s.mouseButton(1, false);
    s.waitForQuiet();
}

// Edits of every kind: a jersey number, a rating, a name, a swap.
void editEveryKind(PtySession& s) {
    click(s, kNumberColumn, kFirstTableRow);
    s.typeText("07");
    s.waitForQuiet();
    click(s, kSpColumn, kFirstTableRow + 1);
    s.typeText("95");
    s.waitForQuiet();
    click(s, kNameColumn, kFirstTableRow + 2);
    s.typeText("Zed Quorn");
    s.pressKey(VTERM_KEY_ENTER);
    s.waitForQuiet();
    s.pressKey(functionKey(2));
    s.waitForQuiet();
    click(s, kNameColumn, kFirstTableRow + 3);
    s.pressKey(functionKey(2));
    s.waitForQuiet();
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(25).find('*') != std::string::npos; }));
}

struct Pair {
    Bytes att, key;
    bool operator==(const Pair&) const = default;
};

Pair onDisk(const test::TempDir& dir) {
    return {test::readFileBytes(dir.file("ATT.DB")), test::readFileBytes(dir.file("KEY.DB"))};
}

// The files as a session with those edits saves them.
Pair savedByAnUnbrokenSession() {
    test::TempDir dir;
    dir.writeDemo();
    auto s = startEditor(dir);
    editEveryKind(*s);
    s->pressKey(functionKey(1));
    EXPECT_TRUE(s->waitUntil([&] { return s->rowText(25).find("Saved") != std::string::npos; }));
    s->pressKey(functionKey(10));
    EXPECT_EQ(s->waitForExit().code, 0);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    return onDisk(dir);
}

enum class Ending { hangUpSignal, terminalClosed, terminate, killAfterTheDelay };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryEndToEnd : public testing::TestWithParam<EndingCase> {};

TEST_P(RecoveryEndToEnd, TheNextStartPutsTheChangesBack) {
    static const Pair want = savedByAnUnbrokenSession();
    test::TempDir dir;
    dir.writeDemo();
    const Pair before = onDisk(dir);
    {
        auto s = startEditor(dir);
        editEveryKind(*s);
        switch (GetParam().ending) {
            case Ending::hangUpSignal:
                s->sendSignal(SIGHUP);
                break;
            case Ending::terminalClosed:
                s->hangUp();
                break;
            case Ending::terminate:
                s->sendSignal(SIGTERM);
                break;
            case Ending::killAfterTheDelay:
                // Written a moment after the last change, whatever comes next.
                ASSERT_TRUE(
                    s->waitUntil([&] { return fs::exists(dir.file("RINKWRT.REC")); }, 20000));
                s->sendSignal(SIGKILL);
                break;
        }
        s->waitForExit(20000);
    }
    EXPECT_TRUE(onDisk(dir) == before);
    ASSERT_TRUE(fs::exists(dir.file("RINKWRT.REC")));

    auto s = startEditor(dir);
    ASSERT_TRUE(s->waitForText(12, "Put them back? (Y/N)", 10000)) << s->screenText();
    EXPECT_NE(s->screenText().find("4 players changed."), std::string::npos) << s->screenText();
    s->typeText("y");
    ASSERT_TRUE(s->waitUntil([&] { return s->rowText(25).find('*') != std::string::npos; }))
        << s->screenText();
    s->pressKey(functionKey(1));
    ASSERT_TRUE(s->waitUntil([&] { return s->rowText(25).find("Saved") != std::string::npos; }));
    EXPECT_TRUE(onDisk(dir) == want);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    s->pressKey(functionKey(10));
    EXPECT_EQ(s->waitForExit().code, 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, RecoveryEndToEnd,
                         testing::Values(EndingCase{"SIGHUP", Ending::hangUpSignal},
                                         EndingCase{"TerminalClosed", Ending::terminalClosed},
                                         EndingCase{"SIGTERM", Ending::terminate},
                                         EndingCase{"SIGKILL", Ending::killAfterTheDelay}),
                         [](const testing::TestParamInfo<EndingCase>& c) {
                             return std::string(c.param.name);
                         });

// N, then Y to the second question, drops the changes for good; a clean
// exit leaves nothing to offer.
TEST(RecoveryEndToEndAnswers, NoDropsThemAndACleanExitLeavesNone) {
    test::TempDir dir;
    dir.writeDemo();
    const Pair before = onDisk(dir);
    {
        auto s = startEditor(dir);
        editEveryKind(*s);
        s->sendSignal(SIGHUP);
        s->waitForExit(20000);
    }
    auto s = startEditor(dir);
    ASSERT_TRUE(s->waitForText(12, "Put them back? (Y/N)", 10000)) << s->screenText();
    s->typeText("n");
    ASSERT_TRUE(s->waitForText(12, "Discard them? (Y/N)")) << s->screenText();
    s->typeText("y");
    s->waitForQuiet();
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(s->rowText(25).find('*'), std::string::npos);
    s->pressKey(functionKey(10));
    EXPECT_EQ(s->waitForExit().code, 0);
    EXPECT_TRUE(onDisk(dir) == before);

    auto again = startEditor(dir);
    again->waitForQuiet(500);
    EXPECT_EQ(again->screenText().find("Put them back?"), std::string::npos);
    again->pressKey(functionKey(10));
    EXPECT_EQ(again->waitForExit().code, 0);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
}

// A mode that waits keeps the edits as the main loop does: the file comes a
// moment after the last change while the walk, the field or the window
// waits, and a hang-up there loses nothing, not even a change made after
// the file was written.
enum class Waiting { walk, field, quitWindow, helpWindow, findWindow };

struct WaitingCase {
    const char* name;
    Waiting waiting;
};

void PrintTo(const WaitingCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptWhileWaitingEndToEnd : public testing::TestWithParam<WaitingCase> {};

bool unsavedMarked(PtySession& s) {
    return s.waitUntil([&] { return s.rowText(25).find('*') != std::string::npos; });
}

TEST_P(KeptWhileWaitingEndToEnd, AHangUpThereLosesNoEdit) {
    test::TempDir dir;
    dir.writeDemo();
    const Pair before = onDisk(dir);
    const Waiting waiting = GetParam().waiting;
    const bool walk = waiting == Waiting::walk;
    {
        auto s = startEditor(dir);
        if (walk) {
            s->pressKey(functionKey(3));
            s->waitForQuiet();
            click(*s, kSpColumn, kFirstTableRow);
            s->typeText("50");
            s->waitForQuiet();
            s->typeText("60");
        } else {
            s->typeText("Zed");  // a letter starts the selected player's name
            s->pressKey(VTERM_KEY_ENTER);
        }
        ASSERT_TRUE(unsavedMarked(*s)) << s->screenText();
        std::string open;
        switch (waiting) {
            case Waiting::walk:
                break;
            case Waiting::field:
                click(*s, kSpColumn, kFirstTableRow + 1);
                s->typeText("5");
                break;
            case Waiting::quitWindow:
                s->pressKey(functionKey(10));
                open = "QUIT";
                break;
            case Waiting::helpWindow:
                s->pressKey(functionKey(4));
                open = "HELP";
                break;
            case Waiting::findWindow:
                s->typeChar('f', VTERM_MOD_CTRL);
                open = "FIND";
                break;
        }
        if (!open.empty()) {
            ASSERT_TRUE(s->waitUntil([&] {
                return s->screenText().find(open) != std::string::npos;
            })) << s->screenText();
        }
        ASSERT_TRUE(s->waitUntil([&] { return fs::exists(dir.file("RINKWRT.REC")); }, 20000))
            << s->screenText();
        if (walk) {
            // The third cell, after the file: only the words for the hang-up have it.
            s->typeText("70");
            constexpr int kWtColumn = kSpColumn + 6;  // two cells on
            ASSERT_TRUE(s->waitUntil([&] {
                return s->cell(kWtColumn, kFirstTableRow).text +
                           s->cell(kWtColumn + 1, kFirstTableRow).text ==
                       "70";
            })) << s->screenText();
            s->waitForQuiet();
        }
        if (!open.empty()) {
            EXPECT_NE(s->screenText().find(open), std::string::npos) << s->screenText();
        }
        s->sendSignal(SIGHUP);
        s->waitForExit(20000);
    }
    EXPECT_TRUE(onDisk(dir) == before);

    auto s = startEditor(dir);
    ASSERT_TRUE(s->waitForText(12, "Put them back? (Y/N)", 10000)) << s->screenText();
    EXPECT_NE(s->screenText().find(" 1 player changed."), std::string::npos) << s->screenText();
    s->typeText("y");
    ASSERT_TRUE(unsavedMarked(*s)) << s->screenText();
    s->pressKey(functionKey(1));
    ASSERT_TRUE(s->waitUntil([&] { return s->rowText(25).find("Saved") != std::string::npos; }));
    s->pressKey(functionKey(10));
    EXPECT_EQ(s->waitForExit().code, 0);
    const Pair after = onDisk(dir);
    if (walk) {
        EXPECT_EQ(after.key, before.key);
        ASSERT_NE(before.att[kSkaterColumns[4].byte], rawFromRating(70));  // the walk shows in it
        // The first skater's SP, AG and WT, the three cells of the walk.
        for (const auto& [column, rating] :
             {std::pair{2, 50}, std::pair{3, 60}, std::pair{4, 70}}) {
            EXPECT_EQ(after.att[kSkaterColumns[static_cast<std::size_t>(column)].byte],
                      rawFromRating(rating))
                << kSkaterColumns[static_cast<std::size_t>(column)].code;
        }
    } else {
        EXPECT_EQ(after.att, before.att);  // nothing of the field left open
        EXPECT_NE(shownName(after.key, 1).find("Zed"), std::string::npos)
            << shownName(after.key, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptWhileWaitingEndToEnd,
                         testing::Values(WaitingCase{"AdvanceWalk", Waiting::walk},
                                         WaitingCase{"FieldOpen", Waiting::field},
                                         WaitingCase{"QuitWindow", Waiting::quitWindow},
                                         WaitingCase{"HelpWindow", Waiting::helpWindow},
                                         WaitingCase{"FindWindow", Waiting::findWindow}),
                         [](const testing::TestParamInfo<WaitingCase>& c) {
                             return std::string(c.param.name);
                         });

using test::namesIn;

// `mv game game.old; rinkwrt-demo game` while the editor runs on game:
// nothing goes into the new game, neither the recovery file a moment after
// the next change, nor a save, nor the words of a hang-up, and the status
// row says why. The old directory keeps the recovery file written before.
TEST(RecoveryEndToEndDirectory, NothingWrittenIntoANewDirectoryUnderTheName) {
    test::TempDir parent;
    const std::string game = parent.file("game");
    const std::string old = parent.file("game.old");
    ASSERT_EQ(test::runProgram({RINKWRT_DEMO, game}).exitCode, 0);
    SessionOptions options;
    options.program = RINKWRT_BINARY;
    options.args = {game + "/"};
    PtySession s(options);
    ASSERT_TRUE(s.waitForText(1, "(Boston)", 30000)) << s.screenText();
    s.waitForQuiet();
    s.typeText("Zed");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(unsavedMarked(s)) << s.screenText();
    ASSERT_TRUE(s.waitUntil([&] { return fs::exists(game + "/RINKWRT.REC"); }, 20000));

    fs::rename(game, old);
    const test::ProgramRun demo = test::runProgram({RINKWRT_DEMO, game, "--seed", "2"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    const std::vector<std::string> pair{"ATT.DB", "KEY.DB"};
    const Pair placed{test::readFileBytes(game + "/ATT.DB"), test::readFileBytes(game + "/KEY.DB")};
    s.pressKey(VTERM_KEY_DOWN);
    s.typeText("Bo");
    s.pressKey(VTERM_KEY_ENTER);
    const std::string_view told = "Game directory moved or replaced since loading";
    ASSERT_TRUE(statusSays(s, told)) << s.screenText();
    EXPECT_EQ(namesIn(game), pair);
    // A key clears the message; F1 then refuses with it again.
    s.pressKey(VTERM_KEY_UP);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(25).find(told) == std::string::npos; }));
    s.pressKey(functionKey(1));
    ASSERT_TRUE(statusSays(s, told)) << s.screenText();
    s.sendSignal(SIGHUP);
    s.waitForExit(20000);

    EXPECT_EQ(namesIn(game), pair);
    EXPECT_TRUE((Pair{test::readFileBytes(game + "/ATT.DB"),
                      test::readFileBytes(game + "/KEY.DB")}) == placed);
    EXPECT_TRUE(fs::exists(old + "/RINKWRT.REC"));
}

}  // namespace
}  // namespace rink::e2e
