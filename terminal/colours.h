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
    short foreground = 0;
    short background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// The richest depth that the terminal's number of colours ("colors") holds;
// a description without the number gives a negative one.
ColourDepth colourDepthFor(int colours);

// Low nibble foreground, bits 4..6 background, bit 7 blink.
TerminalStyle terminalStyle(std::uint8_t attribute, ColourDepth depth);

}  // namespace rink
