#pragma once
#include "app/editor_state.h"

namespace rink {

// Start-up, main loop and exit; returns the exit code.
int runEditor(EditorState& state, int argc, const char* const* argv);

// After a good load: the initial view of team 1 and the first screen
// (frame, table, pointer shown, first player highlighted).
void drawFirstScreen(EditorState& state);

}  // namespace rink
