// Console input records to DOS key codes and mouse events.
#include <gtest/gtest.h>

#include <vector>

#include "windows/input.h"

namespace rink {
namespace {

using Kind = InputEvent::Kind;

INPUT_RECORD keyRecord(bool down, WORD vk, WORD scan, wchar_t ch, DWORD held = 0, WORD repeat = 1) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    r.Event.KeyEvent.wRepeatCount = repeat;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.wVirtualScanCode = scan;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = held;
    return r;
}

INPUT_RECORD mouseRecord(SHORT x, SHORT y, DWORD buttons, DWORD flags = 0) {
    INPUT_RECORD r{};
    r.EventType = MOUSE_EVENT;
    r.Event.MouseEvent.dwMousePosition = {x, y};
    r.Event.MouseEvent.dwButtonState = buttons;
    r.Event.MouseEvent.dwEventFlags = flags;
    return r;
}

struct KeyCase {
    const char* label;
    INPUT_RECORD record;
    std::vector<std::pair<int, int>> codes;  // code, scan of each event
};

TEST(WindowsInput, KeysBecomeDosCodes) {
    const std::vector<KeyCase> cases = {
        {"F1", keyRecord(true, VK_F1, 59, 0), {{0, 59}}},
        {"F10", keyRecord(true, VK_F10, 68, 0), {{0, 68}}},
        {"Down", keyRecord(true, VK_DOWN, 80, 0), {{0, 80}}},
        {"PgDn", keyRecord(true, VK_NEXT, 81, 0), {{0, 81}}},
        {"Del", keyRecord(true, VK_DELETE, 83, 0), {{0, 83}}},
        {"letter", keyRecord(true, 'A', 30, L'a'), {{'a', 0}}},
        {"shifted letter", keyRecord(true, 'A', 30, L'A', SHIFT_PRESSED), {{'A', 0}}},
        {"Enter", keyRecord(true, VK_RETURN, 28, L'\r'), {{13, 0}}},
        {"Backspace", keyRecord(true, VK_BACK, 14, 8), {{8, 0}}},
        {"Ctrl-Backspace", keyRecord(true, VK_BACK, 14, 0x7F, LEFT_CTRL_PRESSED), {{8, 0}}},
        {"Esc", keyRecord(true, VK_ESCAPE, 1, 27), {{27, 0}}},
        {"Ctrl-C", keyRecord(true, 'C', 46, 3, LEFT_CTRL_PRESSED), {{3, 0}}},
        {"code page 437 letter", keyRecord(true, 0, 0, L'\u00e9'), {{0x82, 0}}},
        {"AltGr character",
         keyRecord(true, 'Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
         {{'@', 0}}},
        {"held key", keyRecord(true, VK_DOWN, 80, 0, 0, 3), {{0, 80}, {0, 80}, {0, 80}}},
        {"held letter", keyRecord(true, 'X', 45, L'x', 0, 2), {{'x', 0}, {'x', 0}}},
        {"count of nought", keyRecord(true, 'X', 45, L'x', 0, 0), {{'x', 0}}},
        {"count beyond a held key's", keyRecord(true, VK_DOWN, 80, 0, 0, 20000),
         std::vector<std::pair<int, int>>(32, {0, 80})},
        {"release", keyRecord(false, VK_F1, 59, 0), {}},
        {"released letter", keyRecord(false, 'A', 30, L'a'), {}},
        {"bare Shift", keyRecord(true, VK_SHIFT, 42, 0, SHIFT_PRESSED), {}},
        {"Shift-F1", keyRecord(true, VK_F1, 59, 0, SHIFT_PRESSED), {}},
        {"Ctrl-Down", keyRecord(true, VK_DOWN, 80, 0, LEFT_CTRL_PRESSED), {}},
        {"Alt-letter", keyRecord(true, 'A', 30, L'a', LEFT_ALT_PRESSED), {}},
        {"not in code page 437", keyRecord(true, 0, 0, L'\u20ac'), {}},
        {"half of a pair", keyRecord(true, 0, 0, static_cast<wchar_t>(0xD83D)), {}},
        {"F11", keyRecord(true, VK_F11, 87, 0), {}},
        {"Alt and number pad", keyRecord(false, VK_MENU, 56, L'\u00fc'), {{0x81, 0}}},
    };
    for (const KeyCase& c : cases) {
        ConsoleInputTranslator translator;
        const std::vector<InputEvent> events = translator.translate(c.record);
        ASSERT_EQ(events.size(), c.codes.size()) << c.label;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, Kind::key) << c.label;
            EXPECT_EQ(events[i].code, c.codes[i].first) << c.label;
            EXPECT_EQ(events[i].scan, c.codes[i].second) << c.label;
        }
    }
}

