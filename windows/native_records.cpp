#include "windows/native_records.h"

namespace rink {

// The translation's values are the console's.
static_assert(kConsoleRightAltPressed == RIGHT_ALT_PRESSED);
static_assert(kConsoleLeftAltPressed == LEFT_ALT_PRESSED);
static_assert(kConsoleRightCtrlPressed == RIGHT_CTRL_PRESSED);
static_assert(kConsoleLeftCtrlPressed == LEFT_CTRL_PRESSED);
static_assert(kConsoleShiftPressed == SHIFT_PRESSED);
static_assert(kConsoleLeftButton == FROM_LEFT_1ST_BUTTON_PRESSED);
static_assert(kConsoleRightButton == RIGHTMOST_BUTTON_PRESSED);
static_assert(kConsoleMouseMoved == MOUSE_MOVED);
static_assert(kConsoleDoubleClick == DOUBLE_CLICK);
static_assert(kConsoleMouseWheeled == MOUSE_WHEELED);
static_assert(kConsoleMouseHWheeled == MOUSE_HWHEELED);
static_assert(kVirtualKeyMenu == VK_MENU);
static_assert(kVirtualKeyPageUp == VK_PRIOR);
static_assert(kVirtualKeyPageDown == VK_NEXT);
static_assert(kVirtualKeyEnd == VK_END);
static_assert(kVirtualKeyHome == VK_HOME);
static_assert(kVirtualKeyLeft == VK_LEFT);
static_assert(kVirtualKeyUp == VK_UP);
static_assert(kVirtualKeyRight == VK_RIGHT);
static_assert(kVirtualKeyDown == VK_DOWN);
static_assert(kVirtualKeyInsert == VK_INSERT);
static_assert(kVirtualKeyDelete == VK_DELETE);
static_assert(kVirtualKeyF1 == VK_F1 && kVirtualKeyF1 + 9 == VK_F10);

ConsoleRecord consoleRecordOf(const INPUT_RECORD& record) {
    ConsoleRecord r;
    switch (record.EventType) {
        case KEY_EVENT: {
            const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
            r.kind = ConsoleRecord::Kind::key;
            r.keyDown = k.bKeyDown != FALSE;
            r.repeatCount = k.wRepeatCount;
            r.virtualKey = k.wVirtualKeyCode;
            r.scanCode = k.wVirtualScanCode;
            r.character = static_cast<std::uint16_t>(k.uChar.UnicodeChar);
            r.controlState = k.dwControlKeyState;
            break;
        }
        case MOUSE_EVENT: {
            const MOUSE_EVENT_RECORD& m = record.Event.MouseEvent;
            r.kind = ConsoleRecord::Kind::mouse;
            r.column = m.dwMousePosition.X;
            r.row = m.dwMousePosition.Y;
            r.buttons = m.dwButtonState;
            r.mouseFlags = m.dwEventFlags;
            break;
        }
        case WINDOW_BUFFER_SIZE_EVENT:
            r.kind = ConsoleRecord::Kind::size;
            break;
        default:
            break;
    }
    return r;
}

}  // namespace rink
