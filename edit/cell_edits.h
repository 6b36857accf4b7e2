#pragma once
#include <cstdint>
#include <string_view>

#include "edit/table_edit.h"

namespace rink {

enum class PressOrder : std::uint8_t { left, right };

// Where an edit's walk stopped: the last cell it opened, and whether a click
// ended a cell of it (one that moves the edit to another cell too).
struct WalkEnd {
    int column;
    int row;
    bool clicked = false;
};

void cyclePosition(TableEdit& edit, int row, PressOrder order);
void toggleHand(TableEdit& edit, int row);
WalkEnd editJerseyNumbers(TableEdit& edit, const Walk& walk, int row);
WalkEnd editSkaterRatings(TableEdit& edit, const Walk& walk, int column, int row);
WalkEnd editGoalieRatings(TableEdit& edit, const Walk& walk, int column, int row);
// One step of the rating scale up (steps 1) or down (-1) in the rating cell
// at `column`; a value at the end of the scale, or outside it, stays.
void stepRating(TableEdit& edit, int column, int row, int steps);
// The name edit of the selected player, `firstKey` its first typed key (0
// for none). Returns the edit's last poll: the pointer cell and the presses
// it found, for the rest of the main loop's pass to act on.
MouseSample editName(TableEdit& edit, std::uint8_t firstKey);
// The same with the selected player's name in the field to be mended.
MouseSample editNameInPlace(TableEdit& edit);
void storeName(KeyRecord& key, std::string_view text);

}  // namespace rink
