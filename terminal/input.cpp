#include "terminal/input.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <array>

#include "console/cp437.h"
#include "console/key_codes.h"

namespace rink {

namespace {

struct ExtendedKey {
    int terminalKey;
    std::uint8_t scan;
};

constexpr std::array<ExtendedKey, 20> kExtendedKeys = {{
    {KEY_F(1), 59}, {KEY_F(2), 60}, {KEY_F(3), 61},  {KEY_F(4), 62}, {KEY_F(5), 63},
    {KEY_F(6), 64}, {KEY_F(7), 65}, {KEY_F(8), 66},  {KEY_F(9), 67}, {KEY_F(10), 68},
    {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77},
    {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83},
}};

constexpr std::uint32_t kDelete = 127;

InputEvent keyEvent(std::uint8_t code, std::uint8_t scan = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.code = code;
    e.scan = scan;
    return e;
}

InputEvent mouseEvent(InputEvent::Kind kind, int button, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.button = static_cast<std::uint8_t>(button);
    e.column = x + 1;
    e.row = y + 1;
    return e;
}

}  // namespace

std::optional<InputEvent> keyEventFromTerminal(bool isKeyCode, std::uint32_t ch) {
    if (isKeyCode) {
        for (const ExtendedKey& k : kExtendedKeys) {
            if (static_cast<std::uint32_t>(k.terminalKey) == ch) {
                return keyEvent(kExtendedKey, k.scan);
            }
        }
        if (ch == static_cast<std::uint32_t>(KEY_ENTER)) {
            return keyEvent(kEnterKey);
        }
        if (ch == static_cast<std::uint32_t>(KEY_BACKSPACE)) {
            return keyEvent(kBackspaceKey);
        }
        return std::nullopt;
    }
    // Terminals send Enter as CR or LF and Backspace as DEL or BS.
    if (ch == '\r' || ch == '\n') {
        return keyEvent(kEnterKey);
    }
    if (ch == kDelete || ch == kBackspaceKey) {
        return keyEvent(kBackspaceKey);
    }
    if (ch < 0x20) {
        return keyEvent(static_cast<std::uint8_t>(ch));
    }
    if (const auto code = cp437FromUnicode(static_cast<char32_t>(ch))) {
        return keyEvent(*code);
    }
    return std::nullopt;
}

std::vector<InputEvent> mouseEventsFromTerminal(std::uint64_t buttons, int x, int y) {
    using Kind = InputEvent::Kind;
    struct Bit {
        std::uint64_t mask;
        Kind kind;
        int button;
    };
    // Within one report a press comes before a release, as the hand makes them.
    constexpr std::array<Bit, 4> kBits = {{
        {BUTTON1_PRESSED, Kind::mousePress, 0},
        {BUTTON3_PRESSED, Kind::mousePress, 1},
        {BUTTON1_RELEASED, Kind::mouseRelease, 0},
        {BUTTON3_RELEASED, Kind::mouseRelease, 1},
    }};
    std::vector<InputEvent> events;
    for (const Bit& bit : kBits) {
        if ((buttons & bit.mask) != 0) {
            events.push_back(mouseEvent(bit.kind, bit.button, x, y));
        }
    }
    if (events.empty() && (buttons & REPORT_MOUSE_POSITION) != 0) {
        events.push_back(mouseEvent(Kind::mouseMove, 0, x, y));
    }
    return events;
}

}  // namespace rink
