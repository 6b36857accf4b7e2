#include "screen/frame.h"
namespace rink {
const std::string_view kHeaderText;
const std::string_view kSeparatorText;
const std::string_view kEmptyRowText;
const std::string_view kGoalieHeaderText;
const std::string_view kStatusText;
void drawHeaderAndStatus(EditorState&) {}
void drawScreenFrame(EditorState&) {}
}  // namespace rink
