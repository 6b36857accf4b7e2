#include "edit/cell_edits.h"
namespace rink {
void cyclePosition(EditorState&, int, PressOrder) {}
void toggleHand(EditorState&, int) {}
void editJerseyNumbers(EditorState&, int) {}
void editSkaterRatings(EditorState&, int, int) {}
void editGoalieRatings(EditorState&, int, int) {}
void editName(EditorState&) {}
void storeName(KeyRecord&, std::string_view) {}
}  // namespace rink
