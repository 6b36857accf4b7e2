// The compact screen of a display of exactly 24 rows: the full screen's rows
// with the 21st table row left out, every rule that names the table's last
// row naming the 20th, and a resize between 24 and 25 rows in the middle of
// a session that keeps the team and the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/teams.h"
#include "screen/frame.h"
#include "screen/layout.h"
#include "support/editor_fixture.h"
#include "support/fresh_draw.h"
#include "support/key_script.h"

namespace rink {
namespace {

constexpr DisplaySize kCompact{80, 24};
constexpr DisplaySize kFull{80, 25};
constexpr int kLastRow = 22;  // the compact table's last row
constexpr int kGoalieHeader = 23;
constexpr int kStatus = 24;
constexpr std::uint8_t kYellowOnBlack = 0x0E;

std::string times(int n, const std::string& step) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += step;
    }
    return s;
}

// The rows on which a name stands in yellow.
std::vector<int> yellowRows(const VideoBuffer& video) {
    std::vector<int> rows;
    for (int row = 1; row <= kScreenRows; ++row) {
        if (video.attrAt(kNameColumn, row) == kYellowOnBlack) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The first cell of rows first..last, columns c1..c2, where `a` (from row
// first) and `b` (from row first + shift) differ; empty when none does.
std::string firstDifference(const VideoBuffer& a, const VideoBuffer& b, int first, int last,
                            int shift = 0, int c1 = 1, int c2 = kScreenColumns) {
    for (int row = first; row <= last; ++row) {
        for (int column = c1; column <= c2; ++column) {
            if (a.charAt(column, row) != b.charAt(column, row + shift) ||
                a.attrAt(column, row) != b.attrAt(column, row + shift)) {
                return "column " + std::to_string(column) + " row " + std::to_string(row);
            }
        }
    }
    return {};
}

std::string nameOf(const EditorState& state, int player) {
    const KeyRecord& key = state.db.key(state.view.keyBase + player);
    return reinterpret_cast<const char*>(&key.bytes[kFirstNameByte]);
}

std::string nameOnRow(const test::EditorFixture& f, int row) {
    const std::string shown = f.text(row, kNameColumn, kNameEndColumn);
    return shown.substr(0, shown.find(' '));
}

// The compact screen is the full one without row 23: rows 1..22 as they are,
// the goalie header and the status row one row higher, and nothing below.
TEST(CompactScreen, IsTheFullScreenWithTheLastTableRowLeftOut) {
    test::EditorFixture full;
    test::EditorFixture compact(1, kCompact);
    full.run();
    compact.run();
    EXPECT_EQ(full.video().rows, kScreenRows);
    ASSERT_EQ(compact.video().rows, kCompactScreenRows);
    EXPECT_EQ(firstDifference(compact.video(), full.video(), 1, kLastRow), "");
    EXPECT_EQ(firstDifference(compact.video(), full.video(), kGoalieHeader, kStatus, 1), "");
    EXPECT_EQ(compact.text(kGoalieHeader, 1, kLastGridColumn), kGoalieHeaderText);
    EXPECT_EQ(compact.text(kStatus, 1, kLastGridColumn), kStatusText);
    EXPECT_EQ(nameOnRow(compact, kLastRow), nameOf(*compact.state, 20));
    // Nothing wrote the row below it.
    EXPECT_EQ(firstDifference(compact.video(), VideoBuffer{}, kScreenRows, kScreenRows), "");
    // What the display shows is the video buffer, with the cursor parked on its last row.
    EXPECT_EQ(compact.backend.shown().rows, kCompactScreenRows);
    EXPECT_EQ(firstDifference(compact.backend.shown(), compact.video(), 1, kStatus), "");
    EXPECT_EQ(compact.backend.shownCursor().column, kHiddenCursorColumn);
    EXPECT_EQ(compact.backend.shownCursor().row, kStatus);
    EXPECT_TRUE(compact.backend.noticesSeen().empty());
}

// Each rule that names the table's last row names the 20th: the highest
// top, the bottom row kept when scrolling back, the keyboard cursor's scroll.
TEST(CompactScreen, ScrollsAndSelectsWithinTwentyRows) {
    const int players = playerCount(1);
    const int lastTop = players - 19;
    const struct {
        const char* what;
        std::string script;
        int top;
        int selected;
    } cases[] = {
        {"Down to the end and once more", times(players, "{DN}") + "|", lastTop, lastTop},
        {"the wheel to the end", times(players, "{WD}|"), lastTop, lastTop},
        {"the arrow held to the end", "", lastTop, lastTop},
        {"Up with the bottom row selected", "{DN}|{LP 10 22}|{UP}|", 1, 20},
        {"a click on the last row", "{LP 10 22}|", 1, 20},
        {"the cursor down to the last row", "{TAB}|" + times(19, "{DN}") + "|", 1, 20},
        {"the cursor down past the last row", "{TAB}|" + times(20, "{DN}") + "|", 2, 21},
        {"the cursor to the last player", "{TAB}|" + times(players, "{DN}") + "|", lastTop,
         players},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorFixture f(1, kCompact);
        if (c.script.empty()) {
            f.backend.press(kArrowColumn, kScrollForwardRow).advance(1500);
            f.backend.release(kArrowColumn, kScrollForwardRow).advance(10);
        }
        test::playScript(f.backend, c.script);
        f.run();
        const ViewState& view = f.state->view;
        EXPECT_EQ(view.top, c.top);
        EXPECT_EQ(view.selected, c.selected);
        EXPECT_EQ(yellowRows(f.video()), std::vector<int>{c.selected - c.top + kFirstTableRow});
        EXPECT_EQ(nameOnRow(f, kLastRow), nameOf(*f.state, c.top + 19));
        if (!f.state->cursor.on) {
            EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
        }
        EXPECT_EQ(f.text(kGoalieHeader, 1, kLastGridColumn), kGoalieHeaderText);
    }
}

// A vertical walk stops after the 20th row: the field does not go on below it.
TEST(CompactScreen, AVerticalWalkEndsOnTheLastTableRow) {
    const struct {
        const char* what;
        int column;
        bool rating;
    } cases[] = {
        {"jersey numbers", kNumberColumn, false},
        {"skater ratings", kFirstRatingClickColumn, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorFixture f(1, kCompact);
        ASSERT_GE(skaterCount(1), 20);
        test::playScript(f.backend, "{F3}{F3}|{LP " + std::to_string(c.column) + " 21}|4555|");
        const RosterDatabase before = f.state->db;
        f.run();
        EXPECT_TRUE(f.state->flags.modified);
        // Nothing waits in a field: the cursor is parked, as after any edit.
        EXPECT_EQ(f.backend.shownCursor().column, kHiddenCursorColumn);
        EXPECT_EQ(f.text(kGoalieHeader, 1, kLastGridColumn), kGoalieHeaderText);
        if (c.rating) {
            EXPECT_EQ(f.text(21, 33, 34), "45");
            EXPECT_EQ(f.text(kLastRow, 33, 34), "55");
            EXPECT_EQ(f.state->db.skater(21).bytes, before.skater(21).bytes);
        } else {
            EXPECT_EQ(f.state->db.key(19).bytes[kNumberByte], 45);
            EXPECT_EQ(f.state->db.key(20).bytes[kNumberByte], 55);
            EXPECT_EQ(f.state->db.key(21).bytes[kNumberByte], before.key(21).bytes[kNumberByte]);
        }
    }
}

// The pointer keeps to rows 3..22: a press on the goalie header or the
// status row does nothing at all.
TEST(CompactScreen, ClicksActOnTheLastTableRowAndNotBelowIt) {
    const struct {
        int column;
        int row;
        int selected;  // afterwards; 0 for nothing changed
    } cases[] = {
        {10, kLastRow, 20},     {10, kGoalieHeader, 0}, {10, kStatus, 0},
        {40, kGoalieHeader, 0}, {1, kStatus, 0},        {kArrowColumn, kStatus, 0},
        {30, kGoalieHeader, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        test::EditorFixture f(1, kCompact);
        f.run();
        const VideoBuffer before = f.video();
        f.backend.click(c.column, c.row).advance(10).keys("7").advance(10);
        f.run();
        if (c.selected != 0) {
            EXPECT_EQ(f.state->view.selected, c.selected);
            EXPECT_EQ(yellowRows(f.video()), std::vector<int>{kLastRow});
            continue;
        }
        EXPECT_EQ(f.state->view.selected, 1);
        EXPECT_FALSE(f.state->flags.modified);
        EXPECT_EQ(firstDifference(f.video(), before, 1, kStatus), "");
        EXPECT_EQ(f.backend.shownCursor().column, kHiddenCursorColumn);
    }
    // A move below the table leaves the pointer on its last row.
    test::EditorFixture f(1, kCompact);
    f.backend.move(10, kStatus).advance(10);
    f.run();
    EXPECT_EQ(f.console().mouse.row, kLastRow);
}

// Every pop-up stands where it stands on 25 rows, and gives the screen back whole.
TEST(CompactScreen, PopUpsOpenInTheirPlacesAndCloseCleanly) {
    const struct {
        const char* what;
        std::string open;
        std::string close;
        int x1, y1, x2, y2;  // the cells to compare with the full screen's
    } cases[] = {
        {"HELP", ">", "{X}", 10, 5, 58, 20},
        // Its shadow row lies on the status row here and on the goalie
        // header there: the box alone is the same.
        {"KEYS", "{F5}", "{X}", 2, 1, 78, 23},
        {"QUIT", "{LP 4 5}|{F10}", "c", 25, 10, 50, 13},
        {"FIND", "{CF}", "{X}", 26, 10, 53, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Open: the display shows the window as the script runs out.
        test::EditorFixture full;
        test::EditorFixture compact(1, kCompact);
        for (test::EditorFixture* f : {&full, &compact}) {
            test::playScript(f->backend, c.open + "|");
            f->run();
        }
        const VideoBuffer& shown = compact.backend.shown();
        EXPECT_EQ(firstDifference(shown, full.backend.shown(), c.y1, c.y2, 0, c.x1, c.x2), "");
        EXPECT_EQ(shown.charAt(c.x1, c.y1), 201);  // the box's top left corner
        // Closed: the screen as it was.
        test::EditorFixture closed(1, kCompact);
        test::playScript(closed.backend, c.open + "|" + c.close + "|");
        closed.run();
        EXPECT_EQ(test::differenceFromFreshDraw(*closed.state, closed.video()), "");
        EXPECT_EQ(closed.text(kGoalieHeader, 1, kLastGridColumn), kGoalieHeaderText);
    }
}

// A resize between 24 and 25 rows in the middle of a session: the team, the
// selection, the marks of the status row and the edits go on.
TEST(CompactScreen, AResizeBothWaysKeepsTheTeamAndTheSelection) {
    test::EditorFixture f;
    // Team 2, its 21st player selected on the full table's last row, a swap pending.
    test::playScript(f.backend, "{PD}|{LP 10 23}|{F2}|");
    f.backend.resize(kCompact.columns, kCompact.rows).advance(50);
    test::playScript(f.backend, "Zed{E}|");
    f.run();
    EditorState& state = *f.state;
    ASSERT_EQ(f.video().rows, kCompactScreenRows);
    EXPECT_EQ(state.view.team, 2);
    EXPECT_EQ(state.view.selected, 21);
    EXPECT_EQ(state.view.top, 2);  // as little as keeps him on the table
    EXPECT_EQ(yellowRows(f.video()), std::vector<int>{kLastRow});
    EXPECT_EQ(nameOf(state, 21), "Zed");
    EXPECT_EQ(f.video().charAt(kSwapIndicatorColumn, kStatus), 'P');
    EXPECT_EQ(f.video().charAt(kUnsavedIndicatorColumn, kStatus), '*');
    EXPECT_EQ(test::differenceFromFreshDraw(state, f.video()), "");
    EXPECT_EQ(firstDifference(f.backend.shown(), f.video(), 1, kStatus), "");
    EXPECT_TRUE(f.backend.noticeShown().empty());

    // Back to 25 rows: the same view, and the 21st row takes clicks again.
    f.backend.resize(kFull.columns, kFull.rows).advance(50);
    f.run();
    ASSERT_EQ(f.video().rows, kScreenRows);
    EXPECT_EQ(state.view.top, 2);
    EXPECT_EQ(state.view.selected, 21);
    EXPECT_EQ(test::differenceFromFreshDraw(state, f.video()), "");
    EXPECT_EQ(f.video().charAt(kSwapIndicatorColumn, kStatusRow), 'P');
    f.backend.click(10, kLastTableRow).advance(10);
    f.run();
    EXPECT_EQ(state.view.selected, 22);
    EXPECT_EQ(yellowRows(f.video()), std::vector<int>{kLastTableRow});
}

// The compact table's highest top is one more than the full one's: the full
// screen moves the top back and keeps the selection.
TEST(CompactScreen, TheHighestTopComesBackWithinTheFullTable) {
    const int players = playerCount(1);
    test::EditorFixture f(1, kCompact);
    test::playScript(f.backend, times(players, "{DN}") + "|{LP 10 22}|");
    f.backend.resize(kFull.columns, kFull.rows).advance(50);
    f.run();
    EXPECT_EQ(f.state->view.top, players - 20);
    EXPECT_EQ(f.state->view.selected, players);
    EXPECT_EQ(yellowRows(f.video()), std::vector<int>{kLastTableRow});
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
}

// A field open during a resize to 25 rows goes on with what was typed on
// the compact screen, and the layout follows once the edit has ended.
TEST(CompactScreen, AnOpenFieldGoesOnAcrossAResizeTo25Rows) {
    test::EditorFixture f(1, kCompact);
    test::playScript(f.backend, "Ab|");
    f.backend.resize(kFull.columns, kFull.rows).advance(50);
    test::playScript(f.backend, "c{E}|");
    f.run();
    EXPECT_EQ(nameOf(*f.state, 1), "Abc");
    EXPECT_EQ(f.video().rows, kScreenRows);
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
    EXPECT_TRUE(f.backend.noticesSeen().empty());
}

// A field or a window open during a resize to 24 rows keeps the full screen,
// which does not fit: the notice says so and that Esc closes what is open;
// Esc does that alone (the pending swap stays), and the compact screen follows.
TEST(CompactScreen, EscClosesWhatKeepsTheFullScreenOn24Rows) {
    const struct {
        const char* what;
        std::string open;
        std::string lastLine;  // of the notice
    } cases[] = {
        {"a name field", "Ab|", "Esc closes it, or press F10 to leave."},
        {"a rating walk", "{F3}|{LP 33 5}|4|", "Esc closes it, or press F10 to leave."},
        {"HELP", ">|", "Esc closes it, or press F10 to leave."},
        {"KEYS", "{F5}|", "Esc closes it, or press F10 to leave."},
        {"QUIT", "{LP 4 5}|{F10}|", "Save changes? (Y/N/C)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorFixture f;
        test::playScript(f.backend, "{F2}|" + c.open);
        f.backend.resize(kCompact.columns, kCompact.rows).advance(50);
        test::playScript(f.backend, "{X}|");
        f.run();
        ASSERT_FALSE(f.backend.noticesSeen().empty());
        EXPECT_EQ(f.backend.noticesSeen()[0].back(), c.lastLine);
        EXPECT_TRUE(f.backend.noticeShown().empty());
        EXPECT_EQ(f.video().rows, kCompactScreenRows);
        EXPECT_NE(nameOf(*f.state, 1), "Ab");
        EXPECT_EQ(f.video().charAt(kSwapIndicatorColumn, kStatus), 'P');
        EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
    }
}

}  // namespace
}  // namespace rink
