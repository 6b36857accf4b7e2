#include "screen/table.h"
namespace rink {
std::string ratingText(int, int) { return {}; }
void drawPlayerName(Console&, const KeyRecord&) {}
void drawPlayerIdentity(EditorState&, int) {}
void drawSkaterCell(EditorState&, int, int) {}
void drawGoalieCell(EditorState&, int, int) {}
void drawTable(EditorState&, int) {}
void scrollViewForward(EditorState&) {}
void scrollViewBack(EditorState&) {}
void highlightSelected(EditorState&) {}
}  // namespace rink
