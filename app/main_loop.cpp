#include "app/main_loop.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/cell_cursor.h"
#include "app/column_step.h"
#include "app/dialogs.h"
#include "app/find.h"
#include "app/key_table.h"
#include "app/league_check_dialog.h"
#include "app/recovery.h"
#include "app/save_command.h"
#include "app/screen_rows.h"
#include "app/session_lock.h"
#include "app/team_list.h"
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

constexpr std::uint8_t kNoKey = 0;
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

int tableRows(const Console& console) {
    return rowLayout(console.video).tableRows;
}

// The highest top: the last player on the table's last row.
int lastTop(const EditorState& state) {
    return playerCount(state.view.team) - (tableRows(state.console) - 1);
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

// ---- What the commands do ----

// A typed letter (any ordinary key from 65 on) starts the name edit of the
// selected player with that letter as its first key, and is no command
// itself. The edit leaves the pointer cell of its last poll in the loop's
// sample, so that a click which ended it acts in the rest of this pass.
void startNameEdit(EditorState& state) {
    const std::uint8_t typed = state.commandKey;
    state.commandKey = kNoKey;
    if (state.cursor.on) {
        state.cursor.cell = kCellCursorNameCell;
    }
    TableEdit edit = tableEditOf(state);
    state.sample = editName(edit, typed);
}

// "Write error!", "Saved" and the other messages stay until the next key.
void clearStatusMessage(EditorState& state) {
    drawHeaderAndStatus(screenOf(state));
    state.flags.statusMessageShown = false;
}

void selectPlayerAtPointer(EditorState& state) {
    selectPlayerOnRow(state, state.sample.row);
}

void stepPositionForward(EditorState& state) {
    TableEdit edit = tableEditOf(state);
    cyclePosition(edit, state.sample.row, PressOrder::left);
}

void stepPositionBack(EditorState& state) {
    TableEdit edit = tableEditOf(state);
    cyclePosition(edit, state.sample.row, PressOrder::right);
}

// The walk takes the press when it ends, so that no later command of the
// pass acts on it.
void editNumbersAtPointer(EditorState& state) {
    TableEdit edit = tableEditOf(state);
    editJerseyNumbers(edit, walkOf(state), state.sample.row);
}

void toggleHandAtPointer(EditorState& state) {
    TableEdit edit = tableEditOf(state);
    toggleHand(edit, state.sample.row);
}

// Each loop parks the cursor and takes the press when it ends, and a goalie
// loop started under the empty columns 63..74 does nothing else.
void editRatingsAtPointer(EditorState& state) {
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

// Each notch of the wheel as one Up or Down, up to the first or last row.
void scrollBackByWheel(EditorState& state) {
    for (int notch = state.sample.wheel; notch < 0 && state.view.top > 1; ++notch) {
        scrollBack(state);
    }
}

void scrollForwardByWheel(EditorState& state) {
    for (int notch = state.sample.wheel; notch > 0 && state.view.top < lastTop(state); --notch) {
        scrollForward(state);
    }
}

// The first swap key marks the selected player; the next exchanges him with
// the marked one and draws the table again.
void swapCommand(EditorState& state) {
    if (!swapPending(state.swap)) {
        markPlayer(state.console, state.db, state.view, state.swap);
        return;
    }
    TableEdit edit = tableEditOf(state);
    if (completeSwap(edit, state.swap)) {
        drawTable(screenOf(state), state.view.keyBase + state.view.top);
        highlightSelected(screenOf(state));
    }
}

void undo(EditorState& state) {
    undoOrRedo(state, undoChange);
}

void redo(EditorState& state) {
    undoOrRedo(state, redoChange);
}

// A read-only session saves only once it holds the game.
void saveCommand(EditorState& state) {
    std::string note;
    if (state.readOnly && !takeLockForSave(state, note)) {
        return;
    }
    if (saveDatabase(state) == SaveResult::saved) {
        showStatusMessage(state, note.empty() ? "Saved" : "Saved; " + note);
    }
}

// ---- The table ----

// Whether the loop goes on after a command.
enum class Flow : std::uint8_t { carryOn, leave };
using Handler = Flow (*)(EditorState&);
using Condition = bool (*)(const EditorState&);

template <void (*Run)(EditorState&)>
Flow carryOn(EditorState& state) {
    Run(state);
    return Flow::carryOn;
}

// With nothing unsaved the loop ends at once, and so it does read-only,
// where nothing could be saved; otherwise the QUIT dialog decides.
Flow leaveOrAsk(EditorState& state) {
    const bool leave =
        !state.flags.modified || state.readOnly || quitDialog(state) == QuitChoice::leave;
    return leave ? Flow::leave : Flow::carryOn;
}

enum class Button : std::uint8_t { none, left, right };

// A press of one button since the last poll, with the pointer in columns
// first..last (the pointer stays on the table rows and the arrow column).
struct Press {
    Button button = Button::none;
    int firstColumn = 0;
    int lastColumn = 0;
};

// One command of the pass. What sets it off: its extended key, its ordinary
// key (the alias that acts as the extended key, ";" for F1, or a key of its
// own), the left button held on its arrow of column 75, or its press; and
// then `when` must hold too (the bounds). An entry with none of them is
// tested by `when` alone, and one with no `when` either runs in every pass.
struct Command {
    std::uint8_t scan = 0;
    std::uint8_t character = 0;
    int arrowRow = 0;
    Press press;
    Condition when = nullptr;
    Handler run = nullptr;
    // The entry of the key table (app/key_table.h) that lists it to the
    // user, by its keys; empty for the steps of the pass that are no command.
    std::string_view listedAs;
};

bool typedLetter(const EditorState& s) {
    return !s.commandExtended && s.commandKey >= kFirstNameKey;
}
bool messageToClear(const EditorState& s) {
    return s.keyRead && s.flags.statusMessageShown;
}
// Any click gives the table back to the mouse.
bool clickWithCellCursor(const EditorState& s) {
    return (s.sample.leftPressed == 1 || s.sample.rightPressed == 1) && s.cursor.on;
}
bool notAtTop(const EditorState& s) {
    return s.view.top > 1;
}
bool notAtBottom(const EditorState& s) {
    return s.view.top < lastTop(s);
}
bool wheelBack(const EditorState& s) {
    return s.sample.wheel < 0;
}
bool wheelForward(const EditorState& s) {
    return s.sample.wheel > 0;
}
bool onTeamArrows(const EditorState& s) {
    return s.sample.row == kTeamBackRow || s.sample.row == kTeamForwardRow;
}
bool notFirstTeam(const EditorState& s) {
    return s.view.team > 1;
}
bool notLastTeam(const EditorState& s) {
    return s.view.team < kTeamCount;
}

// An extended key, with the ordinary key that acts as it (0 for none); or an
// ordinary key of its own.
constexpr Command key(std::uint8_t scan, std::uint8_t character, Handler run,
                      std::string_view listedAs) {
    return {scan, character, 0, Press{}, nullptr, run, listedAs};
}
// An extended key, or the left button held on an arrow, within a bound.
constexpr Command keyOrArrow(std::uint8_t scan, int arrowRow, Condition bound, Handler run,
                             std::string_view listedAs) {
    return {scan, 0, arrowRow, Press{}, bound, run, listedAs};
}
constexpr Command press(Button button, int firstColumn, int lastColumn, Handler run,
                        std::string_view listedAs) {
    return {0, 0, 0, Press{button, firstColumn, lastColumn}, nullptr, run, listedAs};
}
// A press within a bound, such as the rows of a button.
constexpr Command pressWhen(Button button, int firstColumn, int lastColumn, Condition bound,
                            Handler run, std::string_view listedAs) {
    return {0, 0, 0, Press{button, firstColumn, lastColumn}, bound, run, listedAs};
}
// Tested by `when` alone (in every pass with none).
constexpr Command step(Condition when, Handler run, std::string_view listedAs = {}) {
    return {0, 0, 0, Press{}, when, run, listedAs};
}

// Every step of a pass in its fixed order: each is tested in every pass, on
// what the steps before it have left, so that a key and a click of the same
// pass both act.
constexpr auto kCommands = std::to_array<Command>({
    step(typedLetter, carryOn<startNameEdit>, "a letter"),
    step(messageToClear, carryOn<clearStatusMessage>),
    step(clickWithCellCursor, carryOn<leaveCellCursor>),
    key(kF3Scan, '=', carryOn<nextAdvanceMode>, "F3 or ="),
    press(Button::left, kNameColumn, kNameEndColumn, carryOn<selectPlayerAtPointer>,
          "name (columns 6..28), left"),
    press(Button::left, kPositionColumn, kPositionColumn, carryOn<stepPositionForward>,
          "position (column 4), left / right"),
    press(Button::right, kPositionColumn, kPositionColumn, carryOn<stepPositionBack>,
          "position (column 4), left / right"),
    press(Button::left, kNumberColumn, kNumberLastColumn, carryOn<editNumbersAtPointer>,
          "number (columns 1..2), left"),
    press(Button::left, kHandFirstColumn, kHandLastColumn, carryOn<toggleHandAtPointer>,
          "hand (SH, GH), left"),
    // The cursor's keys, which it takes from the rest of the pass.
    step(nullptr, carryOn<runCellCursorKey>, "Tab, Shift-Tab"),
    keyOrArrow(kUpScan, kScrollBackRow, notAtTop, carryOn<scrollBack>, "Up, Down"),
    step(wheelBack, carryOn<scrollBackByWheel>, "wheel"),
    keyOrArrow(kDownScan, kScrollForwardRow, notAtBottom, carryOn<scrollForward>, "Up, Down"),
    step(wheelForward, carryOn<scrollForwardByWheel>, "wheel"),
    key(kNoKey, kEscKey, carryOn<cancelSwap>, "Esc"),
    key(kF2Scan, '<', carryOn<swapCommand>, "F2 or <"),
    keyOrArrow(kPageUpScan, kTeamBackRow, notFirstTeam, carryOn<previousTeam>, "PgUp, PgDn"),
    keyOrArrow(kPageDownScan, kTeamForwardRow, notLastTeam, carryOn<nextTeam>, "PgUp, PgDn"),
    press(Button::left, kFirstRatingClickColumn, kSkaterLastClickColumn,
          carryOn<editRatingsAtPointer>, "a rating, left"),
    key(kNoKey, kCtrlZ, carryOn<undo>, "Ctrl-Z, Ctrl-Y"),
    key(kNoKey, kCtrlY, carryOn<redo>, "Ctrl-Z, Ctrl-Y"),
    key(kNoKey, kCtrlF, carryOn<findDialog>, "Ctrl-F"),
    key(kNoKey, kCtrlG, carryOn<findNext>, "Ctrl-F"),
    key(kF1Scan, ';', carryOn<saveCommand>, "F1 or ;"),
    key(kF4Scan, '>', carryOn<helpDialog>, "F4 or >"),
    key(kF5Scan, '?', carryOn<keysDialog>, "F5 or ?"),
    key(kF7Scan, kNoKey, carryOn<teamListDialog>, "F7"),
    pressWhen(Button::right, kArrowColumn, kArrowColumn, onTeamArrows, carryOn<teamListDialog>,
              "triangles (column 75), right"),
    key(kF12Scan, kNoKey, carryOn<leagueCheckDialog>, "F12"),
    key(kF8Scan, kNoKey, carryOn<stepColumnDown>, "F8, F9"),
    key(kF9Scan, kNoKey, carryOn<stepColumnUp>, "F8, F9"),
    // Desktop terminals often keep F10 for their menu; Ctrl-Q always arrives.
    key(kF10Scan, kCtrlQ, leaveOrAsk, "F10 or Ctrl-Q"),
});

// ---- The table agrees with the key table ----

// A key's name as the key table spells it.
struct KeyName {
    std::array<char, 8> text{};
    std::size_t size = 0;
    constexpr void put(std::string_view part) {
        for (const char ch : part) {
            text[size++] = ch;
        }
    }
    constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr KeyName scanName(std::uint8_t scan) {
    KeyName name;
    if (scan >= kF1Scan && scan <= kF10Scan) {
        name.put("F");
        const int n = scan - kF1Scan + 1;
        if (n >= 10) {
            name.put("1");
        }
        name.text[name.size++] = static_cast<char>('0' + n % 10);
    }
    for (const auto& [code, text] :
         {std::pair{kF11Scan, "F11"}, std::pair{kF12Scan, "F12"}, std::pair{kUpScan, "Up"},
          std::pair{kDownScan, "Down"}, std::pair{kPageUpScan, "PgUp"},
          std::pair{kPageDownScan, "PgDn"}}) {
        if (scan == code) {
            name.put(text);
        }
    }
    return name;
}

constexpr KeyName characterName(std::uint8_t character) {
    KeyName name;
    if (character == kEscKey) {
        name.put("Esc");
    } else if (character >= 1 && character <= 26) {
        name.put("Ctrl-");
        name.text[name.size++] = static_cast<char>('A' + character - 1);
    } else {
        name.text[name.size++] = static_cast<char>(character);
    }
    return name;
}

// Whether `text` names the key as a word of its own.
constexpr bool namesKey(std::string_view text, std::string_view name) {
    constexpr auto apart = [](char ch) { return ch == ' ' || ch == ','; };
    for (std::size_t at = text.find(name); !name.empty() && at != std::string_view::npos;
         at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || apart(text[at - 1])) && (end == text.size() || apart(text[end]))) {
            return true;
        }
    }
    return false;
}

// A command is listed by the entry it names, and that entry names its key
// and the key's alias; a step that is no command has neither. (The entry is
// found by value, not by pointer: a compiler checking null pointers cannot
// compare one at compile time.)
constexpr bool listedAsItActs(const Command& c) {
    if (c.listedAs.empty()) {
        return c.scan == 0 && c.character == 0 && c.arrowRow == 0 && c.press.button == Button::none;
    }
    for (const KeySection& section : kKeySections) {
        for (std::size_t i = 0; i < section.count; ++i) {
            const KeyLine& line = section.lines[i];
            if (line.keys != c.listedAs) {
                continue;
            }
            const auto listed = [&line](const KeyName& name) {
                return namesKey(line.keys, name.view()) || namesKey(line.action, name.view());
            };
            return (c.scan == 0 || listed(scanName(c.scan))) &&
                   (c.character == 0 || listed(characterName(c.character)));
        }
    }
    return false;
}
static_assert(std::ranges::all_of(kCommands, listedAsItActs));

// ---- The pass ----

// The key of the pass: an ordinary key's character, or an extended key's
// scan code with `commandExtended` set.
void readCommandKey(EditorState& state) {
    Console& console = state.console;
    const std::uint8_t code = readKey(console);
    state.commandExtended = code == kExtendedKey;
    state.commandKey = code == kExtendedKey ? readKey(console) : code;
}

bool pressedIn(const Press& press, const MouseSample& s) {
    const int pressed = press.button == Button::left    ? s.leftPressed
                        : press.button == Button::right ? s.rightPressed
                                                        : 0;
    return pressed == 1 && between(s.column, press.firstColumn, press.lastColumn);
}

bool setOff(const Command& c, const EditorState& s) {
    const bool hasTrigger =
        c.scan != 0 || c.character != 0 || c.arrowRow != 0 || c.press.button != Button::none;
    if (hasTrigger) {
        const bool key =
            s.commandKey != kNoKey && s.commandKey == (s.commandExtended ? c.scan : c.character);
        const bool arrow = c.arrowRow != 0 && s.repeat.fire == 1 &&
                           s.sample.column == kArrowColumn && s.sample.row == c.arrowRow;
        if (!key && !arrow && !pressedIn(c.press, s.sample)) {
            return false;
        }
    }
    return c.when == nullptr || c.when(s);
}

struct PassEnd {
    bool acted;  // it found something to act on
    bool leave;  // the loop is to end
};

// One pass over every command in its fixed order.
PassEnd runPass(EditorState& state) {
    Console& console = state.console;
    MouseSample& sample = state.sample;

    const bool modifiedBefore = state.flags.modified;
    mousePoll(console, sample);
    runArrowRepeat(state, leftButtonDown(console));
    const bool pressed = sample.leftPressed == 1 || sample.rightPressed == 1;

    state.keyRead = keyAvailable(console);
    if (state.keyRead) {
        readCommandKey(state);
    } else {
        state.commandKey = kNoKey;
        state.commandExtended = false;
    }

    bool leave = false;
    for (const Command& command : kCommands) {
        if (setOff(command, state) && command.run(state) == Flow::leave) {
            leave = true;
        }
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
    return {state.keyRead || pressed || arrowFired || sample.wheel != 0, leave};
}

}  // namespace

void scrollBack(EditorState& state) {
    ViewState& view = state.view;
    --view.top;
    // The selection stays on the bottom row, on the player who comes there.
    const int bottom = view.top + tableRows(state.console) - 1;
    if (bottom < view.selected) {
        view.selected = bottom;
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
    const int top = std::clamp(view.top, player - (tableRows(state.console) - 1), player);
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
        // A resize between 24 and 25 rows takes effect here, where nothing
        // is open on the screen.
        followScreenRows(state);
        const auto [acted, leave] = runPass(state);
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
