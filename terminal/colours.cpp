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

// 16 x 8 pairs after pair 0, which stays the terminal's own colours.
constexpr int kSixteenColourPairs = 1 + 16 * kBackgrounds;

// An 8-colour terminal offers pairs 0..63, one short of 8 x 8 once pair 0 is
// left alone. Cyan on cyan, which the screens never use, goes without a pair:
// its text would be invisible anyway, and bright text on it shows as white.
constexpr int kEightColourPairs = 8 * kBackgrounds;
constexpr int kPairlessColour = 3;  // cyan, in the text screen's numbering
constexpr int kPairlessStandIn = 7;

short eightColourPair(int fg, int bg) {
    return static_cast<short>((fg ^ kPairlessColour) * kBackgrounds + (bg ^ kPairlessColour));
}

}  // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int pairs) {
    if (!hasColours) {
        return ColourDepth::none;
    }
    if (colours >= 16 && pairs >= kSixteenColourPairs) {
        return ColourDepth::sixteen;
    }
    if (colours >= 8 && pairs >= kEightColourPairs) {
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
            style.pair = static_cast<short>(1 + fg * kBackgrounds + bg);
            break;
        case ColourDepth::eight:
            style.bold = bright;
            style.pair = eightColourPair(fg & 0x07, bg);
            if (style.pair == 0) {
                style.blankGlyph = !bright;
                style.foreground = kTerminalColourOfDos[kPairlessStandIn];
                style.pair = eightColourPair(kPairlessStandIn, bg);
            }
            break;
        case ColourDepth::none:
            style.bold = bright;
            style.reverse = bg != 0;
            break;
    }
    return style;
}

}  // namespace rink
