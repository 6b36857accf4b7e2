#pragma once
// The screen follows the display: the full 25 rows, or the compact 24 rows
// with one table row less on a display of exactly 24 rows.
#include "app/editor_state.h"

namespace rink {

// The screen takes the rows the display has room for (the full 25 where
// neither fits, for the size notice to stand in place of it), and the pointer
// is confined to its table rows and the arrow column. Before the first screen.
void fitScreenRows(EditorState& state);

// Between two passes of the main loop: a display that now takes the other
// layout gets it, drawn whole, with the team, the selection and the cell
// cursor kept; the top moves as little as keeps the selected player on the
// table. True when the layout changed.
bool followScreenRows(EditorState& state);

}  // namespace rink
