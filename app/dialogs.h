#pragma once
#include "app/editor_state.h"

namespace rink {

void quitDialog(EditorState& state);
void helpDialog(EditorState& state);

}  // namespace rink
