#pragma once
// The 21 player rows: identity cells, rating cells, one-line scrolls and the
// highlight of the selected player.
#include <string>

#include "screen/editor_state.h"

namespace rink {

// The two-character text of raw byte b in rating column k.
std::string ratingText(int k, int raw);

// A jersey number right-aligned in two cells (three from 100 on).
void writeJerseyNumber(Console& console, int number);
void drawPlayerName(Console& console, const KeyRecord& key);
void drawPlayerIdentity(EditorState& state, int keyIndex);
void drawSkaterCell(EditorState& state, int k, int skater);
void drawGoalieCell(EditorState& state, int k, int goalie);
void drawTable(EditorState& state, int keyIndex);
void scrollViewForward(EditorState& state);
void scrollViewBack(EditorState& state);
void highlightSelected(EditorState& state);

}  // namespace rink
