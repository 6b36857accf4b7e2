// The parts of the terminal backend that need no terminal: key and mouse
// translation, the colour mapping, and the text printed outside the screen.
#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <optional>
#include <set>
#include <string>

#include "console/plain_text.h"
#include "terminal/colours.h"
#include "terminal/description.h"
#include "terminal/input.h"

namespace rink {
namespace {

struct KeyCase {
    const char* name;
    bool isKeyCode;
    std::uint32_t ch;
    std::optional<std::pair<int, int>> expected;  // code, scan
};

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheDosCode) {
    const KeyCase& c = GetParam();
    const auto event = keyEventFromTerminal(c.isKeyCode, c.ch);
    if (!c.expected) {
        EXPECT_FALSE(event.has_value());
        return;
    }
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::key);
    EXPECT_EQ(event->code, c.expected->first);
    EXPECT_EQ(event->scan, c.expected->second);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    testing::Values(
        KeyCase{"F1", true, KEY_F(1), {{0, 59}}}, KeyCase{"F10", true, KEY_F(10), {{0, 68}}},
        KeyCase{"Up", true, KEY_UP, {{0, 72}}}, KeyCase{"PgDn", true, KEY_NPAGE, {{0, 81}}},
        KeyCase{"Del", true, KEY_DC, {{0, 83}}}, KeyCase{"KeypadEnter", true, KEY_ENTER, {{13, 0}}},
        KeyCase{"Return", false, '\r', {{13, 0}}}, KeyCase{"LineFeed", false, '\n', {{13, 0}}},
        KeyCase{"BackspaceKey", true, KEY_BACKSPACE, {{8, 0}}},
        KeyCase{"DeleteByte", false, 127, {{8, 0}}}, KeyCase{"Tab", false, '\t', {{9, 0}}},
        KeyCase{"Esc", false, 27, {{27, 0}}}, KeyCase{"CtrlC", false, 3, {{3, 0}}},
        KeyCase{"Letter", false, 'a', {{'a', 0}}}, KeyCase{"EAcute", false, 0x00E9, {{130, 0}}},
        KeyCase{"BoxDrawing", false, 0x2502, {{179, 0}}},
        KeyCase{"EuroSignIsNotInTheCodePage", false, 0x20AC, std::nullopt},
        // The key code of F1 read as a typed character is not F1.
        KeyCase{"KeyCodeValueAsCharacter", false, KEY_F(1), std::nullopt},
        KeyCase{"F11HasNoCode", true, KEY_F(11), std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& key) { return std::string(key.param.name); });

TEST(MouseTranslation, PressReleaseAndMotionBecomeEventsAtOneBasedCells) {
    using Kind = InputEvent::Kind;
    const auto press = mouseEventsFromTerminal(BUTTON1_PRESSED, 9, 6);
    ASSERT_EQ(press.size(), 1u);
    EXPECT_EQ(press[0].kind, Kind::mousePress);
    EXPECT_EQ(press[0].button, 0);
    EXPECT_EQ(press[0].column, 10);
    EXPECT_EQ(press[0].row, 7);

    const auto right = mouseEventsFromTerminal(BUTTON3_RELEASED, 0, 0);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].kind, Kind::mouseRelease);
    EXPECT_EQ(right[0].button, 1);

    // Positions are passed on as reported; the console layer confines them.
    const auto drag = mouseEventsFromTerminal(REPORT_MOUSE_POSITION, 99, 40);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_EQ(drag[0].kind, Kind::mouseMove);
    EXPECT_EQ(drag[0].column, 100);
    EXPECT_EQ(drag[0].row, 41);
}

TEST(MouseTranslation, AClickInOneReportIsAPressThenARelease) {
    const auto events = mouseEventsFromTerminal(BUTTON1_PRESSED | BUTTON1_RELEASED, 4, 4);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::mousePress);
    EXPECT_EQ(events[1].kind, InputEvent::Kind::mouseRelease);
}

TEST(MouseTranslation, WheelAndMiddleButtonAreIgnored) {
    EXPECT_TRUE(mouseEventsFromTerminal(BUTTON4_PRESSED, 1, 1).empty());
    EXPECT_TRUE(mouseEventsFromTerminal(BUTTON2_PRESSED, 1, 1).empty());
}

TEST(ColourDepth, FollowsWhatTheTerminalOffers) {
    EXPECT_EQ(colourDepthFor(true, 256, 65536), ColourDepth::sixteen);
    EXPECT_EQ(colourDepthFor(true, 8, 64), ColourDepth::eight);   // xterm, screen, linux
    EXPECT_EQ(colourDepthFor(true, 16, 64), ColourDepth::eight);  // too few pairs for 16
    EXPECT_EQ(colourDepthFor(true, 8, 32), ColourDepth::none);
    EXPECT_EQ(colourDepthFor(false, 0, 0), ColourDepth::none);
}

