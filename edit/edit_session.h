#pragma once
// The parts of the run-long state that the edits of the table change or read.
#include <cstdint>
#include <utility>

#include "console/console.h"
#include "console/mouse.h"
#include "edit/history.h"
#include "roster/database.h"
#include "screen/frame.h"
#include "screen/roster_screen.h"

namespace rink {

struct EditSession {
    Console& console;
    RosterDatabase& db;
    const ViewState& view;
    EditorFlags& flags;
    PendingSwap& swap;
    // The main loop's sample: a number or rating loop clears its left press
    // when it ends, and the name edit leaves the pointer cell of its last poll.
    MouseSample& sample;
    std::uint8_t firstKey;  // the key of the main loop's pass, 0 for none
    History& history;       // every change goes in, one per command or cell

    RosterScreen screen() const { return {console, db, view, flags, swap}; }
};

// Keeps a change that a command made and sets `modified` from the database
// as it now stands against the one last loaded or saved. The mark follows at
// once: an advance walk can wait in its next cell for as long as the user likes.
inline void keepChange(EditSession& s, Change change) {
    recordChange(s.history, s.db, std::move(change));
    const bool modified = differsFromSaved(s.history, s.db);
    if (modified != s.flags.modified) {
        drawUnsavedIndicator(s.console, modified);
    }
    s.flags.modified = modified;
}

}  // namespace rink
