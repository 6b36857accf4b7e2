// The keyboard's cell cursor: every change a click makes, made by keys
// through the same edits, with the same bytes and the same screen.
#include "app/cell_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/teams.h"
#include "support/database_diff.h"
#include "support/editor_fixture.h"
#include "support/fresh_draw.h"
#include "support/key_script.h"

namespace rink {
namespace {

std::string times(int n, const std::string& step) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += step;
    }
    return s;
}

// The cells that carry the cursor's attribute, as "column,row" texts.
std::vector<std::string> cursorCells(const test::EditorFixture& f) {
    std::vector<std::string> cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (f.attr(column, row) == kCellCursorAttr) {
                cells.push_back(std::to_string(column) + "," + std::to_string(row));
            }
        }
    }
    return cells;
}

// The cells where two screens differ, as "column,row" texts.
std::vector<std::string> differentCells(const VideoBuffer& a, const VideoBuffer& b) {
    std::vector<std::string> cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (a.charAt(column, row) != b.charAt(column, row) ||
                a.attrAt(column, row) != b.attrAt(column, row)) {
                cells.push_back(std::to_string(column) + "," + std::to_string(row));
            }
        }
    }
    return cells;
}

// The last rows of team 1 hold its goalies once the table is scrolled to its end.
const int kScrollsToEnd = playerCount(1) - kTableRows;

