#pragma once
// The fixed frame: header, separator, empty grid, goalie header, status row,
// arrow buttons, indicators and the team title.
#include <string_view>

#include "screen/editor_state.h"

namespace rink {

// The five 73-character row texts, as code-page-437 bytes.
extern const std::string_view kHeaderText;
extern const std::string_view kSeparatorText;
extern const std::string_view kEmptyRowText;
extern const std::string_view kGoalieHeaderText;
extern const std::string_view kStatusText;

void drawHeaderAndStatus(EditorState& state);
void drawScreenFrame(EditorState& state);

}  // namespace rink
