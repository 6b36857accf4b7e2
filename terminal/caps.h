#pragma once
// What the terminal description says about the terminal, read once when the
// session begins and handed to the parts that need it: the input parser takes
// the key strings and the mouse, the painter what it draws with.
#include <cstdint>
#include <string>
#include <vector>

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
    // The terminal's characters arrive as UTF-8 (else as single bytes, with
    // 0x80..0x9F the 8-bit controls).
    bool utf8Input = true;
};

}  // namespace rink
