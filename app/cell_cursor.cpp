#include "app/cell_cursor.h"

#include <algorithm>
#include <cstdint>

#include "app/main_loop.h"
#include "console/key_codes.h"
#include "edit/cell_edits.h"
#include "edit/swap.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {

namespace {

constexpr std::uint8_t kNoKey = 0;
constexpr int kNumberCell = 0;
constexpr int kPositionCell = 1;
constexpr int kNameCell = kCellCursorNameCell;
constexpr int kHandCell = 3;
constexpr int kRatingStep = 1;  // one step of the scale, 5

struct CellSpan {
    int first;
    int last;
};

CellSpan spanOf(int cell) {
    switch (cell) {
        case kNumberCell:
            return {kNumberColumn, kNumberLastColumn};
        case kPositionCell:
            return {kPositionColumn, kPositionColumn};
        case kNameCell:
            return {kNameColumn, kNameEndColumn};
        default:
            break;
    }
    const int start = ratingColumnStart(cell - kRatingCellOffset);
    return {start, start + 1};
}

int lastCellOf(const ViewState& view, int player) {
    return (isSkaterPlace(view, player) ? kSkaterColumnCount : kGoalieColumnCount) +
           kRatingCellOffset;
}

int cellAtColumn(int column) {
    return ratingColumnAt(column) + kRatingCellOffset;
}

bool isDigit(std::uint8_t key) {
    return key >= '0' && key <= '9';
}

int selectedRow(const EditorState& state) {
    return screenRowOf(state.view, state.view.selected);
}

// The cursor follows the walk of an edit onto the cell it stopped in, or the
// last one it could reach.
void followWalk(EditorState& state, const WalkEnd& end) {
    if (end.clicked) {
        leaveCellCursor(state);  // a click gives the table back to the mouse
        return;
    }
    const int row =
        std::clamp(end.row, kFirstTableRow, rowLayout(state.console.video).lastTableRow);
    if (row != selectedRow(state)) {
        showPlayer(state, state.view.keyBase + playerOnRow(state.view, row), false);
    }
    if (end.column >= kFirstRatingClickColumn) {
        state.cursor.cell = std::min(cellAtColumn(std::min(end.column, kSkaterLastClickColumn)),
                                     lastCellOf(state.view, state.view.selected));
    }
}

void cursorUp(EditorState& state) {
    const ViewState& view = state.view;
    if (view.selected <= 1) {
        return;
    }
    if (view.selected == view.top) {
        scrollBack(state);  // the selected player goes down a row with the table
    }
    showPlayer(state, view.keyBase + view.selected - 1, false);
}

void cursorDown(EditorState& state) {
    const ViewState& view = state.view;
    if (view.selected >= playerCount(view.team)) {
        return;
    }
    if (selectedRow(state) == rowLayout(state.console.video).lastTableRow) {
        scrollForward(state);
    }
    showPlayer(state, view.keyBase + view.selected + 1, false);
}

// The cursor's own moves; false for an extended key that is not one.
bool moveKey(EditorState& state, std::uint8_t scan, int last) {
    int& cell = state.cursor.cell;
    switch (scan) {
        case kLeftScan:
        case kShiftTabScan:
            cell = std::max(kNumberCell, cell - 1);
            return true;
        case kRightScan:
            cell = std::min(last, cell + 1);
            return true;
        case kHomeScan:
            cell = kNumberCell;
            return true;
        case kEndScan:
            cell = last;
            return true;
        case kUpScan:
            cursorUp(state);
            return true;
        case kDownScan:
            cursorDown(state);
            return true;
        default:
            return false;
    }
}

// A number or rating edit as a click on the cell starts it, with `firstKey`
// as the key of the click's pass.
void editCell(EditorState& state, std::uint8_t firstKey) {
    const int row = selectedRow(state);
    const int cell = state.cursor.cell;
    state.commandKey = firstKey;
    TableEdit edit = tableEditOf(state);
    const Walk walk = walkOf(state);
    if (cell == kNumberCell) {
        followWalk(state, editJerseyNumbers(edit, walk, row));
    } else if (cell >= kFirstRatingCell) {
        const int column = spanOf(cell).first;
        followWalk(state, isSkaterPlace(state.view, state.view.selected)
                              ? editSkaterRatings(edit, walk, column, row)
                              : editGoalieRatings(edit, walk, column, row));
    }
    hideCursor(state.console);
}

// An ordinary key on the cursor's cell; true when it has a use there.
bool editKey(EditorState& state, std::uint8_t key) {
    const int cell = state.cursor.cell;
    const int row = selectedRow(state);
    const bool editable = cell == kNumberCell || cell >= kFirstRatingCell;
    if ((isDigit(key) || key == kEnterKey) && editable) {
        editCell(state, key == kEnterKey ? kNoKey : key);
        return true;
    }
    TableEdit edit = tableEditOf(state);
    if (key == kEnterKey && cell == kNameCell) {
        state.commandKey = kNoKey;  // the field opens with no key typed
        state.sample = editNameInPlace(edit);
        // A click that ended it acts in the rest of the pass, as the mouse's.
        if (state.sample.leftPressed == 1 || state.sample.rightPressed == 1) {
            leaveCellCursor(state);
        }
        return true;
    }
    if (key == ' ' && cell == kPositionCell) {
        cyclePosition(edit, row, PressOrder::left);
        return true;
    }
    if (key == kBackspaceKey && cell == kPositionCell) {
        cyclePosition(edit, row, PressOrder::right);
        return true;
    }
    if (key == ' ' && cell == kHandCell) {
        toggleHand(edit, row);
        return true;
    }
    if ((key == '+' || key == '-') && cell >= kFirstRatingCell) {
        stepRating(edit, spanOf(cell).first, row, key == '+' ? kRatingStep : -kRatingStep);
        return true;
    }
    return false;
}

}  // namespace

