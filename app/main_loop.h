#pragma once
#include <cstdint>

#include "app/editor_state.h"

namespace rink {

void mainLoop(EditorState& state);
void cancelSwap(EditorState& state);
// One line of the table back or forward; the selection stays in view.
void scrollBack(EditorState& state);
void scrollForward(EditorState& state);
// Changes to the team of the player in `keySlot`, scrolls him into view and
// selects him; the whole table is drawn again when the view moves or when
// `redraw` asks for it.
void showPlayer(EditorState& state, int keySlot, bool redraw);

}  // namespace rink
