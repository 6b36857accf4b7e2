// Console input records to DOS key codes and mouse events, on every system.
#include "windows/console_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace rink {
namespace {

using Kind = InputEvent::Kind;

// Virtual keys that mean nothing of their own to the translation.
constexpr std::uint16_t kVirtualKeyBack = 0x08;
constexpr std::uint16_t kVirtualKeyTab = 0x09;
constexpr std::uint16_t kVirtualKeyReturn = 0x0D;
constexpr std::uint16_t kVirtualKeyShift = 0x10;
constexpr std::uint16_t kVirtualKeyEscape = 0x1B;
constexpr std::uint16_t kVirtualKeyF10 = kVirtualKeyF1 + 9;
constexpr std::uint16_t kVirtualKeyF11 = kVirtualKeyF1 + 10;

ConsoleRecord keyRecord(bool down, std::uint16_t vk, std::uint16_t scan, char16_t ch,
                        std::uint32_t held = 0, std::uint16_t repeat = 1) {
    ConsoleRecord r;
    r.kind = ConsoleRecord::Kind::key;
    r.keyDown = down;
    r.repeatCount = repeat;
    r.virtualKey = vk;
    r.scanCode = scan;
    r.character = ch;
    r.controlState = held;
    return r;
}

ConsoleRecord mouseRecord(int x, int y, std::uint32_t buttons, std::uint32_t flags = 0) {
    ConsoleRecord r;
    r.kind = ConsoleRecord::Kind::mouse;
    r.column = x;
    r.row = y;
    r.buttons = buttons;
    r.mouseFlags = flags;
    return r;
}

struct KeyCase {
    const char* label;
    ConsoleRecord record;
    std::vector<std::pair<int, int>> codes;  // code, scan of each event
};

TEST(WindowsInput, KeysBecomeDosCodes) {
    const std::vector<KeyCase> cases = {
        {"F1", keyRecord(true, kVirtualKeyF1, 59, 0), {{0, 59}}},
        {"F10", keyRecord(true, kVirtualKeyF10, 68, 0), {{0, 68}}},
        {"Down", keyRecord(true, kVirtualKeyDown, 80, 0), {{0, 80}}},
        {"PgDn", keyRecord(true, kVirtualKeyPageDown, 81, 0), {{0, 81}}},
        {"Del", keyRecord(true, kVirtualKeyDelete, 83, 0), {{0, 83}}},
        {"letter", keyRecord(true, 'A', 30, u'a'), {{'a', 0}}},
        {"shifted letter", keyRecord(true, 'A', 30, u'A', kConsoleShiftPressed), {{'A', 0}}},
        {"Enter", keyRecord(true, kVirtualKeyReturn, 28, u'\r'), {{13, 0}}},
        {"Backspace", keyRecord(true, kVirtualKeyBack, 14, 8), {{8, 0}}},
        {"Ctrl-Backspace",
         keyRecord(true, kVirtualKeyBack, 14, 0x7F, kConsoleLeftCtrlPressed),
         {{8, 0}}},
        {"Esc", keyRecord(true, kVirtualKeyEscape, 1, 27), {{27, 0}}},
        {"Tab", keyRecord(true, kVirtualKeyTab, 15, u'\t'), {{9, 0}}},
        {"Shift-Tab", keyRecord(true, kVirtualKeyTab, 15, u'\t', kConsoleShiftPressed), {{0, 15}}},
        {"Ctrl-I",
         keyRecord(true, 'I', 23, u'\t', kConsoleLeftCtrlPressed | kConsoleShiftPressed),
         {{9, 0}}},
        {"Ctrl-C", keyRecord(true, 'C', 46, 3, kConsoleLeftCtrlPressed), {{3, 0}}},
        {"code page 437 letter", keyRecord(true, 0, 0, u'\u00e9'), {{0x82, 0}}},
        {"AltGr character",
         keyRecord(true, 'Q', 16, u'@', kConsoleRightAltPressed | kConsoleLeftCtrlPressed),
         {{'@', 0}}},
        {"held key", keyRecord(true, kVirtualKeyDown, 80, 0, 0, 3), {{0, 80}, {0, 80}, {0, 80}}},
        {"held letter", keyRecord(true, 'X', 45, u'x', 0, 2), {{'x', 0}, {'x', 0}}},
        {"count of nought", keyRecord(true, 'X', 45, u'x', 0, 0), {{'x', 0}}},
        {"count beyond a held key's", keyRecord(true, kVirtualKeyDown, 80, 0, 0, 20000),
         std::vector<std::pair<int, int>>(32, {0, 80})},
        {"release", keyRecord(false, kVirtualKeyF1, 59, 0), {}},
        {"released letter", keyRecord(false, 'A', 30, u'a'), {}},
        {"bare Shift", keyRecord(true, kVirtualKeyShift, 42, 0, kConsoleShiftPressed), {}},
        {"Shift-F1", keyRecord(true, kVirtualKeyF1, 59, 0, kConsoleShiftPressed), {}},
        {"Ctrl-Down", keyRecord(true, kVirtualKeyDown, 80, 0, kConsoleLeftCtrlPressed), {}},
        {"Alt-letter", keyRecord(true, 'A', 30, u'a', kConsoleLeftAltPressed), {}},
        {"not in code page 437", keyRecord(true, 0, 0, u'\u20ac'), {}},
        {"half of a pair", keyRecord(true, 0, 0, static_cast<char16_t>(0xD83D)), {}},
        {"F11", keyRecord(true, kVirtualKeyF11, 87, 0), {}},
        {"Alt and number pad", keyRecord(false, kVirtualKeyMenu, 56, u'\u00fc'), {{0x81, 0}}},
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
    ConsoleRecord record;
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
    constexpr std::uint32_t left = kConsoleLeftButton;
    constexpr std::uint32_t right = kConsoleRightButton;
    const std::vector<MouseStep> steps = {
        {mouseRecord(10, 4, 0, kConsoleMouseMoved), {mouse(Kind::mouseMove, 0, 11, 5)}},
        {mouseRecord(32, 2, left), {mouse(Kind::mousePress, 0, 33, 3)}},
        {mouseRecord(33, 3, left, kConsoleMouseMoved), {mouse(Kind::mouseMove, 0, 34, 4)}},
        {mouseRecord(33, 3, left | right), {mouse(Kind::mousePress, 1, 34, 4)}},
        {mouseRecord(33, 3, 0),
         {mouse(Kind::mouseRelease, 0, 34, 4), mouse(Kind::mouseRelease, 1, 34, 4)}},
        // The second press of a double click has a flag of its own.
        {mouseRecord(5, 6, left), {mouse(Kind::mousePress, 0, 6, 7)}},
        {mouseRecord(5, 6, 0), {mouse(Kind::mouseRelease, 0, 6, 7)}},
        {mouseRecord(5, 6, left, kConsoleDoubleClick), {mouse(Kind::mousePress, 0, 6, 7)}},
        // A release and a press together: the press first.
        {mouseRecord(7, 6, right, kConsoleMouseMoved),
         {mouse(Kind::mousePress, 1, 8, 7), mouse(Kind::mouseRelease, 0, 8, 7)}},
        {mouseRecord(7, 6, 0), {mouse(Kind::mouseRelease, 1, 8, 7)}},
        // The wheel: the high word is the turn, positive away from the user.
        {mouseRecord(20, 10, 120u << 16, kConsoleMouseWheeled),
         {mouse(Kind::wheel, 0, 21, 11, -1)}},
        {mouseRecord(20, 10, static_cast<std::uint32_t>(static_cast<std::uint16_t>(-240)) << 16,
                     kConsoleMouseWheeled),
         {mouse(Kind::wheel, 0, 21, 11, 2)}},
        {mouseRecord(20, 10, 30u << 16, kConsoleMouseWheeled), {mouse(Kind::wheel, 0, 21, 11, -1)}},
        {mouseRecord(20, 10, 120u << 16, kConsoleMouseHWheeled), {}},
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
    ConsoleRecord other;  // focus and menu records
    ConsoleRecord size;
    size.kind = ConsoleRecord::Kind::size;
    ConsoleInputTranslator translator;
    EXPECT_TRUE(translator.translate(other).empty());
    EXPECT_TRUE(translator.translate(size).empty());
}

}  // namespace
}  // namespace rink
