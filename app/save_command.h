#pragma once
#include <string_view>

#include "app/editor_state.h"

namespace rink {

// Writes both files; on failure a message stands on the status row (the
// bell with it) and `modified` keeps its value: "Write error!", or one that
// says a file changed on disk or the backups could not be made, after which
// the next save writes anyway.
void saveDatabase(EditorState& state);

// A short message on the status row from column 56 on, white on black, whatever
// window and colours the caller had set; it stands until the next key.
void showStatusMessage(EditorState& state, std::string_view text);

}  // namespace rink
