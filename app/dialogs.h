#pragma once
#include "app/editor_state.h"

namespace rink {

void quitDialog(EditorState& state);
void helpDialog(EditorState& state);
// Every key, mouse action and mark of the editor, a page at a time.
void keysDialog(EditorState& state);

}  // namespace rink
