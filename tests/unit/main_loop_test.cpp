#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "roster/teams.h"
#include "screen/frame.h"
#include "screen/table.h"
#include "support/editor_fixture.h"
#include "support/patterned_screen.h"

namespace rink {
namespace {

constexpr std::uint8_t kF1 = 59, kF3 = 61, kF10 = 68;
constexpr std::uint8_t kUp = 72, kPgUp = 73, kDown = 80, kPgDn = 81;
constexpr int kArrows = 75;
constexpr int kTriangleUpRow = 9, kTriangleDownRow = 10, kArrowUpRow = 12, kArrowDownRow = 13;

struct MainLoopTest : ::testing::Test {
    test::EditorFixture f;
    EditorState& state = *f.state;
    ViewState& view = state.view;

    // Shows `team` from player `top`, as a change of team would leave it.
    void show(int team, int top, int selected) {
        view =
            ViewState{team, keyBaseOf(team), skaterBaseOf(team), goalieBaseOf(team), top, selected};
        drawTable(screenOf(state), view.keyBase + top);
        highlightSelected(screenOf(state));
    }

    int yellowRow() const {
        int found = 0;
        for (int row = 3; row <= 23; ++row) {
            if (f.attr(6, row) == 0x0E) {
                EXPECT_EQ(found, 0) << "a second yellow name on row " << row;
                found = row;
            }
        }
        return found;
    }

    std::string nameOf(int player) const {
        const KeyRecord& key = state.db.key(view.keyBase + player);
        return reinterpret_cast<const char*>(&key.bytes[kFirstNameByte]);
    }
    std::string nameOnRow(int row) const {
        const std::string shown = f.text(row, 6, 28);
        return shown.substr(0, shown.find(' '));
    }

