// The parts of the terminal backend that need no terminal: the terminal
// descriptions' capabilities, the colour mapping, and the text printed
// outside the screen. Keys and mouse reports: sequence_grammar_test.cpp.
#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "console/plain_text.h"
#include "support/term_description.h"
#include "terminal/colours.h"
#include "terminal/description.h"

namespace rink {
namespace {

TEST(ColourDepth, FollowsTheDescriptionsNumberOfColours) {
    EXPECT_EQ(colourDepthFor(16), ColourDepth::sixteen);
    EXPECT_EQ(colourDepthFor(15), ColourDepth::eight);
    EXPECT_EQ(colourDepthFor(2), ColourDepth::none);
    EXPECT_EQ(colourDepthFor(-1), ColourDepth::none);  // no "colors" at all
    struct Case {
        const char* term;
        ColourDepth depth;
    };
    for (const Case& c :
         {Case{"xterm-256color", ColourDepth::sixteen}, Case{"tmux-256color", ColourDepth::sixteen},
          Case{"xterm", ColourDepth::eight}, Case{"linux", ColourDepth::eight},
          Case{"screen", ColourDepth::eight}, Case{"vt100", ColourDepth::none},
          Case{"dumb", ColourDepth::none}}) {
        const test::Description description(c.term);
        ASSERT_TRUE(description.loaded()) << c.term;
        EXPECT_EQ(readTermCaps().depth, c.depth) << c.term;
    }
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
    }
}

TEST(ColourMapping, EveryColourCombinationLooksItsOwnAndBlinkIsBitSeven) {
    for (const ColourDepth depth : {ColourDepth::sixteen, ColourDepth::eight}) {
        std::set<std::tuple<short, short, bool>> looks;
        for (int attribute = 0; attribute < 256; ++attribute) {
            const TerminalStyle style = terminalStyle(static_cast<std::uint8_t>(attribute), depth);
            EXPECT_EQ(style.blink, attribute >= 0x80);
            if (attribute < 0x80) {
                EXPECT_TRUE(looks.insert({style.foreground, style.background, style.bold}).second)
                    << "attribute " << attribute;
            }
        }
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

// A path keeps its bytes, but no control code in it reaches the terminal.
TEST(PlainText, SystemTextKeepsItsBytesButNoControlCode) {
    struct Case {
        std::string_view bytes;
        bool utf8;
        const char* shown;
    };
    for (const Case& c : {
             Case{"/home/r\xC3\xA9my/rinkwrt", true, "/home/r\xC3\xA9my/rinkwrt"},
             Case{"/home/r\xE9my/rinkwrt", false, "/home/r\xE9my/rinkwrt"},
             Case{"a\x1B]0;x\x07"
                  "b\x7F",
                  true, "a?]0;x?b?"},
             Case{"a\xC2\x9B"
                  "2Jb",
                  true, "a?2Jb"},  // C1 CSI in UTF-8
             Case{"a\x9B"
                  "2Jb",
                  false, "a?2Jb"},  // 8-bit CSI
             Case{"a\xC2\xA0"
                  "b",
                  true,
                  "a\xC2\xA0"
                  "b"},  // no-break space, not a control
         }) {
        EXPECT_EQ(terminalTextFromSystem(c.bytes, c.utf8), c.shown) << c.shown;
    }
}

using test::Description;

std::optional<KeyString> keyOf(const TermCaps& caps, int code, int scan) {
    for (const KeyString& k : caps.keys) {
        if (k.code == code && k.scan == scan) {
            return k;
        }
    }
    return std::nullopt;
}

TEST(TermCapsFromDescription, KeyStringsAndMouseOfAnXtermLikeTerminal) {
    Description xterm("xterm-256color");
    ASSERT_TRUE(xterm.loaded());
    const TermCaps caps = readTermCaps();
    EXPECT_EQ(keyOf(caps, 0, 59)->bytes, "\x1bOP");
    EXPECT_EQ(keyOf(caps, 0, 68)->bytes, "\x1b[21~");
    EXPECT_EQ(keyOf(caps, 0, 72)->bytes, "\x1bOA");
    EXPECT_EQ(keyOf(caps, 0, 83)->bytes, "\x1b[3~");
    EXPECT_EQ(keyOf(caps, 13, 0)->bytes, "\x1bOM");
    EXPECT_TRUE(caps.mouse);
    EXPECT_TRUE(caps.xtermMouse);
}

TEST(TermCapsFromDescription, TheLinuxConsolesFunctionKeysAndNoSingleByteKeys) {
    Description console("linux");
    ASSERT_TRUE(console.loaded());
    const TermCaps caps = readTermCaps();
    EXPECT_EQ(keyOf(caps, 0, 59)->bytes, "\x1b[[A");
    EXPECT_EQ(keyOf(caps, 0, 71)->bytes, "\x1b[1~");
    Description vt220("vt220");  // its Backspace is ^H: the byte stays the key
    ASSERT_TRUE(vt220.loaded());
    for (const KeyString& k : readTermCaps().keys) {
        EXPECT_EQ(k.bytes.front(), '\x1b') << k.bytes;
    }
}

TEST(RestoreBytes, PaddingIsDropped) {
    EXPECT_EQ(withoutPadding("\x1b[?5h$<100/>\x1b[?5l"), "\x1b[?5h\x1b[?5l");
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[2J$<50>"), "\x1b[H\x1b[2J");
    EXPECT_EQ(withoutPadding("cost $5"), "cost $5");
}

}  // namespace
}  // namespace rink
