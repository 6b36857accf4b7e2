#pragma once
#include <cstdint>
#include <string_view>

#include "edit/edit_session.h"

namespace rink {

enum class PressOrder : std::uint8_t { left, right };

void cyclePosition(EditSession& session, int row, PressOrder order);
void toggleHand(EditSession& session, int row);
void editJerseyNumbers(EditSession& session, int row);
void editSkaterRatings(EditSession& session, int column, int row);
void editGoalieRatings(EditSession& session, int column, int row);
void editName(EditSession& session);
void storeName(KeyRecord& key, std::string_view text);

}  // namespace rink
