#include "windows/input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "console/cp437.h"
#include "console/key_codes.h"

namespace rink {

namespace {

struct ExtendedKey {
    WORD virtualKey;
    std::uint8_t scan;
};

// The same keys the terminal knows, with their DOS scan codes.
constexpr std::array<ExtendedKey, 20> kExtendedKeys = {{
    {VK_F1, 59},   {VK_F2, 60},   {VK_F3, 61},    {VK_F4, 62},     {VK_F5, 63},
    {VK_F6, 64},   {VK_F7, 65},   {VK_F8, 66},    {VK_F9, 67},     {VK_F10, 68},
    {VK_HOME, 71}, {VK_UP, 72},   {VK_PRIOR, 73}, {VK_LEFT, 75},   {VK_RIGHT, 77},
    {VK_END, 79},  {VK_DOWN, 80}, {VK_NEXT, 81},  {VK_INSERT, 82}, {VK_DELETE, 83},
}};

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD kModifiers = kAlt | kCtrl | SHIFT_PRESSED;
constexpr int kWheelNotch = 120;  // WHEEL_DELTA
// A key held down repeats some 30 times a second, so one read never brings
// more than this; a larger count (sent, not typed) would only stall the editor.
constexpr WORD kMostRepeats = 32;

constexpr std::array<std::pair<DWORD, std::uint8_t>, 2> kButtons = {{
    {FROM_LEFT_1ST_BUTTON_PRESSED, 0},
    {RIGHTMOST_BUTTON_PRESSED, 1},
}};

InputEvent keyEvent(std::uint8_t code, std::uint8_t scan = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.code = code;
    e.scan = scan;
    return e;
}

std::optional<InputEvent> characterKey(wchar_t ch) {
    // Keyboards give Enter as CR; Ctrl-Backspace gives DEL, taken as Backspace
    // as on a terminal.
    if (ch == L'\n' || ch == L'\r') {
        return keyEvent(kEnterKey);
    }
    if (ch == 0x7F) {
        return keyEvent(kBackspaceKey);
    }
    if (ch < 0x20) {
        return keyEvent(static_cast<std::uint8_t>(ch));
    }
    // Half of a character beyond the first 65,536: code page 437 has none of them.
    if (ch >= 0xD800 && ch <= 0xDFFF) {
        return std::nullopt;
    }
    if (const auto code = cp437FromUnicode(static_cast<char32_t>(ch))) {
        return keyEvent(*code);
    }
    return std::nullopt;
}

std::optional<InputEvent> keyFrom(const KEY_EVENT_RECORD& k) {
    const wchar_t ch = k.uChar.UnicodeChar;
    const DWORD held = k.dwControlKeyState;
    if (!k.bKeyDown) {
        // A character typed as Alt and digits on the number pad comes with
        // the release of Alt.
        return k.wVirtualKeyCode == VK_MENU && ch != 0 ? characterKey(ch) : std::nullopt;
    }
    if (ch != 0) {
        // Alt with a letter is a command elsewhere, and the console's form of
        // a terminal sequence it does not know; Ctrl and Alt together (AltGr)
        // type characters.
        const bool altOnly = (held & kAlt) != 0 && (held & kCtrl) == 0;
        return altOnly ? std::nullopt : characterKey(ch);
    }
    // Only the plain keys, as on a terminal: Shift-F1 is no F1.
    if ((held & kModifiers) != 0) {
        return std::nullopt;
    }
    for (const ExtendedKey& e : kExtendedKeys) {
        if (e.virtualKey == k.wVirtualKeyCode) {
            return keyEvent(kExtendedKey, e.scan);
        }
    }
    return std::nullopt;
}

InputEvent mouseEvent(InputEvent::Kind kind, int button, COORD at) {
    InputEvent e;
    e.kind = kind;
    e.button = static_cast<std::uint8_t>(button);
    e.column = at.X + 1;
    e.row = at.Y + 1;
    return e;
}

}  // namespace

std::vector<InputEvent> ConsoleInputTranslator::translate(const INPUT_RECORD& record) {
    std::vector<InputEvent> events;
    if (record.EventType == MOUSE_EVENT) {
        return mouse(record.Event.MouseEvent);
    }
    if (record.EventType != KEY_EVENT) {
        return events;
    }
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    if (const auto event = keyFrom(k)) {
        // A held key comes as one record with a count.
        events.assign(std::clamp<WORD>(k.wRepeatCount, 1, kMostRepeats), *event);
    }
    return events;
}

std::vector<InputEvent> ConsoleInputTranslator::mouse(const MOUSE_EVENT_RECORD& m) {
    using Kind = InputEvent::Kind;
    std::vector<InputEvent> events;
    if ((m.dwEventFlags & MOUSE_WHEELED) != 0) {
        // The high word is the turn, positive away from the user, in steps of 120.
        const auto delta = static_cast<short>(HIWORD(m.dwButtonState));
        int notches = -(delta / kWheelNotch);
        if (notches == 0 && delta != 0) {
            notches = delta > 0 ? -1 : 1;
        }
        if (notches != 0) {
            InputEvent e = mouseEvent(Kind::wheel, 0, m.dwMousePosition);
            e.notches = notches;
            events.push_back(e);
        }
        return events;
    }
    if ((m.dwEventFlags & MOUSE_HWHEELED) != 0) {
        return events;
    }
    // Presses before releases, as the hand makes them within one record.
    const DWORD now = m.dwButtonState;
    for (const auto& [mask, button] : kButtons) {
        if ((now & mask) != 0 && (buttons_ & mask) == 0) {
            events.push_back(mouseEvent(Kind::mousePress, button, m.dwMousePosition));
        }
    }
    for (const auto& [mask, button] : kButtons) {
        if ((now & mask) == 0 && (buttons_ & mask) != 0) {
            events.push_back(mouseEvent(Kind::mouseRelease, button, m.dwMousePosition));
        }
    }
    buttons_ = now;
    if (events.empty() && (m.dwEventFlags & MOUSE_MOVED) != 0) {
        events.push_back(mouseEvent(Kind::mouseMove, 0, m.dwMousePosition));
    }
    return events;
}

}  // namespace rink
