#pragma once
// The fixed frame: header, separator, empty grid, goalie header, status row
// (screen/status_row.h), arrow buttons and the team title.
#include <array>
#include <cstdint>
#include <string_view>

#include "screen/layout.h"
#include "screen/roster_screen.h"
#include "screen/status_row.h"

namespace rink {

// The 73-character row texts, as code-page-437 bytes; the status row's legend
// is screen/status_row.h's.
extern const std::string_view kHeaderText;
extern const std::string_view kSeparatorText;
extern const std::string_view kEmptyRowText;
extern const std::string_view kGoalieHeaderText;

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
void drawScreenFrame(const RosterScreen& screen);

}  // namespace rink
