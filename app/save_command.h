#pragma once
#include <string_view>

#include "app/editor_state.h"
#include "roster/save.h"

namespace rink {

// Why nothing is written beside the files any more: their directory was
// moved away or another put in its place since they were loaded.
inline constexpr std::string_view kDirectoryMovedText =
    "Game directory moved or replaced since loading; nothing written";

// Writes both files and returns how it went. Saved: `modified` is clear and
// nothing is drawn. Otherwise a message stands on the status row (the bell
// with it) and `modified` keeps its value: "Write error!", or one that says
// which file changed on disk, that the backups or the journal could not be
// made, and what the next F1 does then.
SaveResult saveDatabase(EditorState& state);

// A message on the status row from column 56 on (a longer one ends before
// the indicators), white on black, whatever window and colours the caller
// had set; it stands until the next key.
void showStatusMessage(EditorState& state, std::string_view text);

}  // namespace rink
