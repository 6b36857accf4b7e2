#pragma once
// What the roster screen is drawn from: the records and where the view
// stands for the table, and the marks that the status row shows.
#include "console/console.h"
#include "roster/database.h"
#include "screen/status_row.h"
#include "screen/view_state.h"

namespace rink {

struct TableScreen {
    Console& console;
    const RosterDatabase& db;
    const ViewState& view;
};

struct RosterScreen : TableScreen {
    StatusMarks status;
};

}  // namespace rink
