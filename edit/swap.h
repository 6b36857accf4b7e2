#pragma once
#include <array>
#include <cstdint>

#include "screen/editor_state.h"

namespace rink {

void markPlayer(EditorState& state);
void completeSwap(EditorState& state);

}  // namespace rink