struct ColourCase {
    std::uint8_t attribute;
    short foreground;
    short background;
};

// The text screen counts its colours blue-first; the terminal red-first.
TEST(ColourMapping, SixteenColoursReorderToTheTerminalsNumbering) {
    const ColourCase cases[] = {
        {0x17, COLOR_WHITE, COLOR_BLUE},      {0x4F, COLOR_WHITE + 8, COLOR_RED},
        {0x06, COLOR_YELLOW, COLOR_BLACK},    {0x0E, COLOR_YELLOW + 8, COLOR_BLACK},
        {0x08, COLOR_BLACK + 8, COLOR_BLACK}, {0x35, COLOR_MAGENTA, COLOR_CYAN},
        {0x62, COLOR_GREEN, COLOR_YELLOW},    {0x09, COLOR_BLUE + 8, COLOR_BLACK},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{c.attribute});
        const TerminalStyle style = terminalStyle(c.attribute, ColourDepth::sixteen);
        EXPECT_EQ(style.foreground, c.foreground);
        EXPECT_EQ(style.background, c.background);
        EXPECT_FALSE(style.bold);
        EXPECT_FALSE(style.blankGlyph);
    }
}

TEST(ColourMapping, EveryColourCombinationHasItsOwnPairAndBlinkIsBitSeven) {
    for (const ColourDepth depth : {ColourDepth::sixteen, ColourDepth::eight}) {
        std::set<std::pair<short, short>> colours;
        std::set<short> pairs;
        int maxPair = 0;
        for (int attribute = 0; attribute < 256; ++attribute) {
            const TerminalStyle style = terminalStyle(static_cast<std::uint8_t>(attribute), depth);
            EXPECT_EQ(style.blink, attribute >= 0x80);
            EXPECT_NE(style.pair, 0) << "attribute " << attribute;
            maxPair = std::max(maxPair, int{style.pair});
            if (!style.blankGlyph && colours.insert({style.foreground, style.background}).second) {
                EXPECT_TRUE(pairs.insert(style.pair).second) << "attribute " << attribute;
            }
        }
        EXPECT_LT(maxPair, depth == ColourDepth::sixteen ? 129 : 64);
    }
}

TEST(ColourMapping, EightColoursShowBrightForegroundsInBold) {
    const TerminalStyle white = terminalStyle(0x4F, ColourDepth::eight);
    EXPECT_EQ(white.foreground, COLOR_WHITE);
    EXPECT_EQ(white.background, COLOR_RED);
    EXPECT_TRUE(white.bold);
    const TerminalStyle grey = terminalStyle(0x07, ColourDepth::eight);
    EXPECT_EQ(grey.foreground, COLOR_WHITE);
    EXPECT_FALSE(grey.bold);
    // The shadow's dark grey on black stays visible.
    const TerminalStyle shadow = terminalStyle(0x08, ColourDepth::eight);
    EXPECT_EQ(shadow.foreground, COLOR_BLACK);
    EXPECT_TRUE(shadow.bold);
    EXPECT_FALSE(shadow.blankGlyph);
}

TEST(ColourMapping, EightColoursCyanOnCyanLooksTheSameWithoutAPairOfItsOwn) {
    const TerminalStyle hidden = terminalStyle(0x33, ColourDepth::eight);
    EXPECT_TRUE(hidden.blankGlyph);
    EXPECT_EQ(hidden.background, COLOR_CYAN);
    const TerminalStyle bright = terminalStyle(0x3B, ColourDepth::eight);
    EXPECT_FALSE(bright.blankGlyph);
    EXPECT_EQ(bright.background, COLOR_CYAN);
    EXPECT_TRUE(bright.bold);
}

TEST(ColourMapping, WithoutColoursBrightIsBoldAndABackgroundIsReverse) {
    const TerminalStyle header = terminalStyle(0x1F, ColourDepth::none);
    EXPECT_TRUE(header.bold);
    EXPECT_TRUE(header.reverse);
    const TerminalStyle plain = terminalStyle(0x07, ColourDepth::none);
    EXPECT_FALSE(plain.bold);
    EXPECT_FALSE(plain.reverse);
}

TEST(PlainText, GlyphsForEveryCodeButLineEndAndBell) {
    EXPECT_EQ(terminalTextFromCp437(std::string_view("A\x01\xB3\x1B[2J\n\x07", 9)),
              "A\u263A\u2502\u2190[2J\n\a");
    EXPECT_EQ(terminalTextFromCp437(std::string_view("\x00\r\xFF", 3)), " \u266A\u00A0");
}

TEST(RestoreBytes, PaddingIsDropped) {
    EXPECT_EQ(withoutPadding("\x1b[?5h$<100/>\x1b[?5l"), "\x1b[?5h\x1b[?5l");
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[2J$<50>"), "\x1b[H\x1b[2J");
    EXPECT_EQ(withoutPadding("cost $5"), "cost $5");
}

}  // namespace
}  // namespace rink
