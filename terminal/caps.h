#pragma once
// What the terminal description says about the terminal, read once when the
// session begins and handed to the parts that need it: the input parser takes
// the key strings and the mouse, the painter what it draws with (and a test
// can hand either any terminal's).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/colours.h"

namespace rink {

// A key string of the description and the DOS key it is.
struct KeyString {
    std::string bytes;
    std::uint8_t code = 0;  // 0: an extended key with `scan`
    std::uint8_t scan = 0;
};

struct TermCaps {
    // Input: the description's key strings that open with ESC (a single
    // control byte stays the control key it is).
    std::vector<KeyString> keys;
    // The description has a mouse-report key ("kmous").
    bool mouse = false;
    // Its reports open with CSI, as xterm's do: drags need mode 1002 too.
    bool xtermMouse = false;

    // Output: string capabilities as the description holds them, by their
    // terminfo names: parameters not filled in, padding not taken out; empty
    // where the description lacks one.
    std::string cup, hpa, vpa, cuf, cub1, cud1;  // cursor moves
    std::string csr, ind, indn, ri, rin;         // scroll region and scrolls
    std::string smglr, mgc;                      // left and right margins, and all margins off
    std::string el, clear;                       // erases
    std::string sgr0, bold, blink, rev, setaf, setab;
    std::string civis, cnorm, bel;
    std::string smcup, rmcup, smkx, rmkx;  // full-screen and keypad modes
    std::string smacs, rmacs, enacs;       // the alternate character set
    // For each line-drawing character of the VT100 set, what the terminal
    // wants sent in the alternate set; 0 where it has none.
    std::array<char, 128> acs{};
    bool backColourErase = false;  // bce: erases take the pen's background
    ColourDepth depth = ColourDepth::none;

    // The terminal speaks UTF-8. Otherwise its characters arrive as single
    // bytes, with 0x80..0x9F the 8-bit controls, and only bytes below 128
    // are sent to it.
    bool utf8 = true;
};

// Fills in the output side of the description in force.
void readOutputCapabilities(TermCaps& caps);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) says UTF-8, as it was
// when the program first asked: the terminal's encoding.
bool userLocaleIsUtf8();

}  // namespace rink

namespace rink {

// The common xterm-compatible set, for a terminal whose description this
// system lacks (one connected from elsewhere): cursor moves, scroll region,
// 16 colours, the alternate screen and character set, keypad mode. The keys
// and mouse reports of that set are the parser's own forms.
TermCaps builtInTermCaps();

}  // namespace rink
