#include "app/main_loop.h"

#include <algorithm>
#include <memory>

#include "app/cell_cursor.h"
#include "app/dialogs.h"
#include "app/find.h"
#include "app/recovery.h"
#include "app/save_command.h"
#include "console/key_codes.h"
#include "console/mouse.h"
#include "edit/cell_edits.h"
#include "edit/history.h"
#include "edit/swap.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/frame.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {

namespace {

// CommandKey codes: an ordinary key's character or an extended key's scan code.
constexpr std::uint8_t kNoKey = 0;
constexpr std::uint8_t kSaveKey = kF1Scan;
constexpr std::uint8_t kSwapKey = kF2Scan;
constexpr std::uint8_t kAdvanceKey = kF3Scan;
constexpr std::uint8_t kHelpKey = kF4Scan;
// F5, or "?", which has its scan code as F4 has ">"'s.
constexpr std::uint8_t kKeysKey = kF5Scan;
constexpr std::uint8_t kExitKey = kF10Scan;
constexpr std::uint8_t kUpKey = kUpScan;
constexpr std::uint8_t kPageUpKey = kPageUpScan;
constexpr std::uint8_t kDownKey = kDownScan;
constexpr std::uint8_t kPageDownKey = kPageDownScan;
constexpr std::uint8_t kUndoKey = kCtrlZ;
constexpr std::uint8_t kRedoKey = kCtrlY;
constexpr std::uint8_t kFindKey = kCtrlF;
constexpr std::uint8_t kFindNextKey = kCtrlG;
// Desktop terminals often keep F10 for their menu; this one always arrives.
constexpr std::uint8_t kQuitKey = kCtrlQ;
// Ordinary keys from here on start a name edit instead of a command.
constexpr std::uint8_t kFirstNameKey = 65;

constexpr int kFirstRepeatDelayMs = 500;
// A held button that no event has confirmed for a while is let go; a held
// arrow has run from one end to the other by then: the first delay, then a
// step a tick of the repeat's clock (just under 55 ms) for every team, more
// steps than any team has rows to scroll.
constexpr int kRepeatTickMs = 55;
static_assert(kFirstRepeatDelayMs + kTeamCount * kRepeatTickMs < kHeldButtonLimitMs);
// While an arrow is held the loop must come round often enough to see every
// tick of the repeat's clock.
constexpr int kHeldArrowWaitMs = 10;
constexpr int kNoTimeout = -1;

bool between(int value, int low, int high) {
    return value >= low && value <= high;
}

bool leftPressIn(const MouseSample& s, int firstColumn, int lastColumn) {
    return s.leftPressed == 1 && between(s.column, firstColumn, lastColumn);
}

// A command comes from its key or from its arrow button held down.
bool commanded(const EditorState& state, std::uint8_t key, int arrowRow) {
    return state.commandKey == key ||
           (state.repeat.fire == 1 && state.sample.column == kArrowColumn &&
            state.sample.row == arrowRow);
}

int lastTop(const ViewState& view) {
    return playerCount(view.team) - (kTableRows - 1);
}

// The timer of the arrow column: one step at once, then a pause of more than
// the first delay, then a step whenever the clock has moved on. The clock
// moves on in timer ticks, about 18 steps a second, so that a held arrow can
// be stopped on a team; it is monotonic, so a minute boundary cannot stall it.
void runArrowRepeat(EditorState& state, bool held) {
    ArrowRepeat& repeat = state.repeat;
    repeat.fire = held ? 1 : 0;
    if (!held) {
        repeat.armed = false;
        repeat.delayMs = kFirstRepeatDelayMs;
    }
    const bool inArrowColumn = state.sample.column == kArrowColumn;
    if (held && repeat.armed && inArrowColumn) {
        const std::int64_t now = tickClockHundredths(state.console);
        if ((now - repeat.lastTime) * 10 > repeat.delayMs) {
            repeat.lastTime = now;
            repeat.delayMs = 0;
        } else {
            repeat.fire = 0;
        }
    }
    if (repeat.fire == 1 && inArrowColumn && !repeat.armed) {
        repeat.lastTime = tickClockHundredths(state.console);
        repeat.armed = true;
    }
}

void selectPlayerOnRow(EditorState& state, int row) {
    Console& console = state.console;
    ViewState& view = state.view;
    {
        // The whole row, not the name alone: a name too long for its column
        // covers the cells after it only while it is highlighted.
        const PointerHidden hidden(console);
        setTextColour(console, kLightGrey);
        drawTableRow(screenOf(state), screenRowOf(view, view.selected));
    }
    view.selected = playerOnRow(view, row);
    highlightSelected(screenOf(state));
}

AdvanceMode nextMode(AdvanceMode mode) {
    switch (mode) {
        case AdvanceMode::none:
            return AdvanceMode::horizontal;
        case AdvanceMode::horizontal:
            return AdvanceMode::vertical;
        case AdvanceMode::vertical:
            break;
    }
    return AdvanceMode::none;
}

void nextAdvanceMode(EditorState& state) {
    state.flags.advanceMode = nextMode(state.flags.advanceMode);
    drawHeaderAndStatus(screenOf(state));
    hideCursor(state.console);
}

void previousTeam(EditorState& state) {
    ViewState& view = state.view;
    --view.team;
    view.keyBase -= playerCount(view.team);
    view.skaterBase -= skaterCount(view.team);
    view.goalieBase -= goalieCount(view.team);
    view.top = 1;
    view.selected = 1;
    drawTable(screenOf(state), view.keyBase + 1);
    highlightSelected(screenOf(state));
}

void nextTeam(EditorState& state) {
    ViewState& view = state.view;
    view.keyBase += playerCount(view.team);
    view.skaterBase += skaterCount(view.team);
    view.goalieBase += goalieCount(view.team);
    ++view.team;
    view.top = 1;
    drawTable(screenOf(state), view.keyBase + 1);
    view.selected = 1;
    highlightSelected(screenOf(state));
}

// Undo or redo one change: a pending swap is cancelled as by Esc, the bytes
// go back or forward, and the player the change concerns is shown selected.
void undoOrRedo(EditorState& state, int (*step)(History&, RosterDatabase&)) {
    if (swapPending(state.swap)) {
        cancelSwap(state);
    }
    // The cursor goes to the cell that changed; only then is a copy needed.
    const auto before = state.cursor.on ? std::make_unique<RosterDatabase>(state.db) : nullptr;
    const int keySlot = step(state.history, state.db);
    if (keySlot == 0) {
        return;
    }
    state.flags.modified = differsFromSaved(state.history, state.db);
    showPlayer(state, keySlot, true);
    if (before) {
        moveCellCursorToChange(state, *before, keySlot);
    }
}

// Each loop parks the cursor and takes the press when it ends, and a goalie
// loop started under the empty columns 63..74 does nothing else.
void editRatings(EditorState& state) {
    const int column = state.sample.column;
    const int row = state.sample.row;
    TableEdit edit = tableEditOf(state);
    const Walk walk = walkOf(state);
    if (isSkaterPlace(state.view, playerOnRow(state.view, row))) {
        editSkaterRatings(edit, walk, column, row);
    } else {
        editGoalieRatings(edit, walk, column, row);
    }
}

// One pass over every command in its fixed order; true when it found
// something to act on; `leave` is set when the loop is to end.
bool runPass(EditorState& state, bool& leave) {
    Console& console = state.console;
    MouseSample& sample = state.sample;

    const bool modifiedBefore = state.flags.modified;
    mousePoll(console, sample);
    const bool held = leftButtonDown(console);
    runArrowRepeat(state, held);

    const bool keyWaiting = keyAvailable(console);
    if (keyWaiting) {
        state.commandKey = readCommandKey(state);
        // "Write error!" or "Saved" stays until the next key.
        if (state.flags.statusMessageShown) {
            drawHeaderAndStatus(screenOf(state));
            state.flags.statusMessageShown = false;
        }
    } else {
        state.commandKey = kNoKey;
    }
    const bool pressed = sample.leftPressed == 1 || sample.rightPressed == 1;
    // Any click gives the table back to the mouse.
    if (pressed && state.cursor.on) {
        leaveCellCursor(state);
    }

    if (state.commandKey == kAdvanceKey) {
        nextAdvanceMode(state);
    }
    if (leftPressIn(sample, kNameColumn, kNameEndColumn)) {
        selectPlayerOnRow(state, sample.row);
    }
    if (leftPressIn(sample, kPositionColumn, kPositionColumn)) {
        TableEdit edit = tableEditOf(state);
        cyclePosition(edit, sample.row, PressOrder::left);
    }
    if (sample.rightPressed == 1 && sample.column == kPositionColumn) {
        TableEdit edit = tableEditOf(state);
        cyclePosition(edit, sample.row, PressOrder::right);
    }
    if (leftPressIn(sample, kNumberColumn, kNumberLastColumn)) {
        TableEdit edit = tableEditOf(state);
        editJerseyNumbers(edit, walkOf(state), sample.row);  // takes the press when it ends
    }
    if (leftPressIn(sample, kHandFirstColumn, kHandLastColumn)) {
        TableEdit edit = tableEditOf(state);
        toggleHand(edit, sample.row);
    }
    runCellCursorKey(state);
    if (commanded(state, kUpKey, kScrollBackRow) && state.view.top > 1) {
        scrollBack(state);
    }
    // Each notch of the wheel as one Up, up to the first row.
    for (int notch = sample.wheel; notch < 0 && state.view.top > 1; ++notch) {
        scrollBack(state);
    }
    if (commanded(state, kDownKey, kScrollForwardRow) && state.view.top < lastTop(state.view)) {
        scrollForward(state);
    }
    for (int notch = sample.wheel; notch > 0 && state.view.top < lastTop(state.view); --notch) {
        scrollForward(state);
    }
    if (state.commandKey == kEscKey) {
        cancelSwap(state);
    }
    if (state.commandKey == kSwapKey) {
        TableEdit edit = tableEditOf(state);
        if (!swapPending(state.swap)) {
            markPlayer(state.console, state.db, state.view, state.swap);
        } else if (completeSwap(edit, state.swap)) {
            drawTable(screenOf(state), state.view.keyBase + state.view.top);
            highlightSelected(screenOf(state));
        }
    }
    if (commanded(state, kPageUpKey, kTeamBackRow) && state.view.team > 1) {
        previousTeam(state);
    }
    if (commanded(state, kPageDownKey, kTeamForwardRow) && state.view.team < kTeamCount) {
        nextTeam(state);
    }
    if (leftPressIn(sample, kFirstRatingClickColumn, kSkaterLastClickColumn)) {
        editRatings(state);
    }
    if (state.commandKey == kUndoKey) {
        undoOrRedo(state, undoChange);
    }
    if (state.commandKey == kRedoKey) {
        undoOrRedo(state, redoChange);
    }
    if (state.commandKey == kFindKey) {
        findDialog(state);
    }
    if (state.commandKey == kFindNextKey) {
        findNext(state);
    }
    if (state.commandKey == kSaveKey) {
        if (saveDatabase(state) == SaveResult::saved) {
            showStatusMessage(state, "Saved");
        }
    }
    if (state.commandKey == kHelpKey) {
        helpDialog(state);
    }
    if (state.commandKey == kKeysKey) {
        keysDialog(state);
    }
    if (state.commandKey == kExitKey) {
        leave = !state.flags.modified || quitDialog(state) == QuitChoice::leave;
    }
    if (state.cursor.on || state.cursor.painted) {
        paintCellCursor(state);
    }
    // The status row says whether anything is unsaved.
    if (state.flags.modified != modifiedBefore) {
        drawUnsavedIndicator(console, state.flags.modified);
    }
    // A held button outside the arrow column keeps `fire` set but commands nothing.
    const bool arrowFired = state.repeat.fire == 1 && sample.column == kArrowColumn;
    return keyWaiting || pressed || arrowFired || sample.wheel != 0;
}

}  // namespace

