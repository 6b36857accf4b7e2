#include "terminal/colours.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <array>

namespace rink {

namespace {

// The text screen numbers its colours blue-first (1 blue, 4 red, 6 brown);
// terminals number them red-first. Brown is the terminal's dark yellow.
constexpr std::array<short, 8> kTerminalColourOfDos = {
    COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

constexpr int kBrightOffset = 8;  // terminal colour n + 8 is the bright form of n
constexpr int kBackgrounds = 8;

}  // namespace

ColourDepth colourDepthFor(int colours) {
    if (colours >= 2 * kBrightOffset) {
        return ColourDepth::sixteen;
    }
    if (colours >= kBackgrounds) {
        return ColourDepth::eight;
    }
    return ColourDepth::none;
}

TerminalStyle terminalStyle(std::uint8_t attribute, ColourDepth depth) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    const bool bright = fg >= kBrightOffset;
    TerminalStyle style;
    style.blink = (attribute & 0x80) != 0;
    style.background = kTerminalColourOfDos[static_cast<std::size_t>(bg)];
    style.foreground = kTerminalColourOfDos[static_cast<std::size_t>(fg & 0x07)];
    switch (depth) {
        case ColourDepth::sixteen:
            if (bright) {
                style.foreground = static_cast<short>(style.foreground + kBrightOffset);
            }
            break;
        case ColourDepth::eight:
            style.bold = bright;
            break;
        case ColourDepth::none:
            style.bold = bright;
            style.reverse = bg != 0;
            break;
    }
    return style;
}

}  // namespace rink