TEST(CellCursor, EveryChangeByKeysEqualsTheSameChangeByClicks) {
    const std::string toEnd = times(kScrollsToEnd, "{DN}") + "|";
    const std::string toGoalie = toEnd + "{TAB}" + times(kTableRows - 1, "{DN}") + "|";
    const struct {
        const char* what;
        std::string mouse;
        std::string keys;
    } cases[] = {
        {"number", "{LP 1 3}|42|", "{TAB}|42|{X}|"},
        {"position forward", "{LP 4 3}|", "{TAB}{R}| |{X}|"},
        {"position back", "{RP 4 3}|", "{TAB}{R}|{B}|{X}|"},
        {"hand", "{LP 10 4}|{LP 30 4}|", "{TAB}{DN}{R}{R}{R}| |{X}|"},
        {"skater rating", "{LP 10 5}|{LP 33 5}|60|", "{TAB}{DN}{DN}{R}{R}{R}{R}|60|{X}|"},
        {"last skater rating", "{LP 10 3}|{LP 72 3}|35|", "{STAB}|35|{X}|"},
        {"goalie rating", toEnd + "{LP 10 23}|{LP 60 23}|45|", toGoalie + "{END}|45|{X}|"},
        {"goalie hand", toEnd + "{LP 10 23}|{LP 31 23}|", toGoalie + "{HOME}{R}{R}{R}| |{X}|"},
        {"name", "{LP 10 6}|Abc Def{E}|", "{TAB}{DN}{DN}{DN}{R}{R}|Abc Def{E}|{X}|"},
        {"walk right", "{F3}|{LP 33 3}|455565{X}|", "{F3}|{TAB}{R}{R}{R}{R}|455565{X}|{X}|"},
        {"walk down", "{F3}{F3}|{LP 10 5}|{LP 36 3}|4555{X}|",
         "{F3}{F3}|{TAB}{R}{R}{R}{R}{R}|4555{X}|{X}|"},
        {"numbers down", "{F3}{F3}|{LP 10 5}|{LP 1 3}|1234{X}|", "{F3}{F3}|{TAB}|1234{X}|{X}|"},
        {"swap in a team", "{LP 10 3}|{F2}|{LP 10 5}|{F2}|", "{TAB}|{F2}|{DN}{DN}|{F2}|{X}|"},
        {"swap across teams", "{LP 10 3}|{F2}|{PD}|{LP 10 5}|{F2}|",
         "{TAB}|{F2}|{PD}|{DN}{DN}|{F2}|{X}|"},
        {"undo and redo", "{LP 4 3}|{LP 10 4}|{CZ}|{CY}|", "{TAB}{R}| |{DN}|{CZ}|{CY}|{X}|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorFixture byMouse;
        test::playScript(byMouse.backend, c.mouse);
        byMouse.run();
        test::EditorFixture byKeys;
        test::playScript(byKeys.backend, c.keys);
        byKeys.run();
        EXPECT_TRUE(byKeys.state->flags.modified);
        EXPECT_FALSE(byKeys.state->cursor.on);
        EXPECT_EQ(test::changedBytes(byMouse.state->db, byKeys.state->db),
                  std::vector<std::string>{});
        EXPECT_EQ(differentCells(byKeys.video(), byMouse.video()), std::vector<std::string>{});
        EXPECT_EQ(test::differenceFromFreshDraw(*byKeys.state, byKeys.video()), "");
    }
}

// One cell, and only it, carries the cursor's attribute, on the selected
// player's row; it keeps to the cells of the row's kind.
TEST(CellCursor, OneCellShowsTheCursorAndItKeepsToItsRowsKind) {
    test::EditorFixture f;
    test::playScript(f.backend, "{TAB}|");
    f.run();
    EXPECT_EQ(cursorCells(f), (std::vector<std::string>{"1,3", "2,3"}));
    test::playScript(f.backend, "{R}{R}|");
    f.run();
    EXPECT_EQ(cursorCells(f).size(), 23u) << "the name's 23 cells";
    test::playScript(f.backend, "{END}|");
    f.run();
    EXPECT_EQ(cursorCells(f), (std::vector<std::string>{"72,3", "73,3"}));

    // Down into the goalies: their last cell, DA, not a blank skater column.
    test::playScript(f.backend, times(playerCount(1) - 1, "{DN}") + "|");
    f.run();
    EXPECT_EQ(f.state->view.selected, playerCount(1));
    EXPECT_EQ(f.state->view.top, kScrollsToEnd + 1) << "the table scrolled with the cursor";
    EXPECT_EQ(cursorCells(f), (std::vector<std::string>{"60,23", "61,23"}));
    EXPECT_EQ(f.state->cursor.cell, kGoalieColumnCount + 2);

    // A team change keeps the column as far as the new row has it.
    test::playScript(f.backend, "{PD}|");
    f.run();
    EXPECT_EQ(f.state->view.team, 2);
    EXPECT_EQ(cursorCells(f), (std::vector<std::string>{"60,3", "61,3"}));

    // A click leaves it, and the screen is as the mouse alone would have it.
    test::playScript(f.backend, "{LP 10 5}|");
    f.run();
    EXPECT_FALSE(f.state->cursor.on);
    EXPECT_EQ(cursorCells(f), std::vector<std::string>{});
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
}

// With the cursor off Up and Down scroll as they always have; Esc with a
// swap pending cancels the swap and keeps the cursor.
TEST(CellCursor, UpAndDownScrollWithoutItAndEscCancelsASwapFirst) {
    test::EditorFixture f;
    test::playScript(f.backend, "{DN}{DN}|");
    f.run();
    EXPECT_EQ(f.state->view.top, 3);
    EXPECT_EQ(f.state->view.selected, 3);
    test::playScript(f.backend, "{TAB}{DN}{DN}|");
    f.run();
    EXPECT_EQ(f.state->view.top, 3);
    EXPECT_EQ(f.state->view.selected, 5);
    test::playScript(f.backend, "{F2}|{X}|");
    f.run();
    EXPECT_TRUE(f.state->cursor.on);
    test::playScript(f.backend, "{X}|{DN}|");
    f.run();
    EXPECT_FALSE(f.state->cursor.on);
    EXPECT_EQ(f.state->view.top, 4);
}

// + and - step a rating by one step of the scale and stop at its ends.
TEST(CellCursor, PlusAndMinusStepARatingWithinTheScale) {
    test::EditorFixture f;
    SkaterRecord& record = f.state->db.skater(1);
    record.bytes[kSkaterColumns[2].byte] = 14;  // 95
    test::playScript(f.backend, "{TAB}{R}{R}{R}{R}|+|");
    f.run();
    EXPECT_EQ(record.bytes[kSkaterColumns[2].byte], 15);
    EXPECT_EQ(f.text(3, 33, 34), "00");
    test::playScript(f.backend, "+|");
    f.run();
    EXPECT_EQ(record.bytes[kSkaterColumns[2].byte], 15) << "100 is the top";
    record.bytes[kSkaterColumns[2].byte] = 1;
    test::playScript(f.backend, "-|-|");
    f.run();
    EXPECT_EQ(record.bytes[kSkaterColumns[2].byte], 0) << "25 is the bottom";
    test::playScript(f.backend, "{CZ}|");
    f.run();
    EXPECT_EQ(record.bytes[kSkaterColumns[2].byte], 1);
}

// The cursor stays on its cell through a window, a size notice and back,
// and a find, which takes it to the player found, in the same column.
TEST(CellCursor, ItSurvivesAWindowTheSizeNoticeAndAFind) {
    test::EditorFixture f;
    test::playScript(f.backend, "{TAB}{DN}{R}{R}{R}{R}|");
    f.run();
    const std::vector<std::string> at = {"33,4", "34,4"};
    ASSERT_EQ(cursorCells(f), at);
    test::playScript(f.backend, ">| |");
    f.run();
    EXPECT_EQ(cursorCells(f), at) << "after the HELP window";
    f.backend.resize(70, 20);
    test::playScript(f.backend, "|");
    f.run();
    f.backend.resize(80, 25);
    test::playScript(f.backend, "|");
    f.run();
    EXPECT_EQ(cursorCells(f), at) << "after the size notice";
    EXPECT_EQ(cursorCells(f).size(), 2u);

    const KeyRecord& wanted = f.state->db.key(playerCount(1) + 4);  // team 2's fourth
    const std::string first(reinterpret_cast<const char*>(&wanted.bytes[kFirstNameByte]));
    test::playScript(f.backend, "{CF}|" + first + "{E}|");
    f.run();
    ASSERT_EQ(f.state->view.team, 2);
    EXPECT_TRUE(f.state->cursor.on);
    EXPECT_EQ(f.state->cursor.cell, 4);
    const int row = screenRowOf(f.state->view, f.state->view.selected);
    EXPECT_EQ(cursorCells(f),
              (std::vector<std::string>{"33," + std::to_string(row), "34," + std::to_string(row)}));
}

// A click that ends an edit the keyboard started takes the cursor off too.
TEST(CellCursor, AClickThatEndsAKeyboardEditTakesTheCursorOff) {
    for (const char* script : {"{TAB}|4|{LP 40 6}|", "{TAB}{R}{R}{R}{R}|4|{LP 40 6}|{X}|",
                               "{TAB}{R}{R}|{E}|{LP 10 6}|"}) {
        SCOPED_TRACE(script);
        test::EditorFixture f;
        test::playScript(f.backend, script);
        f.run();
        EXPECT_FALSE(f.state->cursor.on);
        EXPECT_EQ(cursorCells(f), std::vector<std::string>{});
        EXPECT_FALSE(f.state->flags.modified);
    }
}

// Undo and redo take the cursor to the player and cell that changed.
TEST(CellCursor, UndoTakesTheCursorToTheChangedCell) {
    test::EditorFixture f;
    test::playScript(f.backend, "{TAB}{DN}{DN}{R}{R}{R}{R}{R}|50|{UP}{HOME}|{PD}|{CZ}|");
    f.run();
    EXPECT_EQ(f.state->view.team, 1);
    EXPECT_EQ(f.state->view.selected, 3);
    EXPECT_EQ(f.state->cursor.cell, 5);
    EXPECT_EQ(cursorCells(f), (std::vector<std::string>{"36,5", "37,5"}));
}

}  // namespace
}  // namespace rink

