#pragma once
// Escape sequences that the terminal library does not know reach the program
// as their separate bytes: an Esc, then "[", digits and a final letter. Taken
// one by one they would be the Esc key and then typed characters (a letter
// starts a name edit), so they are dropped whole.
#include <cstdint>
#include <optional>
#include <vector>

namespace rink {

// One answer of the library's key read.
struct TerminalCode {
    bool isKeyCode = false;  // a decoded key (KEY_UP, KEY_MOUSE, ...) rather than a character
    std::uint32_t ch = 0;
    bool operator==(const TerminalCode&) const = default;
};

class UnknownSequenceFilter {
public:
    // The codes to act on, in order, now that `code` has arrived.
    std::vector<TerminalCode> feed(TerminalCode code);
    // Nothing more has arrived: an Esc still held back was the Esc key itself.
    std::optional<TerminalCode> settle();

private:
    enum class State : std::uint8_t { plain, afterEsc, controlSequence, singleShift };
    State state_ = State::plain;
};

}  // namespace rink
