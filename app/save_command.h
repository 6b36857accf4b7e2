#pragma once
#include <string_view>

#include "app/editor_state.h"

namespace rink {

// Writes both files; on failure "Write error!" stands on the status row and
// `modified` keeps its value.
void saveDatabase(EditorState& state);

// A message of up to 12 characters over the end of the legend, columns 56..67
// of the status row, white on black; it stays until the next key.
void showStatusMessage(Console& console, std::string_view text);

}  // namespace rink
