#pragma once
#include <cstdint>

#include "app/editor_state.h"

namespace rink {

void mainLoop(EditorState& state);
std::uint8_t readCommandKey(EditorState& state);
void cancelSwap(EditorState& state);

}  // namespace rink
