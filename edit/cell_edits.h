#pragma once
#include <string_view>

#include "screen/editor_state.h"

namespace rink {

enum class PressOrder : std::uint8_t { left, right };

void cyclePosition(EditorState& state, int row, PressOrder order);
void toggleHand(EditorState& state, int row);
void editJerseyNumbers(EditorState& state, int row);
void editSkaterRatings(EditorState& state, int column, int row);
void editGoalieRatings(EditorState& state, int column, int row);
void editName(EditorState& state);
void storeName(KeyRecord& key, std::string_view text);

}  // namespace rink
