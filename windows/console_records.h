#pragma once
// Console input records turned into the keyboard and mouse events of the text
// screen: DOS key codes and mouse cells counted from 1. The translation reads
// a record of our own with the console's values, which the Windows backend
// fills from the console's records, so that it builds and is tested on every
// system.
#include <cstdint>
#include <vector>

#include "console/backend.h"

namespace rink {

// What the translation reads of one console input record.
struct ConsoleRecord {
    enum class Kind : std::uint8_t { other, key, mouse, size };
    Kind kind = Kind::other;
    // key
    bool keyDown = false;
    std::uint16_t repeatCount = 0;
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    std::uint16_t character = 0;     // UTF-16, 0 for none
    std::uint32_t controlState = 0;  // the modifiers held, kConsole...Pressed
    // mouse: the cell counted from 0, the buttons held, what happened
    int column = 0;
    int row = 0;
    std::uint32_t buttons = 0;
    std::uint32_t mouseFlags = 0;
};

// The console's values for the fields above.
inline constexpr std::uint32_t kConsoleRightAltPressed = 0x0001;
inline constexpr std::uint32_t kConsoleLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kConsoleRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kConsoleLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kConsoleShiftPressed = 0x0010;

inline constexpr std::uint32_t kConsoleLeftButton = 0x0001;
inline constexpr std::uint32_t kConsoleRightButton = 0x0002;

inline constexpr std::uint32_t kConsoleMouseMoved = 0x0001;
inline constexpr std::uint32_t kConsoleDoubleClick = 0x0002;
inline constexpr std::uint32_t kConsoleMouseWheeled = 0x0004;
inline constexpr std::uint32_t kConsoleMouseHWheeled = 0x0008;

// The virtual keys the translation knows.
inline constexpr std::uint16_t kVirtualKeyMenu = 0x12;  // Alt
inline constexpr std::uint16_t kVirtualKeyPageUp = 0x21;
inline constexpr std::uint16_t kVirtualKeyPageDown = 0x22;
inline constexpr std::uint16_t kVirtualKeyEnd = 0x23;
inline constexpr std::uint16_t kVirtualKeyHome = 0x24;
inline constexpr std::uint16_t kVirtualKeyLeft = 0x25;
inline constexpr std::uint16_t kVirtualKeyUp = 0x26;
inline constexpr std::uint16_t kVirtualKeyRight = 0x27;
inline constexpr std::uint16_t kVirtualKeyDown = 0x28;
inline constexpr std::uint16_t kVirtualKeyInsert = 0x2D;
inline constexpr std::uint16_t kVirtualKeyDelete = 0x2E;
inline constexpr std::uint16_t kVirtualKeyF1 = 0x70;  // F2..F10 follow it

// Keeps what one record needs from the ones before it: the buttons held.
class ConsoleInputTranslator {
public:
    // The events of one record, in the order the hand made them; none for a
    // record that means nothing to the editor (a key release, a bare Shift,
    // focus, menu and size records, a character outside code page 437).
    std::vector<InputEvent> translate(const ConsoleRecord& record);

private:
    std::vector<InputEvent> mouse(const ConsoleRecord& m);

    std::uint32_t buttons_ = 0;
};

}  // namespace rink