std::uint8_t readCommandKey(EditorState& state) {
    Console& console = state.console;
    const std::uint8_t code = readKey(console);
    state.commandExtended = code == 0;
    if (code == 0) {
        return readKey(console);
    }
    if (code == kQuitKey) {
        return kExitKey;
    }
    if (code < kFirstNameKey) {
        return code;
    }
    if (state.cursor.on) {
        state.cursor.cell = kCellCursorNameCell;
    }
    // The line editor takes the typed character as its first key. The edit
    // leaves the pointer cell of its last poll in the loop's sample, so that
    // a click which ended it acts in the rest of this pass.
    TableEdit edit = tableEditOf(state);
    state.sample = editName(edit, code);
    return kNoKey;
}

void scrollBack(EditorState& state) {
    ViewState& view = state.view;
    --view.top;
    if (view.top + kTableRows - 1 < view.selected) {
        view.selected = view.top + kTableRows - 1;
    }
    scrollViewBack(screenOf(state));
    highlightSelected(screenOf(state));
}

void scrollForward(EditorState& state) {
    ViewState& view = state.view;
    ++view.top;
    if (view.selected < view.top) {
        view.selected = view.top;
    }
    scrollViewForward(screenOf(state));
    highlightSelected(screenOf(state));
}

void showPlayer(EditorState& state, int keySlot, bool redraw) {
    ViewState& view = state.view;
    int team = 1;
    while (team < kTeamCount && keySlot > keyBaseOf(team + 1)) {
        ++team;
    }
    const bool otherTeam = team != view.team;
    if (otherTeam) {
        view = ViewState{team, keyBaseOf(team), skaterBaseOf(team), goalieBaseOf(team), 1, 1};
    }
    const int player = keySlot - view.keyBase;
    const int top = std::clamp(view.top, player - (kTableRows - 1), player);
    if (redraw || otherTeam || top != view.top) {
        view.top = top;
        view.selected = player;
        drawTable(screenOf(state), view.keyBase + view.top);
        highlightSelected(screenOf(state));
    } else {
        selectPlayerOnRow(state, screenRowOf(view, player));
    }
}

void cancelSwap(EditorState& state) {
    Console& console = state.console;
    state.swap.keyCopy = KeyRecord{};
    drawSwapIndicator(console, false);
}

void mainLoop(EditorState& state) {
    for (;;) {
        bool leave = false;
        const bool acted = runPass(state, leave);
        if (leave) {
            // Saved, nothing unsaved, or N in the QUIT dialog: nothing to keep.
            dropRecovery(state);
            return;
        }
        keepUnsavedChanges(state);
        // A press can arrive after the pass polled the mouse; it must not
        // wait for whatever input wakes the loop next.
        if (!acted && !pressPending(state.console)) {
            // The repeat is armed only while the left button is held.
            const bool heldOnArrows = state.repeat.armed && state.sample.column == kArrowColumn;
            int timeout = heldOnArrows ? kHeldArrowWaitMs : kNoTimeout;
            if (const int due = recoveryDueInMs(state); due >= 0) {
                timeout = timeout < 0 ? due : std::min(timeout, due);
            }
            waitForInput(state.console, timeout);
        }
    }
}

}  // namespace rink
