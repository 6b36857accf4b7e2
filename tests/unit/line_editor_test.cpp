#include "edit/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/cursor.h"
#include "support/key_script.h"
#include "support/scripted_backend.h"

namespace rink {
namespace {

constexpr int kStart = 10;
constexpr int kRow = 5;
constexpr std::uint8_t kWhiteOnBlack = 0x0F;

struct LineEditorTest : ::testing::Test {
    ScriptedBackend backend;
    Console console{backend};

    // The field's row shows dots in light grey, so untouched cells are visible.
    void SetUp() override {
        backend.beginScreen();
        for (int c = 1; c <= kScreenColumns; ++c) {
            console.video.charAt(c, kRow) = '.';
            console.video.attrAt(c, kRow) = 0x07;
        }
        setTextColour(console, 15);
        setCursor(console, kStart, kRow);
    }

    std::string cells(int width) const {
        std::string s;
        for (int c = kStart; c < kStart + width; ++c) {
            s.push_back(static_cast<char>(console.video.charAt(c, kRow)));
        }
        return s;
    }
};

// Expected cells: the given text, then the dots that nothing wrote over.
std::string onDots(std::string shown, std::size_t width) {
    shown.resize(width, '.');
    return shown;
}

struct Case {
    const char* name;
    bool numeric;
    std::uint8_t firstKey;
    const char* script;
    const char* text;
    int cursorOffset;  // cursor column at the end, from the field's first cell
    bool cancelled;
    const char* screen;  // the field's cells; dots follow
};

const Case kCases[] = {
    {"sixteen letters keep fifteen", false, 0, "ABCDEFGHIJKLMNOP{E}", "ABCDEFGHIJKLMNO", 15, false,
     "ABCDEFGHIJKLMNO"},
    {"after fifteen the space and up to 23 in all", false, 0, "ABCDEFGHIJKLMNOP QRSTUVWXYZ{E}",
     "ABCDEFGHIJKLMNO QRSTUVW", 23, false, "ABCDEFGHIJKLMNO QRSTUVW"},
    {"at fifteen without a space only a space is taken, also over a letter", false, 0,
     "ABCDEFGHIJKLMNO{L}{L}{L}x {E}", "ABCDEFGHIJKL NO", 13, false, "ABCDEFGHIJKL NO"},
    {"a leading space and a second space are dropped", false, 0, " AB C D{E}", "AB CD", 5, false,
     "AB CD"},
    {"backspace over the space brings the fifteen rule back", false, 0,
     "ABCDEFGHIJKLMNO XYZ{L}{L}{L}{B}Q {E}", "ABCDEFGHIJKLMNOXYZ", 15, false,
     "ABCDEFGHIJKLMNOXYZ "},
    {"del of the space lets a space be typed again at fifteen", false, 0,
     "ABCDEFGHIJKLMNO XYZ{L}{L}{L}{L}{D}{R}{R}{R}{B}{B}{B}Q R{E}", "ABCDEFGHIJKLMNO R", 17, false,
     "ABCDEFGHIJKLMNO R  "},
    {"a letter over the space keeps the space typed", false, 0, "ABCDEFGHIJKLMNO P{L}{L}QR S{E}",
     "ABCDEFGHIJKLMNOQRS", 18, false, "ABCDEFGHIJKLMNOQRS"},
    {"insert mode puts the key under the cursor", false, 0, "ACD{L}{L}{I}B{E}", "ABCD", 2, false,
     "ABCD"},
    {"ins twice is overwrite again", false, 0, "ABC{L}{L}{I}{I}X{E}", "AXC", 2, false, "AXC"},
    {"insert mode with a full field drops the key", false, 0, "ABCDEFGHIJKLMNO QRSTUVW{I}{L}Z{E}",
     "ABCDEFGHIJKLMNO QRSTUVW", 22, false, "ABCDEFGHIJKLMNO QRSTUVW"},
    {"left at the start does nothing", false, 0, "{L}AB{L}{L}{L}X{E}", "XB", 1, false, "XB"},
    {"right past the end does nothing", false, 0, "AB{R}{R}C{E}", "ABC", 3, false, "ABC"},
    {"backspace at the start does nothing", false, 0, "{B}A{L}{B}{E}", "A", 0, false, "A"},
    {"letters keep their case", false, 0, "aBc{E}", "aBc", 3, false, "aBc"},
    {"digits and other codes are not text", false, 0, "A1-B{E}", "AB", 2, false, "AB"},
    {"a letter as first key is typed without a key read", false, 'Q', "R{E}", "QR", 2, false, "QR"},
    {"esc cancels and returns what was typed", false, 0, "AB{X}", "AB", 2, true, "AB"},
    {"enter on an empty text cancels", false, 0, "{E}", "", 0, true, ""},
    {"enter as first key with nothing waiting cancels at once", false, 13, "", "", 0, true, ""},
    {"a left click cancels", false, 0, "AB|{LP}", "AB", 2, true, "AB"},
    {"a right click cancels like a left one", false, 0, "AB|{RP}", "AB", 2, true, "AB"},
    {"a click in the pass of enter still cancels", false, 0, "AB|{E}{LP}", "AB", 2, true, "AB"},
    {"numbers drop letters and spaces", true, 0, "x 4 9", "49", 2, false, "49"},
    {"a digit overwrites a digit", true, 0, "4{L}93", "93", 2, false, "93"},
    {"one digit and enter keep the number waiting", true, 0, "5{E}|7", "57", 2, false, "57"},
    {"enter before any digit cancels a number", true, 0, "{E}", "", 0, true, ""},
    {"a right click in the pass of the second digit cancels", true, 0, "5|7{RP}", "57", 2, true,
     "57"},
    {"right past a lone digit does nothing; an inserted digit completes", true, 0, "5{R}{L}{I}8",
     "85", 1, false, "85"},
    {"a digit as first key starts a number", true, '3', "1", "31", 2, false, "31"},
};

TEST_F(LineEditorTest, KeySequences) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        test::playScript(backend, c.script);
        const int width = c.numeric ? 2 : 23;
        FieldResult field;
        ASSERT_NO_THROW(field = editField(console, width, c.numeric, c.firstKey));
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(console.cursor.column - kStart, c.cursorOffset);
        EXPECT_EQ(console.cursor.row, kRow);
        EXPECT_EQ(field.end != FieldEnd::accepted, c.cancelled);
        EXPECT_EQ(cells(width + 2), onDots(c.screen, static_cast<std::size_t>(width + 2)));
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

TEST_F(LineEditorTest, TypedCellsTakeTheCallersColourAndShowThePointerAgain) {
    const int visibility = console.mouse.visibility;
    test::playScript(backend, "AB C{L}{B}{I}X{D}{E}");
    EXPECT_EQ(editField(console, 23, false, 0).text, "ABX");
    for (int c = kStart; c < kStart + 3; ++c) {
        EXPECT_EQ(console.video.attrAt(c, kRow), kWhiteOnBlack) << c;
    }
    EXPECT_EQ(console.mouse.visibility, visibility);
}

TEST_F(LineEditorTest, AClickEndsTheFieldWithItsCellAndItsPress) {
    test::playScript(backend, "A|{RP}", 52, 17);
    const FieldResult field = editField(console, 23, false, 0);
    EXPECT_EQ(field.end, FieldEnd::clicked);
    EXPECT_EQ(field.text, "A");
    EXPECT_EQ(field.pointer.column, 52);
    EXPECT_EQ(field.pointer.row, 17);
    EXPECT_EQ(field.pointer.rightPressed, 1);
    EXPECT_EQ(field.pointer.leftPressed, 0);
}

TEST_F(LineEditorTest, SleepsWhileNothingHappensWithTheCursorOnTheEditPosition) {
    backend.key('A').key('B').extended(75).advance(60000).key('C').key(13);
    EXPECT_EQ(editField(console, 23, false, 0).text, "AC");
    EXPECT_EQ(backend.waitedMs(), 60000);
    EXPECT_LE(backend.waits(), 2);
    EXPECT_EQ(backend.shownCursor().column, kStart + 1);
    EXPECT_EQ(backend.shownCursor().row, kRow);
}

TEST_F(LineEditorTest, AnOpenFieldKeepsWaitingForInput) {
    test::playScript(backend, "5{E}");
    EXPECT_THROW(editField(console, 2, true, 0), ScriptEnded);
    EXPECT_EQ(backend.shownCursor().column, kStart + 1);
}

// A paste types what the field may take of it, one letter or digit or
// space at a time as if typed, and presses nothing: its Enter, Esc,
// Backspace and command characters are dropped, so the field stays open.
TEST_F(LineEditorTest, APasteTypesWhatANameTakesAndPressesNothing) {
    backend.paste("Jo;<=>\r\x1b\b hn  Smith99\r");
    EXPECT_THROW(editField(console, 23, false, 0), ScriptEnded);
    EXPECT_EQ(cells(12), "Jo hnSmith..");

    SetUp();
    backend.paste("Jo hn").keys("ny\r");
    const FieldResult field = editField(console, 23, false, 0);
    EXPECT_EQ(field.end, FieldEnd::accepted);
    EXPECT_EQ(field.text, "Jo hnny");
    EXPECT_EQ(backend.bells(), 0);
}

// A number takes a paste's digits as its rules allow: the second completes
// it, and what is left of that paste goes with the field.
TEST_F(LineEditorTest, APasteTypesANumbersDigitsAndTheRestOfItIsDropped) {
    backend
        .paste(
            "a;\r9\x1b"
            "75")
        .key('3');
    const FieldResult field = editField(console, 2, true, 0);
    EXPECT_EQ(field.end, FieldEnd::accepted);
    EXPECT_EQ(field.text, "97");
    ASSERT_TRUE(keyAvailable(console));
    EXPECT_EQ(readKey(console), '3');
    EXPECT_EQ(backend.bells(), 0);
}

}  // namespace
}  // namespace rink
