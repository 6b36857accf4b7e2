#include "windows/console_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/input_port.h"
#include "console/key_codes.h"
#include "cp437/cp437.h"

namespace rink {

namespace {

struct VirtualKey {
    std::uint16_t virtualKey;
    NamedKey key;
};

constexpr std::uint16_t functionKey(int index) {
    return static_cast<std::uint16_t>(kVirtualKeyF1 + index);
}

// F1..F10 and the cursor pad; their DOS codes are the shared table's.
constexpr std::array<VirtualKey, 20> kVirtualKeys = {{
    {functionKey(0), NamedKey::f1},        {functionKey(1), NamedKey::f2},
    {functionKey(2), NamedKey::f3},        {functionKey(3), NamedKey::f4},
    {functionKey(4), NamedKey::f5},        {functionKey(5), NamedKey::f6},
    {functionKey(6), NamedKey::f7},        {functionKey(7), NamedKey::f8},
    {functionKey(8), NamedKey::f9},        {functionKey(9), NamedKey::f10},
    {kVirtualKeyHome, NamedKey::home},     {kVirtualKeyUp, NamedKey::up},
    {kVirtualKeyPageUp, NamedKey::pageUp}, {kVirtualKeyLeft, NamedKey::left},
    {kVirtualKeyRight, NamedKey::right},   {kVirtualKeyEnd, NamedKey::end},
    {kVirtualKeyDown, NamedKey::down},     {kVirtualKeyPageDown, NamedKey::pageDown},
    {kVirtualKeyInsert, NamedKey::ins},    {kVirtualKeyDelete, NamedKey::del},
}};

constexpr std::uint32_t kAlt = kConsoleLeftAltPressed | kConsoleRightAltPressed;
constexpr std::uint32_t kCtrl = kConsoleLeftCtrlPressed | kConsoleRightCtrlPressed;
constexpr std::uint32_t kModifiers = kAlt | kCtrl | kConsoleShiftPressed;
constexpr int kWheelNotch = 120;  // one notch of the wheel's turn
// A key held down repeats some 30 times a second, so one read never brings
// more than this; a larger count (sent, not typed) would only stall the editor.
constexpr std::uint16_t kMostRepeats = 32;

constexpr std::array<std::pair<std::uint32_t, std::uint8_t>, 2> kButtons = {{
    {kConsoleLeftButton, 0},
    {kConsoleRightButton, 1},
}};

std::optional<InputEvent> characterKey(std::uint16_t ch) {
    // Keyboards give Enter as CR; Ctrl-Backspace gives DEL, taken as Backspace
    // as on a terminal.
    if (ch == u'\n' || ch == u'\r') {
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

std::optional<InputEvent> keyFrom(const ConsoleRecord& k) {
    const std::uint16_t ch = k.character;
    const std::uint32_t held = k.controlState;
    if (!k.keyDown) {
        // A character typed as Alt and digits on the number pad comes with
        // the release of Alt.
        return k.virtualKey == kVirtualKeyMenu && ch != 0 ? characterKey(ch) : std::nullopt;
    }
    if (ch != 0) {
        // Alt with a letter is a command elsewhere, and the console's form of
        // a terminal sequence it does not know; Ctrl and Alt together (AltGr)
        // type characters.
        const bool altOnly = (held & kAlt) != 0 && (held & kCtrl) == 0;
        if (altOnly) {
            return std::nullopt;
        }
        // Shift-Tab types the tab that Tab types, but is a key of its own.
        if (ch == kTabKey && (held & kModifiers) == kConsoleShiftPressed) {
            return keyEvent(dosKeyOf(NamedKey::tabKey, KeyModifier::shift));
        }
        return characterKey(ch);
    }
    // Only the plain keys, as on a terminal: Shift-F1 is no F1.
    if ((held & kModifiers) != 0) {
        return std::nullopt;
    }
    for (const VirtualKey& v : kVirtualKeys) {
        if (v.virtualKey == k.virtualKey) {
            return keyEvent(dosKeyOf(v.key, KeyModifier::none));
        }
    }
    return std::nullopt;
}

InputEvent mouseEvent(InputEvent::Kind kind, int button, const ConsoleRecord& at) {
    InputEvent e;
    e.kind = kind;
    e.button = static_cast<std::uint8_t>(button);
    e.column = at.column + 1;
    e.row = at.row + 1;
    return e;
}

}  // namespace

std::vector<InputEvent> ConsoleInputTranslator::translate(const ConsoleRecord& record) {
    std::vector<InputEvent> events;
    if (record.kind == ConsoleRecord::Kind::mouse) {
        return mouse(record);
    }
    if (record.kind != ConsoleRecord::Kind::key) {
        return events;
    }
    if (const auto event = keyFrom(record)) {
        // A held key comes as one record with a count.
        events.assign(std::clamp<std::uint16_t>(record.repeatCount, 1, kMostRepeats), *event);
    }
    return events;
}

std::vector<InputEvent> ConsoleInputTranslator::mouse(const ConsoleRecord& m) {
    using Kind = InputEvent::Kind;
    std::vector<InputEvent> events;
    if ((m.mouseFlags & kConsoleMouseWheeled) != 0) {
        // The high word is the turn, positive away from the user, in steps of 120.
        const auto delta = static_cast<std::int16_t>(m.buttons >> 16);
        int notches = -(delta / kWheelNotch);
        if (notches == 0 && delta != 0) {
            notches = delta > 0 ? -1 : 1;
        }
        if (notches != 0) {
            InputEvent e = mouseEvent(Kind::wheel, 0, m);
            e.notches = notches;
            events.push_back(e);
        }
        return events;
    }
    if ((m.mouseFlags & kConsoleMouseHWheeled) != 0) {
        return events;
    }
    // Presses before releases, as the hand makes them within one record.
    const std::uint32_t now = m.buttons;
    for (const auto& [mask, button] : kButtons) {
        if ((now & mask) != 0 && (buttons_ & mask) == 0) {
            events.push_back(mouseEvent(Kind::mousePress, button, m));
        }
    }
    for (const auto& [mask, button] : kButtons) {
        if ((now & mask) == 0 && (buttons_ & mask) != 0) {
            events.push_back(mouseEvent(Kind::mouseRelease, button, m));
        }
    }
    buttons_ = now;
    if (events.empty() && (m.mouseFlags & kConsoleMouseMoved) != 0) {
        events.push_back(mouseEvent(Kind::mouseMove, 0, m));
    }
    return events;
}

}  // namespace rink
