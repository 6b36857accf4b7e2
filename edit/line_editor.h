#pragma once
#include <string>

#include "screen/editor_state.h"

namespace rink {

// Edits one field in place from the cursor; see the run's rules in the source.
// Reads firstKey from state.commandKey, sets state.flags.cancelled and
// state.editorSample, and leaves the press flags in state.sample.
std::string editField(EditorState& state, int maxLength, bool numeric);

}  // namespace rink
