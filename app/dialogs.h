#pragma once
#include <cstdint>

#include "app/editor_state.h"

namespace rink {

// What the QUIT dialog answers: leave (Y, once the files are saved, or N),
// or stay (C, Esc, or a Y whose save failed: the changes are not lost).
enum class QuitChoice : std::uint8_t { leave, stay };

QuitChoice quitDialog(EditorState& state);
void helpDialog(EditorState& state);
// Every key, mouse action and mark of the editor, a page at a time.
void keysDialog(EditorState& state);

}  // namespace rink
