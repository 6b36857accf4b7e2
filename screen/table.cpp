#include "screen/table.h"

#include <cstddef>
#include <cstdio>

#include "console/mouse.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/frame.h"
#include "screen/layout.h"

namespace rink {

namespace {

// The hand column shows L or R instead of a rating.
constexpr int kHandColumn = 1;
constexpr int kHundred = 100;

// Writes the bytes of one name field from `first` up to its NUL or the end of
// the record, and never past the grid's last column.
void writeNameField(Console& console, const KeyRecord& key, std::size_t first) {
    for (std::size_t i = first; i < key.bytes.size() && key.bytes[i] != 0; ++i) {
        if (console.cursor.column > kLastGridColumn) {
            return;
        }
        writeGlyph(console, key.bytes[i]);
    }
}

}  // namespace

std::string ratingText(int k, int raw) {
    int value = ratingFromRaw(raw);
    if (value == kHundred) {
        value = 0;
    }
    if (k == kHandColumn && value == ratingFromRaw(static_cast<int>(Hand::left))) {
        return " L";
    }
    if (k == kHandColumn && value == ratingFromRaw(static_cast<int>(Hand::right))) {
        return " R";
    }
    if (value == 0) {
        return "00";
    }
    char text[12];
    std::snprintf(text, sizeof text, "%2d", value);
    return std::string(text, 2);
}

void writeJerseyNumber(Console& console, int number) {
    char text[12];
    std::snprintf(text, sizeof text, "%2d", number);
    writeText(console, text);
}

void drawPlayerName(Console& console, const KeyRecord& key) {
    if (key.byteCount == 0) {
        return;
    }
    writeNameField(console, key, kFirstNameByte);
    if (console.cursor.column <= kLastGridColumn) {
        writeChar(console, ' ');
    }
    writeNameField(console, key, kLastNameByte);
    // A shorter name wipes out a longer one drawn here before.
    while (console.cursor.column <= kNameEndColumn) {
        writeChar(console, ' ');
    }
}

void drawPlayerIdentity(Console& console, const KeyRecord& key) {
    const int row = console.cursor.row;
    setCursor(console, kNumberColumn, row);
    writeJerseyNumber(console, key.bytes[kNumberByte]);
    setCursor(console, kPositionColumn, row);
    writeGlyph(console, key.bytes[kPositionByte]);
    setCursor(console, kNameColumn, row);
    drawPlayerName(console, key);
    setCursor(console, 1, row + 1);
}

void drawSkaterCell(const TableScreen& screen, int k, int skater) {
    const SkaterRecord& record = screen.db.skater(screen.view.skaterBase + skater);
    const int raw = record.bytes[kSkaterColumns[static_cast<std::size_t>(k)].byte];
    setCursor(screen.console, ratingColumnStart(k), screen.console.cursor.row);
    writeText(screen.console, ratingText(k, raw));
}

void drawGoalieCell(const TableScreen& screen, int k, int goalie) {
    const GoalieRecord& record = screen.db.goalie(screen.view.goalieBase + goalie);
    const int raw = record.bytes[kGoalieColumns[static_cast<std::size_t>(k)].byte];
    setCursor(screen.console, ratingColumnStart(k), screen.console.cursor.row);
    writeText(screen.console, ratingText(k, raw));
}

namespace {

void drawSkaterRow(const TableScreen& screen, int skater) {
    for (int k = 1; k <= kSkaterColumnCount; ++k) {
        drawSkaterCell(screen, k, skater);
    }
}

// A goalie row has no ratings under the last four headings: the cleared row
// leaves them blank.
void drawGoalieRow(const TableScreen& screen, int goalie) {
    for (int k = 1; k <= kGoalieColumnCount; ++k) {
        drawGoalieCell(screen, k, goalie);
    }
}

}  // namespace

namespace {

// Player p of the current team on screen row `row`. The row is cleared first,
// so that nothing drawn there before stays: a third digit in the divider, the
// tail of a longer name, the ratings of a skater under a goalie's blanks.
void drawPlayerRow(const TableScreen& screen, int row, int player) {
    Console& console = screen.console;
    const ViewState& view = screen.view;
    setCursor(console, 1, row);
    writeText(console, kEmptyRowText);
    setCursor(console, 1, row);
    drawPlayerIdentity(console, screen.db.key(keySlotOf(view, player)));
    setCursor(console, 1, row);
    if (isSkaterPlace(view, player)) {
        drawSkaterRow(screen, player);
    } else {
        drawGoalieRow(screen, player - skaterCount(view.team));
    }
}

}  // namespace

void drawTable(const RosterScreen& screen, int keyIndex) {
    const PointerHidden hidden(screen.console);
    const int first = keyIndex - screen.view.keyBase;
    for (int i = 0; i < rowLayout(screen.console.video).tableRows; ++i) {
        drawPlayerRow(screen, kFirstTableRow + i, first + i);
    }
    drawHeaderAndStatus(screen);
}

void drawTableRow(const TableScreen& screen, int row) {
    drawPlayerRow(screen, row, playerOnRow(screen.view, row));
}

void scrollViewForward(const TableScreen& screen) {
    Console& console = screen.console;
    const PointerHidden hidden(console);
    const int lastRow = rowLayout(console.video).lastTableRow;
    scrollRectUp(console, 1, kFirstTableRow, kLastGridColumn, lastRow);
    drawTableRow(screen, lastRow);
    hideCursor(console);
}

void scrollViewBack(const TableScreen& screen) {
    Console& console = screen.console;
    const PointerHidden hidden(console);
    scrollRectDown(console, 1, kFirstTableRow, kLastGridColumn,
                   rowLayout(console.video).lastTableRow);
    drawTableRow(screen, kFirstTableRow);  // always a skater: the top row is one
    hideCursor(console);
}

void highlightSelected(const TableScreen& screen) {
    Console& console = screen.console;
    const ViewState& view = screen.view;
    const PointerHidden hidden(console);
    setTextColour(console, kYellow);
    setCursor(console, kNameColumn, screenRowOf(view, view.selected));
    drawPlayerName(console, screen.db.key(keySlotOf(view, view.selected)));
    setTextColour(console, kLightGrey);
    hideCursor(console);
}

}  // namespace rink
