// The roster screen through a real terminal: the first screen of the demo
// database with its glyphs and colours, scrolls, a team change, a click on a
// name, and the terminal the user gets back after F10.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/editor_session.h"
#include "roster/teams.h"

namespace rink::e2e {
namespace {

constexpr int kBlueRow = 0x17;
constexpr int kTableColour = 0x07;
constexpr int kSelectedColour = 0x0E;
constexpr int kArrowColumn = 75;

// Compared with columns 1 to 73 as a whole, so text must fill 73 cells, trailing blanks included.
struct FixedRow {
    int row;
    const char* text;
};

constexpr FixedRow kFixedRows[] = {
    {2, "──┼─┼───────────────────────┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──"},
    {24, "──┴─┴───────────────────────┴GH┴GL┴GR┴SL┴SR┴PC┴SP┴AG┴WT┴OA┴DA┴──┴──┴──┴──"},
    {25, " [F1 - SAVE]  [F2 - SWAP]  [F3 - ADVANCE]  [F4 - HELP]  [F10 - EXIT]     "},
};

struct Arrow {
    int row;
    const char* glyph;
};

constexpr Arrow kArrows[] = {{9, "▲"}, {10, "▼"}, {12, "↑"}, {13, "↓"}};

std::string cells(const PtySession& s, int row, int from, int to) {
    std::string out;
    for (int column = from; column <= to; ++column) {
        // PtySession takes the column first, cells() the row first; both are ints, so a swap would
        // still compile.
        out += s.cell(column, row).text;
    }
    return out;
}

// Number, position and name cells of a table row, as the KEY.DB record gives them.
std::string identityCells(const std::vector<std::uint8_t>& key, int index) {
    // Indexes count from 1: index 1 starts at byte 0, index 2 at KeyRecord::size. Nothing checks
    // the range here.
    const auto* record = &key[static_cast<std::size_t>((index - 1) * KeyRecord::size)];
    // The line glyph takes three bytes in UTF-8, so even a number of 255 needs 3 + 3 + 1 = 7
    // bytes.
    char head[8];
    std::snprintf(head, sizeof head, "%2d│", record[kNumberByte]);
    std::string name = shownName(key, index);
    std::string out = std::string(head) + glyphsOf({record[kPositionByte]}) + "│" + name;
    constexpr std::size_t kNameCells = kNameEndColumn - kNameColumn + 1;
    for (std::size_t n = name.size(); n < kNameCells; ++n) {  // the demo names are plain ASCII
        out += ' ';
    }
    return out + "│";
}

// The table shows players top.. of the team whose first KEY record follows keyBase,
// with the selected player's name in yellow and every other table cell light grey.
void expectTable(const EditorSession& e, int keyBase, int top, int selected) {
    const PtySession& s = *e.session;
    for (int row = kFirstTableRow; row <= kLastTableRow; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // With top 2 the first table row expects player 2, the next one player 3.
        const int player = top + row - kFirstTableRow;
        EXPECT_EQ(cells(s, row, 1, 29), identityCells(e.key, keyBase + player));
        // Fourteen separators, at 32, 35 and so on to 71, part fifteen two-cell ratings, the first
        // in columns 30 and 31, the last in 72 and 73.
        for (int column = 32; column <= 71; column += 3) {
            EXPECT_EQ(s.cell(column, row).text, "│") << "column " << column;
        }
        for (int column = 1; column <= 73; ++column) {
            const bool name =
                player == selected && column >= kNameColumn && column <= kNameEndColumn;
            EXPECT_EQ(s.attributeAt(column, row), name ? kSelectedColour : kTableColour)
                << "column " << column;
        }
    }
}

void expectFrame(const PtySession& s, const char* teamName) {
    char header[128];
    std::snprintf(header, sizeof header, "(%s)", teamName);
    const std::string row1 = cells(s, 1, 1, 73);
    EXPECT_TRUE(row1.starts_with(" #│P│Name "));
    // The column titles before it fill ten cells, so the team starts at column 11: "(Buffalo)" has
    // nine characters and ends at 19. Counting bytes as cells holds only for ASCII names.
    EXPECT_EQ(cells(s, 1, 11, 10 + static_cast<int>(std::string(header).size())), header);
    EXPECT_TRUE(row1.ends_with("│SH│SP│AG│WT│PW│CH│HA│AC│PA│OA│DA│AR│EN│BI│FO")) << row1;
    for (const FixedRow& fixed : kFixedRows) {
        EXPECT_EQ(cells(s, fixed.row, 1, 73), fixed.text) << "row " << fixed.row;
    }
    for (const int row : {1, 24, 25}) {
        for (int column = 1; column <= 73; ++column) {
            EXPECT_EQ(s.attributeAt(column, row), kBlueRow)
                << "column " << column << " row " << row;
        }
    }
    for (const Arrow& arrow : kArrows) {
        EXPECT_EQ(s.cell(kArrowColumn, arrow.row).text, arrow.glyph);
        EXPECT_EQ(s.attributeAt(kArrowColumn, arrow.row), kBlueRow);
    }
}

class ScreenEndToEnd : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test sends keys to a screen
    // that never came.
    void SetUp() override { ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText(); }
    EditorSession e;
};

TEST_F(ScreenEndToEnd, FirstScreenShowsTeamOneWithItsGlyphsAndColours) {
    expectFrame(*e.session, kTeamTable[0].name.data());
    expectTable(e, 0, 1, 1);
    EXPECT_TRUE(e.session->altScreen());
    EXPECT_FALSE(e.session->cursor().visible);
}

TEST_F(ScreenEndToEnd, DownScrollsTheTableAndTheHighlightFollowsTheTopRow) {
    e.session->pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(e.session->waitUntil([&] {
        return cells(*e.session, kFirstTableRow, 1, 29) == identityCells(e.key, 2);
    })) << e.session->screenText();
    // The condition above looks at one row only; the rest may still be on its way.
    e.session->waitForQuiet();
    expectFrame(*e.session, kTeamTable[0].name.data());
    expectTable(e, 0, 2, 2);
}

TEST_F(ScreenEndToEnd, PgDnShowsTheNextTeam) {
    e.session->pressKey(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(e.session->waitForText(1, "(Buffalo)")) << e.session->screenText();
    e.session->waitForQuiet();
    expectFrame(*e.session, kTeamTable[1].name.data());
    // Player numbers start again at 1 within the team, and keyBaseOf(2) moves them on to its
    // records.
    expectTable(e, keyBaseOf(2), 1, 1);
}

TEST_F(ScreenEndToEnd, ClickOnANameMovesTheHighlight) {
    constexpr int kRow = 12;
    e.click(kNameColumn + 3, kRow);
    ASSERT_TRUE(e.session->waitUntil([&] {
        return e.session->attributeAt(kNameColumn, kRow) == kSelectedColour;
    })) << e.session->screenText();
    e.session->waitForQuiet();
    // The reverse of the sum in expectTable with top at 1: the click must move the highlight
    // without scrolling.
    expectTable(e, 0, 1, kRow - kFirstTableRow + 1);
}

TEST_F(ScreenEndToEnd, F10RestoresTheTerminalAndPrintsTheExitBanner) {
    e.session->pressKey(functionKey(10));
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    expectTerminalRestored(*e.session);
    const std::string shown = e.session->screenText();
    EXPECT_NE(shown.find("Rinkwright v2.00"), std::string::npos) << shown;
    EXPECT_NE(shown.find("No bubbles."), std::string::npos) << shown;
    // A line glyph left on the screen would mean that part of the table outlived the program.
    EXPECT_EQ(shown.find("│"), std::string::npos) << shown;
    EXPECT_TRUE(e.filesUnchanged());
}

}  // namespace
}  // namespace rink::e2e
