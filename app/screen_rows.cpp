#include "app/screen_rows.h"

#include <algorithm>

#include "console/mouse.h"
#include "roster/teams.h"
#include "screen/frame.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {

namespace {

// The rows the display has room for; 0 when it has room for neither screen.
int rowsForDisplay(Console& console) {
    return screenRowsFor(console.display->displaySize());
}

void useRows(Console& console, int rows) {
    setScreenRows(console, rows);
    mouseSetRange(console, kPointerXMin, kPointerXMax, kPointerYMin,
                  pointerYMaxFor(rowLayout(console.video)));
}

}  // namespace

void fitScreenRows(EditorState& state) {
    const int rows = rowsForDisplay(state.console);
    useRows(state.console, rows == 0 ? kScreenRows : rows);
}

bool followScreenRows(EditorState& state) {
    Console& console = state.console;
    const int rows = rowsForDisplay(console);
    if (!console.display->inScreen() || rows == 0 || rows == console.video.rows) {
        return false;
    }
    useRows(console, rows);
    ViewState& view = state.view;
    const int tableRows = rowLayout(console.video).tableRows;
    const int lastTop = playerCount(view.team) - (tableRows - 1);
    view.top = std::max(
        1, std::min(std::clamp(view.top, view.selected - (tableRows - 1), view.selected), lastTop));
    // The whole screen is drawn anew: over any message, and without the cell
    // cursor, which the pass paints again.
    state.flags.statusMessageShown = false;
    state.cursor.painted = false;
    drawScreenFrame(screenOf(state));
    drawTable(screenOf(state), view.keyBase + view.top);
    highlightSelected(screenOf(state));
    return true;
}

}  // namespace rink