    // A press that the loop sees held at one poll at least.
    void holdBriefly(int column, int row) {
        f.backend.press(column, row).advance(1).release(column, row);
    }
};

TEST_F(MainLoopTest, UpFromTheSecondLineKeepsTheHighlightOnTheBottomRow) {
    show(1, 2, 22);
    f.backend.extended(kUp);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(view.top, 1);
    EXPECT_EQ(view.selected, 21);
    EXPECT_EQ(yellowRow(), 23);
    EXPECT_EQ(nameOnRow(23), nameOf(21));
    EXPECT_EQ(nameOnRow(3), nameOf(1));
}

TEST_F(MainLoopTest, DownWithTheTopPlayerSelectedMovesTheHighlightToTheNewTop) {
    for (int column = 74; column <= 80; ++column) {
        for (int row = 3; row <= 23; ++row) {
            if (column != kArrows || (row != 9 && row != 10 && row != 12 && row != 13)) {
                state.console.video.charAt(column, row) = static_cast<std::uint8_t>('a' + row);
            }
        }
    }
    // A full redraw would rewrite the header and the status row.
    state.console.video.charAt(1, 1) = '*';
    state.console.video.charAt(2, 25) = '*';
    const VideoBuffer before = state.console.video;

    f.backend.extended(kDown);
    EXPECT_FALSE(f.run());

    EXPECT_EQ(view.top, 2);
    EXPECT_EQ(view.selected, 2);
    EXPECT_EQ(yellowRow(), 3);
    EXPECT_EQ(nameOnRow(3), nameOf(2));
    EXPECT_EQ(nameOnRow(23), nameOf(22));
    for (int row = 1; row <= 25; ++row) {
        for (int column = 74; column <= 80; ++column) {
            EXPECT_EQ(f.video().charAt(column, row), before.charAt(column, row))
                << "column " << column << " row " << row;
        }
    }
    EXPECT_EQ(f.video().charAt(1, 1), '*');
    EXPECT_EQ(f.video().charAt(2, 25), '*');
    ASSERT_EQ(f.backend.scrollsSeen().size(), 1u);
    const ScrollHint hint = f.backend.scrollsSeen().front();
    EXPECT_EQ(hint.x1, 1);
    EXPECT_EQ(hint.y1, 3);
    EXPECT_EQ(hint.x2, 73);
    EXPECT_EQ(hint.y2, 23);
    EXPECT_EQ(hint.lines, 1);
}

TEST_F(MainLoopTest, CommandsAtTheirBoundsDoNothingAndRedrawNothing) {
    const struct {
        const char* what;
        int team;
        int top;
        std::uint8_t key;  // 0: the arrow of `arrowRow` is held instead
        int arrowRow;
        int button;
    } cases[] = {
        {"Up at the top", 1, 1, kUp, 0, 0},
        {"Down at the last line", 1, 4, kDown, 0, 0},
        {"PgUp on team 1", 1, 1, kPgUp, 0, 0},
        {"PgDn on team 26", 26, 1, kPgDn, 0, 0},
        {"up arrow at the top", 1, 1, 0, kArrowUpRow, 0},
        {"down arrow at the last line", 20, 2, 0, kArrowDownRow, 0},
        {"up triangle on team 1", 1, 1, 0, kTriangleUpRow, 0},
        {"down triangle on team 26", 26, 1, 0, kTriangleDownRow, 0},
        {"right button on the down arrow", 1, 1, 0, kArrowDownRow, 1},
    };
    for (const auto& c : cases) {
        show(c.team, c.top, c.top);
        test::paintPattern(state.console.video);
        const VideoBuffer before = state.console.video;
        const std::size_t scrollsBefore = f.backend.scrollsSeen().size();
        const ViewState viewBefore = view;

        if (c.key != 0) {
            f.backend.extended(c.key);
        } else {
            f.backend.press(kArrows, c.arrowRow, c.button).advance(600);
        }
        EXPECT_FALSE(f.run()) << c.what;
        f.backend.release(kArrows, c.arrowRow, c.button);
        EXPECT_FALSE(f.run()) << c.what;

        EXPECT_EQ(view.team, viewBefore.team) << c.what;
        EXPECT_EQ(view.top, viewBefore.top) << c.what;
        EXPECT_EQ(view.selected, viewBefore.selected) << c.what;
        EXPECT_EQ(state.console.video.bytes, before.bytes) << c.what;
        EXPECT_EQ(f.backend.shown().bytes, before.bytes) << c.what;
        EXPECT_EQ(f.backend.scrollsSeen().size(), scrollsBefore) << c.what;
    }
}

TEST_F(MainLoopTest, TeamChangesKeepTheBasesAtTheSumsOfTheTeamsBefore) {
    int keyBase = 0, skaterBase = 0, goalieBase = 0;
    for (int t = 1; t < kTeamCount; ++t) {
        keyBase += skaterCount(t) + goalieCount(t);
        skaterBase += skaterCount(t);
        goalieBase += goalieCount(t);
        f.backend.extended(kPgDn);
        f.run();
        ASSERT_EQ(view.team, t + 1);
        EXPECT_EQ(view.keyBase, keyBase) << "team " << t + 1;
        EXPECT_EQ(view.skaterBase, skaterBase) << "team " << t + 1;
        EXPECT_EQ(view.goalieBase, goalieBase) << "team " << t + 1;
        EXPECT_EQ(view.top, 1);
        EXPECT_EQ(view.selected, 1);
        EXPECT_EQ(nameOnRow(3), nameOf(1));
        EXPECT_EQ(yellowRow(), 3);
    }
    for (int t = kTeamCount; t > 1; --t) {
        keyBase -= skaterCount(t - 1) + goalieCount(t - 1);
        skaterBase -= skaterCount(t - 1);
        goalieBase -= goalieCount(t - 1);
        f.backend.extended(kPgUp);
        f.run();
        ASSERT_EQ(view.team, t - 1);
        EXPECT_EQ(view.keyBase, keyBase) << "team " << t - 1;
        EXPECT_EQ(view.skaterBase, skaterBase) << "team " << t - 1;
        EXPECT_EQ(view.goalieBase, goalieBase) << "team " << t - 1;
        EXPECT_EQ(nameOnRow(3), nameOf(1));
    }
    EXPECT_EQ(keyBase, 0);
}

TEST_F(MainLoopTest, PageDownRedrawsTheTableWithTheNewTeamsTitleAndGoalies) {
    show(1, 4, 24);  // row 23 shows team 1's second goalie
    f.backend.extended(kPgDn);
    f.run();
    EXPECT_EQ(f.text(1, 11, 19), "(Buffalo)");
    EXPECT_EQ(yellowRow(), 3);
    // Team 2 at the top shows skaters only: a skater's FO rating on row 23.
    EXPECT_NE(f.text(23, 72, 73), "  ");
}

TEST_F(MainLoopTest, ClickOnANameSelectsThatPlayer) {
    const struct {
        int column;
        bool selects;
    } cases[] = {{5, false}, {6, true}, {17, true}, {28, true}, {29, false}};
    for (const auto& c : cases) {
        show(1, 2, 2);
        f.backend.click(c.column, 10);
        f.run();
        EXPECT_EQ(view.selected, c.selects ? 9 : 2) << "column " << c.column;
        EXPECT_EQ(yellowRow(), c.selects ? 10 : 3) << "column " << c.column;
        EXPECT_EQ(nameOnRow(3), nameOf(2));
    }
}

TEST_F(MainLoopTest, AdvanceKeyStepsThroughTheModesAndBack) {
    const struct {
        std::uint8_t key;
        bool extended;
        AdvanceMode mode;
        char indicator;
        std::uint8_t attr;
    } presses[] = {
        {kF3, true, AdvanceMode::horizontal, 'H', 0x07},
        {'=', false, AdvanceMode::vertical, 'V', 0x07},
        {kF3, true, AdvanceMode::none, ' ', 0x17},
    };
    for (const auto& p : presses) {
        if (p.extended) {
            f.backend.extended(p.key);
        } else {
            f.backend.key(p.key);
        }
        EXPECT_FALSE(f.run());
        EXPECT_EQ(state.flags.advanceMode, p.mode);
        EXPECT_EQ(f.video().charAt(70, 25), p.indicator) << "mode " << static_cast<int>(p.mode);
        EXPECT_EQ(f.attr(70, 25), p.attr) << "mode " << static_cast<int>(p.mode);
        EXPECT_EQ(f.backend.shown().charAt(70, 25), p.indicator)
            << "mode " << static_cast<int>(p.mode);
    }
}

TEST_F(MainLoopTest, KeyAndClickOfOnePassBothActInPassOrder) {
    // The click selects the bottom player first; Down then scrolls with him
    // still on screen, one row higher.
    f.backend.click(10, 23).extended(kDown);
    f.run();
    EXPECT_EQ(view.top, 2);
    EXPECT_EQ(view.selected, 21);
    EXPECT_EQ(yellowRow(), 22);
}

TEST_F(MainLoopTest, SwapKeyMarksThePlayerThatAClickOfTheSamePassSelected) {
    // "<" has the code of F2.
    f.backend.click(10, 12).key('<');
    f.run();
    EXPECT_EQ(view.selected, 10);
    ASSERT_TRUE(swapPending(state.swap));
    EXPECT_EQ(state.swap.keyIndex, view.keyBase + 10);
    EXPECT_EQ(f.video().charAt(72, 25), 'P');
}

TEST_F(MainLoopTest, EscapeCancelsAPendingSwapAndBlanksItsIndicator) {
    state.swap.keyCopy = state.db.key(3);
    state.swap.keyIndex = 3;
    drawHeaderAndStatus(screenOf(state));
    ASSERT_EQ(f.video().charAt(72, 25), 'P');
    f.backend.key(27);
    f.run();
    EXPECT_FALSE(swapPending(state.swap));
    EXPECT_EQ(state.swap.keyIndex, 3);
    EXPECT_EQ(f.video().charAt(72, 25), ' ');
    EXPECT_EQ(f.attr(72, 25), 0x17);
    EXPECT_EQ(state.console.attribute, 0x07);
}

TEST_F(MainLoopTest, WriteErrorStaysUntilTheNextKey) {
    gotoCell(state.console, 1, 25);
    writeText(state.console, "Write error!");
    state.flags.statusMessageShown = true;

    f.backend.click(10, 8);
    f.run();
    EXPECT_EQ(f.text(25, 1, 12), "Write error!");
    EXPECT_TRUE(state.flags.statusMessageShown);

    f.backend.key(1);  // no command
    f.run();
    EXPECT_EQ(f.text(25, 1, 73), std::string(kStatusText));
    EXPECT_FALSE(state.flags.statusMessageShown);
}

// The repeat's clock moves on in timer ticks of 10000 / 182 ms: the virtual
// clock starts at 1000 ms, in tick 18; tick 28, the first more than 500 ms on,
// begins at 1539 ms, tick 29 at 1594 ms, tick 30 at 1649 ms, tick 31 at 1704 ms.
TEST_F(MainLoopTest, HeldDownArrowStepsOncePausesThenRepeatsOnEveryTick) {
    show(22, 1, 1);  // 26 players: the last top is 6
    f.backend.press(kArrows, kArrowDownRow).advance(530);
    f.run();
    EXPECT_EQ(view.top, 2) << "one step at once, then nothing for more than 500 ms";

    f.backend.advance(10);
    f.run();
    EXPECT_EQ(view.top, 3) << "the first repeat on the first tick more than 500 ms on";

    f.backend.advance(50);
    f.run();
    EXPECT_EQ(view.top, 3) << "no step while the tick stands still";
    f.backend.advance(10);
    f.run();
    EXPECT_EQ(view.top, 4);

    f.backend.advance(110);
    f.run();
    EXPECT_EQ(view.top, 6);
    const std::size_t scrolls = f.backend.scrollsSeen().size();
    f.backend.advance(100);
    f.run();
    EXPECT_EQ(view.top, 6) << "stops at the last position";
    EXPECT_EQ(f.backend.scrollsSeen().size(), scrolls);

    f.backend.release(kArrows, kArrowDownRow).extended(kUp).advance(1000);
    f.run();
    EXPECT_EQ(view.top, 5) << "no repeat after the release";
    EXPECT_FALSE(state.repeat.armed);
    EXPECT_EQ(state.repeat.delayMs, 500);
}

TEST_F(MainLoopTest, ShortClickOnAnArrowStepsOnceAndAnUnseenOneNotAtAll) {
    holdBriefly(kArrows, kArrowDownRow);
    f.backend.advance(1000);
    f.run();
    EXPECT_EQ(view.top, 2);

    // Press and release both before the next poll: the button is never seen down.
    f.backend.click(kArrows, kArrowDownRow).advance(1000);
    f.run();
    EXPECT_EQ(view.top, 2);
}

TEST_F(MainLoopTest, RepeatTimerCarriesOverBetweenArrowsAndPausesOutsideTheirColumn) {
    show(22, 1, 1);
    // Dragged from the down arrow to the up arrow: no fresh first step there,
    // the running timer's first repeat comes with tick 28, at 1539 ms.
    f.backend.press(kArrows, kArrowDownRow).advance(300).move(kArrows, kArrowUpRow).advance(230);
    f.run();
    EXPECT_EQ(view.top, 2);
    f.backend.advance(10);
    f.run();
    EXPECT_EQ(view.top, 1);

    // Dragged out of the column: no steps, and back in it the repeat goes on
    // at its running pace instead of starting over: a step at once, and one
    // more with tick 34 at 1869 ms.
    show(22, 1, 1);
    f.backend.move(kArrows - 1, kArrowDownRow).advance(300);
    f.run();
    EXPECT_EQ(view.top, 1);
    f.backend.move(kArrows, kArrowDownRow).advance(60);
    f.run();
    EXPECT_EQ(view.top, 3);
}

// About 18 steps a second after the first delay, as on the PC's timer, so
// that a user can stop on a team.
TEST_F(MainLoopTest, DownTriangleHeldForOneSecondEndsNearTheTenthTeam) {
    f.backend.press(kArrows, kTriangleDownRow).advance(1000);
    f.run();
    EXPECT_GE(view.team, 8);
    EXPECT_LE(view.team, 12);
    EXPECT_EQ(view.keyBase, keyBaseOf(view.team));
}

TEST_F(MainLoopTest, HeldDownTriangleStopsAtTheLastTeam) {
    f.backend.press(kArrows, kTriangleDownRow).advance(2000);
    f.run();
    EXPECT_EQ(view.team, kTeamCount);
    EXPECT_EQ(view.keyBase, kTeamPlayers - playerCount(kTeamCount));
    EXPECT_EQ(view.skaterBase, kTeamSkaters - skaterCount(kTeamCount));
    EXPECT_EQ(view.goalieBase, kTeamGoalies - goalieCount(kTeamCount));
    EXPECT_EQ(f.text(1, 11, 19), "(Florida)");
}

TEST_F(MainLoopTest, IdleLoopWaitsInsteadOfSpinning) {
    f.backend.advance(60000);
    f.run();
    EXPECT_LE(f.backend.waits(), 2);

    // Held in the arrow column the loop comes round every 10 ms.
    const int waits = f.backend.waits();
    f.backend.press(kArrows, 11).advance(100);
    f.run();
    EXPECT_GE(f.backend.waits() - waits, 10);
}

// A press that arrives after the pass has polled the mouse is acted on in
// the next pass, not after the next input that happens to wake the loop.
TEST_F(MainLoopTest, APressThatArrivesInThePassIsActedOnBeforeTheLoopSleeps) {
    f.backend.gap().press(10, 5);
    f.run();
    EXPECT_EQ(view.selected, 3);
}

TEST_F(MainLoopTest, TypedLetterStartsANameEditInsteadOfEndingTheProgram) {
    // "D" has the code of F10's scan code.
    f.backend.keys("Doe").key(13);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(nameOf(1), "Doe");
    EXPECT_EQ(nameOnRow(3), "Doe");
    EXPECT_EQ(yellowRow(), 3);
}

// Outside a field a paste is dropped whole, with one bell: its characters
// are never commands, however many pastes come and whatever keys follow.
TEST_F(MainLoopTest, APasteOutsideAFieldIsDroppedWithOneBell) {
    const VideoBuffer before = state.console.video;
    f.backend.paste(";<=>Ab1\x1b").advance(10).paste("07;12");
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.backend.bells(), 2);
    EXPECT_EQ(state.console.video.bytes, before.bytes);
    EXPECT_FALSE(state.flags.modified);
    EXPECT_EQ(state.flags.advanceMode, AdvanceMode::none);
    EXPECT_TRUE(state.console.keys.empty());

