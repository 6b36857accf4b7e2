#pragma once
// The fixed frame: header, separator, empty grid, goalie header, status row,
// arrow buttons, indicators and the team title.
#include <array>
#include <cstdint>
#include <string_view>

#include "screen/layout.h"
#include "screen/roster_screen.h"

namespace rink {

// The five 73-character row texts, as code-page-437 bytes.
extern const std::string_view kHeaderText;
extern const std::string_view kSeparatorText;
extern const std::string_view kEmptyRowText;
extern const std::string_view kGoalieHeaderText;
extern const std::string_view kStatusText;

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

void drawHeaderAndStatus(const RosterScreen& screen);
// The unsaved-changes indicator alone, after a command that may have changed `modified`.
void drawUnsavedIndicator(Console& console, bool modified);
void drawScreenFrame(const RosterScreen& screen);

}  // namespace rink
