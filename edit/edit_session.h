#pragma once
// The parts of the run-long state that the edits of the table change or read.
#include <cstdint>

#include "console/console.h"
#include "console/mouse.h"
#include "roster/database.h"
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

    RosterScreen screen() const { return {console, db, view, flags, swap}; }
};

}  // namespace rink
