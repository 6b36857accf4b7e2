#pragma once
// Everything the editor keeps for the whole run, in one place that a test can
// set up fresh. The layers below take only the parts they need.
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/mouse.h"
#include "edit/history.h"
#include "edit/swap.h"
#include "edit/table_edit.h"
#include "roster/database.h"
#include "roster/file_ops.h"
#include "roster/game_lock.h"
#include "roster/load.h"
#include "roster/save.h"
#include "screen/roster_screen.h"
#include "screen/status_row.h"
#include "screen/view_state.h"

namespace rink {

struct EditorFlags {
    bool modified = false;
    AdvanceMode advanceMode = AdvanceMode::none;
    // A message ("Write error!", "Saved", ...) stands over the status row's
    // legend; the next key draws the legend again.
    bool statusMessageShown = false;
};

// Auto-repeat of the arrow column.
struct ArrowRepeat {
    int fire = 0;
    bool armed = false;
    int delayMs = 500;
    std::int64_t lastTime = 0;  // clock hundredths at arming or at the last step
};

// The recovery file of what is unsaved (app/recovery.h).
struct UnsavedKeeper {
    std::uint64_t readyChanges = 0;  // the history's change count when last made ready
    bool haveReady = false;
    std::vector<std::uint8_t> bytes;  // the recovery file of it
    std::int64_t dueMs = -1;          // when it is to be written; -1: nothing waits
    std::int64_t preparedMs = 0;      // when `bytes` were last made
    bool onDisk = false;              // this session's recovery file is on the disk
    // A read-only session keeps none: the name is the lock holder's.
    bool keepNone = false;
    // A write was refused because the directory is no longer the one
    // loaded; the main loop tells the user.
    bool refusedUntold = false;
    // The recovery file of a session that ended, which the user kept for
    // the next start, still has the name: the first change of this session
    // sets it aside in RINKBAK before it keeps its own.
    bool keptForLater = false;
};

// The keyboard's cell cursor. Its player is always the selected one; `cell`
// counts the row's cells from the left: 0 number, 1 position, 2 name, then
// rating column k (1 the hand) as k + 2.
struct CellCursor {
    bool on = false;
    int cell = 0;
    // Where it was last drawn, so that the row can be given back.
    bool painted = false;
    int paintedTeam = 0;
    int paintedPlayer = 0;
    int paintedCell = 0;
};

struct EditorState {
    // Any backend: it implements every port the editor takes.
    template <class Device>
    EditorState(Device& device, FileOps& ops)
        : console(device), signals(&device), processes(&device), fileOps(&ops) {}

    Console console;
    SignalPort* signals;     // held while the files are written
    ProcessPort* processes;  // the number the game's lock names this session by
    RosterDatabase db;
    ViewState view;
    EditorFlags flags;
    PendingSwap swap;
    // The key of the pass: 0 for none, an ordinary key's character, or an
    // extended key's scan code.
    std::uint8_t commandKey = 0;
    bool commandExtended = false;  // the CommandKey is an extended key's scan code
    bool keyRead = false;          // the pass read a key (a letter leaves no CommandKey)
    MouseSample sample;
    ArrowRepeat repeat;
    History history;
    CellCursor cursor;
    std::string lastSearch;  // what the last find looked for, for Ctrl-G
    int messageColumn = 0;   // where the last status-row message began; 0: none yet
    std::string dataDir;
    DataFiles files;
    SaveSession saves;
    // Set by a save that ended in "Write error!", cleared by one that
    // saved: the line the exit prints, with the reason the status row has
    // no room for.
    std::string writeFailure;
    UnsavedKeeper unsaved;
    FileOps* fileOps;
    // The game's lock (app/session_lock.h); without it the session is read-only.
    GameLock lock;
    bool readOnly = false;
};

// The marks of the status row: the advance mode, a pending swap, unsaved changes.
inline StatusMarks statusMarksOf(const EditorState& state) {
    constexpr char kModeLetters[] = {' ', 'H', 'V'};
    return {kModeLetters[static_cast<int>(state.flags.advanceMode)], swapPending(state.swap),
            state.flags.modified, state.readOnly};
}

inline RosterScreen screenOf(EditorState& state) {
    return {{state.console, state.db, state.view}, statusMarksOf(state)};
}

inline TableEdit tableEditOf(EditorState& state) {
    return {state.console, state.db, state.view, state.history, state.flags.modified};
}

// The walks of this pass take its CommandKey as their first key.
inline Walk walkOf(EditorState& state) {
    return {state.flags.advanceMode, state.commandKey, state.sample};
}

}  // namespace rink
