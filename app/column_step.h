#pragma once
// A whole column at once: the rating under the cell cursor stepped by one
// step of the scale (5) for every player of the same kind in the team.
#include "app/editor_state.h"

namespace rink {

// `steps` is +1 or -1. A player whose rating would leave 25..100, or whose
// byte is already off the scale, keeps it. One change in the history, which
// one undo takes back; the status row says how many players changed.
void stepWholeColumn(EditorState& state, int steps);

// F9 and F8 with the cell cursor on a rating.
void stepColumnUp(EditorState& state);
void stepColumnDown(EditorState& state);

}  // namespace rink
