#pragma once
// What the edits of the table change and read: the records, the history
// that keeps each change, the mark of unsaved changes, and where the view
// stands. Each edit takes these and no more of the run-long state.
#include <cstdint>
#include <utility>

#include "console/console.h"
#include "console/mouse.h"
#include "edit/history.h"
#include "roster/database.h"
#include "screen/roster_screen.h"
#include "screen/status_row.h"
#include "screen/view_state.h"

namespace rink {

// Where a number or rating edit goes on after a cell: nowhere, right, or down.
enum class AdvanceMode : std::uint8_t { none, horizontal, vertical };

struct TableEdit {
    Console& console;
    RosterDatabase& db;
    const ViewState& view;
    History& history;  // every change goes in, one per command or cell
    bool& modified;    // whether the database differs from the one last loaded or saved

    TableScreen screen() const { return {console, db, view}; }
};

// How a number or rating walk runs: where it goes on after a cell, the key
// of the main loop's pass, typed into its first cell (0 for none), and the
// main loop's sample, whose press flags hold what the walk's last poll saw
// and whose left press the walk takes when it ends.
struct Walk {
    AdvanceMode advance;
    std::uint8_t firstKey;
    MouseSample& sample;
};

// Keeps a change that a command made and sets `modified` from the database
// as it now stands against the one last loaded or saved. The mark follows at
// once: an advance walk can wait in its next cell for as long as the user likes.
inline void keepChange(TableEdit& e, Change change) {
    recordChange(e.history, e.db, std::move(change));
    const bool modified = differsFromSaved(e.history, e.db);
    if (modified != e.modified) {
        drawUnsavedIndicator(e.console, modified);
    }
    e.modified = modified;
}

}  // namespace rink
