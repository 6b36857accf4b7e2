#pragma once
// How a text-screen attribute byte is shown with the colours a terminal offers.
#include <cstdint>

namespace rink {

enum class ColourDepth : std::uint8_t {
    none,     // attributes only: bold for bright, reverse for a coloured background
    eight,    // 8 colours; a bright foreground is the base colour in bold
    sixteen,  // 16 foreground colours, 8 background colours
};

struct TerminalStyle {
    short pair = 0;  // colour pair; pair 0 (the terminal's own colours) is never used for a cell
    short foreground = 0;
    short background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool blankGlyph = false;  // the text would not show: draw a blank instead
};

// The richest depth that the terminal's number of colours and of colour pairs can hold.
ColourDepth colourDepthFor(bool hasColours, int colours, int pairs);

// Low nibble foreground, bits 4..6 background, bit 7 blink.
TerminalStyle terminalStyle(std::uint8_t attribute, ColourDepth depth);

}  // namespace rink