void runCellCursorKey(EditorState& state) {
    CellCursor& cursor = state.cursor;
    const std::uint8_t key = state.commandKey;
    const bool extended = state.commandExtended;
    const int last = lastCellOf(state.view, state.view.selected);
    if (!cursor.on) {
        if (!extended && key == kTabKey) {
            cursor.on = true;
            cursor.cell = kNumberCell;
            state.commandKey = kNoKey;
        } else if (extended && key == kShiftTabScan) {
            cursor.on = true;
            cursor.cell = last;
            state.commandKey = kNoKey;
        }
        return;
    }
    cursor.cell = std::min(cursor.cell, last);
    bool taken = false;
    if (extended) {
        taken = moveKey(state, key, last);
    } else if (key == kTabKey) {
        taken = moveKey(state, kRightScan, last);
    } else if (key == kEscKey) {
        // With a swap pending Esc cancels it as ever and the cursor stays.
        if (!swapPending(state.swap)) {
            leaveCellCursor(state);
        }
    } else if (key != kNoKey) {
        taken = editKey(state, key);
    }
    if (taken) {
        state.commandKey = kNoKey;
    }
}

void leaveCellCursor(EditorState& state) {
    state.cursor.on = false;
    paintCellCursor(state);
}

void paintCellCursor(EditorState& state) {
    CellCursor& cursor = state.cursor;
    const ViewState& view = state.view;
    Console& console = state.console;
    if (cursor.on) {
        cursor.cell = std::min(cursor.cell, lastCellOf(view, view.selected));
    }
    const bool moved =
        !cursor.on || cursor.paintedPlayer != view.selected || cursor.paintedCell != cursor.cell;
    // A change of team has drawn the table afresh; a row scrolled out is gone.
    const bool rowShown = cursor.paintedTeam == view.team && cursor.paintedPlayer >= view.top &&
                          cursor.paintedPlayer < view.top + rowLayout(console.video).tableRows;
    const PointerHidden hidden(console);
    if (cursor.painted && moved && rowShown) {
        setTextColour(console, kLightGrey);
        drawTableRow(screenOf(state), screenRowOf(view, cursor.paintedPlayer));
        if (cursor.paintedPlayer == view.selected) {
            highlightSelected(screenOf(state));
        }
    }
    cursor.painted = cursor.on;
    if (cursor.on) {
        cursor.paintedTeam = view.team;
        cursor.paintedPlayer = view.selected;
        cursor.paintedCell = cursor.cell;
        const CellSpan span = spanOf(cursor.cell);
        for (int column = span.first; column <= span.last; ++column) {
            console.video.attrAt(column, selectedRow(state)) = kCellCursorAttr;
        }
    }
    hideCursor(console);
}

void moveCellCursorToChange(EditorState& state, const RosterDatabase& before, int keySlot) {
    const ViewState& view = state.view;
    const int player = keySlot - view.keyBase;
    const KeyRecord& was = before.key(keySlot);
    const KeyRecord& now = state.db.key(keySlot);
    int cell = -1;
    if (was.bytes[kNumberByte] != now.bytes[kNumberByte]) {
        cell = kNumberCell;
    } else if (was.bytes[kPositionByte] != now.bytes[kPositionByte]) {
        cell = kPositionCell;
    } else if (!std::equal(was.bytes.begin() + kFirstNameByte, was.bytes.begin() + kLastNameEnd + 1,
                           now.bytes.begin() + kFirstNameByte)) {
        cell = kNameCell;
    }
    const bool skater = isSkaterPlace(view, player);
    const int columns = skater ? kSkaterColumnCount : kGoalieColumnCount;
    for (int k = 1; k <= columns && cell < 0; ++k) {
        const auto k0 = static_cast<std::size_t>(k);
        const bool differs =
            skater ? before.skater(skaterSlotOf(view, player)).bytes[kSkaterColumns[k0].byte] !=
                         state.db.skater(skaterSlotOf(view, player)).bytes[kSkaterColumns[k0].byte]
                   : before.goalie(goalieSlotOf(view, player)).bytes[kGoalieColumns[k0].byte] !=
                         state.db.goalie(goalieSlotOf(view, player)).bytes[kGoalieColumns[k0].byte];
        if (differs) {
            cell = k + kRatingCellOffset;
        }
    }
    if (cell >= 0) {
        state.cursor.cell = cell;
    }
}

}  // namespace rink