    f.backend.extended(kF3);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(state.flags.advanceMode, AdvanceMode::horizontal) << "a key after them acts";
}

// A paste into the name that a typed letter opened types its letters and
// space, and its Enter does not end the edit: the typed one does.
TEST_F(MainLoopTest, APasteIntoANameEditTypesItsLettersOnly) {
    f.backend.key('Z').paste("oe;<=>\r12 Quill\r").advance(10);
    EXPECT_FALSE(f.run());
    EXPECT_NE(nameOf(1), "Zoe");
    f.backend.key(13);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(nameOnRow(3), "Zoe");
    EXPECT_EQ(f.text(3, 6, 14), "Zoe Quill");
    EXPECT_EQ(f.backend.bells(), 0);
}

// A release that never comes (an X10 report too far right for its byte)
// leaves no arrow running: a key lets go of the button, and so does a time
// without any mouse event longer than a held arrow needs.
TEST_F(MainLoopTest, AHeldArrowWhoseReleaseIsLostStopsRepeating) {
    f.backend.press(kArrows, kTriangleDownRow).advance(300).extended(kPgUp).advance(1000);
    f.run();
    EXPECT_EQ(view.team, 1) << "PgUp let go of the button";

    f.backend.press(kArrows, kTriangleDownRow).advance(100).move(kArrows - 1, kTriangleDownRow);
    f.backend.advance(kHeldButtonLimitMs + 10).move(kArrows, kTriangleDownRow).advance(1000);
    f.run();
    EXPECT_EQ(view.team, 2) << "back on the arrow after the limit, nothing held";
    EXPECT_FALSE(state.repeat.armed);
}

TEST_F(MainLoopTest, ExitKeyWithoutChangesEndsTheLoop) {
    f.backend.extended(kF10);
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(f.backend.scriptEmpty());
}

TEST_F(MainLoopTest, KeysWithoutACommandAreReadAndDropped) {
    test::paintPattern(state.console.video);
    const VideoBuffer before = state.console.video;
    f.backend.key(1).key('1').key('@').extended(kF1 + 30).extended(kF10 - 1);
    EXPECT_FALSE(f.run());
    EXPECT_TRUE(state.console.keys.empty());
    EXPECT_EQ(state.console.video.bytes, before.bytes);
    EXPECT_EQ(view.top, 1);
    EXPECT_EQ(state.flags.advanceMode, AdvanceMode::none);
}

}  // namespace
}  // namespace rink
