#pragma once
// The fixed frame: header, separator, empty grid, goalie header, status row,
// arrow buttons, indicators and the team title.
#include <array>
#include <cstdint>
#include <string_view>

#include "screen/editor_state.h"

namespace rink {

// The five 73-character row texts, as code-page-437 bytes.
extern const std::string_view kHeaderText;
extern const std::string_view kSeparatorText;
extern const std::string_view kEmptyRowText;
extern const std::string_view kGoalieHeaderText;
extern const std::string_view kStatusText;

// The arrow buttons of column 75; the main loop maps the same rows to its commands.
inline constexpr int kArrowColumn = 75;
inline constexpr int kTeamBackRow = 9;
inline constexpr int kTeamForwardRow = 10;
inline constexpr int kScrollBackRow = 12;
inline constexpr int kScrollForwardRow = 13;

struct ArrowButton {
    int row;
    std::uint8_t glyph;  // code page 437
};
inline constexpr std::array<ArrowButton, 4> kArrowButtons = {{
    {kTeamBackRow, 30},       // up triangle
    {kTeamForwardRow, 31},    // down triangle
    {kScrollBackRow, 24},     // up arrow
    {kScrollForwardRow, 25},  // down arrow
}};

void drawHeaderAndStatus(EditorState& state);
void drawScreenFrame(EditorState& state);

}  // namespace rink