namespace rink {
namespace {

std::string shownName(const test::EditorFixture& f, int row) {
    const std::string shown = f.text(row, kNameColumn, kNameEndColumn);
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

// Enter on the name opens it as it stands, the cursor at its end: one letter
// is mended and the rest kept; Home and End go to the text's ends.
TEST(CellCursor, EnterOnTheNameMendsItInPlace) {
    const struct {
        const char* keys;
        std::string (*want)(const std::string&);
    } cases[] = {
        {"{E}|{B}x{E}|", [](const std::string& n) { return n.substr(0, n.size() - 1) + "x"; }},
        {"{E}|{HOME}Q{END}{B}{E}|",
         [](const std::string& n) { return "Q" + n.substr(1, n.size() - 2); }},
        {"{E}|{X}|", [](const std::string& n) { return n; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::EditorFixture f;
        const std::string old = shownName(f, 4);
        ASSERT_NE(old.find(' '), std::string::npos);
        test::playScript(f.backend, std::string("{TAB}{DN}{R}{R}|") + c.keys);
        f.run();
        const std::string want = c.want(old);
        EXPECT_EQ(shownName(f, 4), want);
        const KeyRecord& key = f.state->db.key(2);
        std::string stored(reinterpret_cast<const char*>(&key.bytes[kFirstNameByte]));
        stored += ' ';
        stored += reinterpret_cast<const char*>(&key.bytes[kLastNameByte]);
        EXPECT_EQ(stored, want);
        EXPECT_EQ(f.state->flags.modified, want != old);
    }
}

// Home and End in a number field: a first digit typed again.
TEST(CellCursor, HomeInANumberFieldGoesBackToItsFirstDigit) {
    test::EditorFixture f;
    test::playScript(f.backend, "{LP 1 3}|4{HOME}56|");
    f.run();
    EXPECT_EQ(f.state->db.key(1).bytes[kNumberByte], 56);
}

}  // namespace
}  // namespace rink
