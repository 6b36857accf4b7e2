#pragma once
#include <cstdint>
#include <string_view>

#include "edit/edit_session.h"

namespace rink {

enum class PressOrder : std::uint8_t { left, right };

// Where an edit's walk stopped: the last cell it opened, and whether a click
// ended a cell of it (one that moves the edit to another cell too).
struct WalkEnd {
    int column;
    int row;
    bool clicked = false;
};

void cyclePosition(EditSession& session, int row, PressOrder order);
void toggleHand(EditSession& session, int row);
WalkEnd editJerseyNumbers(EditSession& session, int row);
WalkEnd editSkaterRatings(EditSession& session, int column, int row);
WalkEnd editGoalieRatings(EditSession& session, int column, int row);
// One step of the rating scale up (steps 1) or down (-1) in the rating cell
// at `column`; a value at the end of the scale, or outside it, stays.
void stepRating(EditSession& session, int column, int row, int steps);
void editName(EditSession& session);
// The name edit with the selected player's name in the field to be mended.
void editNameInPlace(EditSession& session);
void storeName(KeyRecord& key, std::string_view text);

}  // namespace rink