struct MouseStep {
    INPUT_RECORD record;
    std::vector<InputEvent> expected;
};

InputEvent mouse(Kind kind, int button, int column, int row, int notches = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = static_cast<std::uint8_t>(button);
    e.column = column;
    e.row = row;
    e.notches = notches;
    return e;
}

// One translator over a sequence, since presses and releases follow from the
// buttons held before.
TEST(WindowsInput, MouseRecordsBecomePressesReleasesMovesAndWheel) {
    constexpr DWORD left = FROM_LEFT_1ST_BUTTON_PRESSED;
    constexpr DWORD right = RIGHTMOST_BUTTON_PRESSED;
    const std::vector<MouseStep> steps = {
        {mouseRecord(10, 4, 0, MOUSE_MOVED), {mouse(Kind::mouseMove, 0, 11, 5)}},
        {mouseRecord(32, 2, left), {mouse(Kind::mousePress, 0, 33, 3)}},
        {mouseRecord(33, 3, left, MOUSE_MOVED), {mouse(Kind::mouseMove, 0, 34, 4)}},
        {mouseRecord(33, 3, left | right), {mouse(Kind::mousePress, 1, 34, 4)}},
        {mouseRecord(33, 3, 0),
         {mouse(Kind::mouseRelease, 0, 34, 4), mouse(Kind::mouseRelease, 1, 34, 4)}},
        // The second press of a double click has a flag of its own.
        {mouseRecord(5, 6, left), {mouse(Kind::mousePress, 0, 6, 7)}},
        {mouseRecord(5, 6, 0), {mouse(Kind::mouseRelease, 0, 6, 7)}},
        {mouseRecord(5, 6, left, DOUBLE_CLICK), {mouse(Kind::mousePress, 0, 6, 7)}},
        // A release and a press together: the press first.
        {mouseRecord(7, 6, right, MOUSE_MOVED),
         {mouse(Kind::mousePress, 1, 8, 7), mouse(Kind::mouseRelease, 0, 8, 7)}},
        {mouseRecord(7, 6, 0), {mouse(Kind::mouseRelease, 1, 8, 7)}},
        // The wheel: the high word is the turn, positive away from the user.
        {mouseRecord(20, 10, 120u << 16, MOUSE_WHEELED), {mouse(Kind::wheel, 0, 21, 11, -1)}},
        {mouseRecord(20, 10, static_cast<DWORD>(static_cast<WORD>(-240)) << 16, MOUSE_WHEELED),
         {mouse(Kind::wheel, 0, 21, 11, 2)}},
        {mouseRecord(20, 10, 30u << 16, MOUSE_WHEELED), {mouse(Kind::wheel, 0, 21, 11, -1)}},
        {mouseRecord(20, 10, 120u << 16, MOUSE_HWHEELED), {}},
    };
    ConsoleInputTranslator translator;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const std::vector<InputEvent> events = translator.translate(steps[s].record);
        ASSERT_EQ(events.size(), steps[s].expected.size()) << "step " << s;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const InputEvent& want = steps[s].expected[i];
            EXPECT_EQ(events[i].kind, want.kind) << "step " << s;
            EXPECT_EQ(events[i].button, want.button) << "step " << s;
            EXPECT_EQ(events[i].column, want.column) << "step " << s;
            EXPECT_EQ(events[i].row, want.row) << "step " << s;
            EXPECT_EQ(events[i].notches, want.notches) << "step " << s;
        }
    }
}

TEST(WindowsInput, OtherRecordsMeanNothing) {
    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    INPUT_RECORD menu{};
    menu.EventType = MENU_EVENT;
    ConsoleInputTranslator translator;
    EXPECT_TRUE(translator.translate(focus).empty());
    EXPECT_TRUE(translator.translate(menu).empty());
}

}  // namespace
}  // namespace rink
