#pragma once
#include "app/editor_state.h"

namespace rink {

// Writes both files; on failure "Write error!" stands on the status row and
// `modified` keeps its value.
void saveDatabase(EditorState& state);

}  // namespace rink
