#pragma once
#include "screen/editor_state.h"

namespace rink {

void quitDialog(EditorState& state);
void helpDialog(EditorState& state);

}  // namespace rink
