#pragma once
// What the roster screen is drawn from: the records, where the view stands,
// and the flags and pending swap that the status row shows.
#include "console/console.h"
#include "roster/database.h"

namespace rink {

struct RosterScreen {
    Console& console;
    const RosterDatabase& db;
    const ViewState& view;
    const EditorFlags& flags;
    const PendingSwap& swap;
};

}  // namespace rink
