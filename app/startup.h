#pragma once
#include "screen/editor_state.h"

namespace rink {

// Start-up, main loop and exit; returns the exit code.
int runEditor(EditorState& state, int argc, const char* const* argv);

}  // namespace rink
