#pragma once
// What the terminal's input means: typed characters, the key sequences of
// xterm-like terminals and mouse reports, turned into the keyboard and mouse
// events of the text screen (DOS key codes, cells counted from 1). The
// grammar that cuts the bytes into these pieces is sequence_grammar.h's.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/backend.h"
#include "console/input_port.h"

namespace rink {

// One complete escape or control sequence, as the parser read it.
struct ControlSequence {
    enum class Kind : std::uint8_t {
        escape,     // ESC, intermediates, final byte
        csi,        // CSI parameters intermediates final
        ss3,        // SS3, with the parameters some terminals put after it
        bracketed,  // CSI [ and one more byte: the Linux console's F1..F5
    };
    static constexpr int kMaxParams = 16;
    // A parameter above this is kept at it: a number never wraps.
    static constexpr int kParamCeiling = 9999;

    Kind kind = Kind::escape;
    std::uint8_t marker = 0;  // a private marker '<' '=' '>' '?' before the parameters
    std::uint8_t final = 0;
    std::uint8_t intermediates = 0;  // how many
    std::uint8_t intermediate = 0;   // the last of them
    bool malformed = false;          // bytes out of order, sub-parameters, too many parameters
    std::uint8_t paramCount = 0;
    std::array<int, kMaxParams> params{};  // -1 where a parameter was left empty
};

// A mouse report: SGR (CSI < b ; x ; y M or m), the decimal form without
// the '<', or the three bytes after CSI M. `button` is the report's button
// code, coordinates as reported (1-based).
struct MouseReport {
    int button = 0;
    int column = 0;
    int row = 0;
    bool sgr = false;  // the release is told by `released`, with its button
    bool released = false;
};

// The left and right buttons held down by X10-style presses, whose release
// does not say which button went up.
struct HeldButtons {
    bool left = false;
    bool right = false;
};

// A character typed on its own: control codes are their own key codes
// (CR and LF are Enter, DEL and BS Backspace); others their code-page-437
// code, nothing if the code page has none.
std::optional<InputEvent> keyOfCharacter(char32_t ch);

// The key a sequence encodes, with its modifiers, or nothing: Alt with a
// key, replies and everything else without a meaning here are dropped.
std::optional<InputEvent> keyOfSequence(const ControlSequence& sequence);

// A terminal's answer to a mode request (CSI ? mode $ p): CSI ? mode ;
// state $ y, state 0 when the terminal does not know the mode, 1 or 2 when
// it is set or reset, 3 or 4 when it is set or reset for good.
struct ModeReport {
    int mode = 0;
    int state = 0;
};
inline constexpr int kLeftRightMarginMode = 69;
std::optional<ModeReport> modeReportOf(const ControlSequence& sequence);
// The terminal knows the mode and it is, or can be, set.
constexpr bool modeCanBeSet(int state) {
    return state >= 1 && state <= 3;
}

// True when a CSI sequence is a mouse report; fills `report`.
bool mouseReportOf(const ControlSequence& sequence, MouseReport& report);

// The events of one mouse report on the 80 x 25 screen: presses of the left
// and right buttons and wheel turns inside it, releases and motion with the
// cell clamped to it; the middle and further buttons act as neither.
void eventsOfMouseReport(const MouseReport& report, HeldButtons& held,
                         std::vector<InputEvent>& out);

}  // namespace rink
