#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/mouse.h"
#include "cp437/cp437.h"
#include "support/scripted_backend.h"

namespace rink {
namespace {

struct ConsoleTest : ::testing::Test {
    ScriptedBackend backend;
    Console console{backend};

    void SetUp() override { backend.beginScreen(); }

    std::string text(int row, int c1, int c2) const {
        std::string s;
        for (int c = c1; c <= c2; ++c) {
            s.push_back(static_cast<char>(console.video.charAt(c, row)));
        }
        return s;
    }
    // Paints every cell with a distinct character so moved and untouched cells show.
    void paint() {
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenColumns; ++c) {
                console.video.charAt(c, r) = static_cast<std::uint8_t>('A' + (r + c) % 26);
                console.video.attrAt(c, r) = static_cast<std::uint8_t>(r);
            }
        }
    }
};

TEST_F(ConsoleTest, CursorReadBackIsWindowRelative) {
    struct Case {
        int x1, y1, x2, y2;
        std::string written;
        int column, row;
    };
    const Case cases[] = {
        {1, 1, 80, 25, "", 1, 1},        {1, 1, 80, 25, "abc", 4, 1},    {26, 11, 48, 11, "", 1, 1},
        {26, 11, 48, 11, " Save", 6, 1}, {11, 6, 56, 18, "x\nyz", 3, 2},
    };
    for (const Case& c : cases) {
        setWindow(console, c.x1, c.y1, c.x2, c.y2);
        for (char ch : c.written) {
            if (ch == '\n') {
                lineEnd(console);
            } else {
                writeChar(console, static_cast<std::uint8_t>(ch));
            }
        }
        EXPECT_EQ(cursorColumnInWindow(console), c.column) << c.written;
        EXPECT_EQ(cursorRowInWindow(console), c.row) << c.written;
    }
}

TEST_F(ConsoleTest, WritesWrapAtTheWindowsRightEdge) {
    paint();
    setWindow(console, 10, 5, 14, 8);
    writeText(console, "abcdefg");
    EXPECT_EQ(text(5, 10, 14), "abcde");
    EXPECT_EQ(text(6, 10, 11), "fg");
    EXPECT_EQ(cursorColumnInWindow(console), 3);
    EXPECT_EQ(cursorRowInWindow(console), 2);
    // Cells beside the window are not written.
    EXPECT_EQ(console.video.charAt(15, 5), 'A' + (5 + 15) % 26);
    EXPECT_EQ(console.video.charAt(9, 6), 'A' + (6 + 9) % 26);
}

TEST_F(ConsoleTest, WritingPastTheBottomScrollsOnlyTheWindow) {
    paint();
    setWindow(console, 10, 5, 14, 6);
    writeText(console, "1111122222333");
    // The first line scrolled away; the window shows lines two and three.
    EXPECT_EQ(text(5, 10, 14), "22222");
    EXPECT_EQ(text(6, 10, 14), "333  ");
    EXPECT_EQ(console.video.attrAt(14, 6), console.attribute);
    for (int r : {4, 7}) {
        for (int c = 10; c <= 14; ++c) {
            EXPECT_EQ(console.video.charAt(c, r), 'A' + (r + c) % 26) << c << "," << r;
        }
    }
    EXPECT_EQ(console.video.charAt(9, 5), 'A' + (5 + 9) % 26);
    EXPECT_EQ(console.video.charAt(15, 6), 'A' + (6 + 15) % 26);
}

TEST_F(ConsoleTest, LineEndOnTheLastRowScrolls) {
    setWindow(console, 1, 24, 80, 25);
    writeText(console, "top");
    lineEnd(console);
    writeText(console, "bottom");
    lineEnd(console);
    EXPECT_EQ(text(24, 1, 6), "bottom");
    EXPECT_EQ(text(25, 1, 6), "      ");
    EXPECT_EQ(cursorColumnInWindow(console), 1);
    EXPECT_EQ(cursorRowInWindow(console), 2);
}

TEST_F(ConsoleTest, BellShowsNothingAndKeepsTheCursor) {
    paint();
    const VideoBuffer before = console.video;
    gotoCell(console, 40, 12);
    writeChar(console, 7);
    EXPECT_EQ(console.video.bytes, before.bytes);
    EXPECT_EQ(console.cursor.column, 40);
    EXPECT_EQ(console.cursor.row, 12);
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(ConsoleTest, DataBytesAreGlyphsEvenTheBell) {
    gotoCell(console, 6, 4);
    for (std::uint8_t ch : {std::uint8_t{7}, std::uint8_t{27}, std::uint8_t{155}}) {
        writeGlyph(console, ch);
    }
    EXPECT_EQ(console.video.charAt(6, 4), 7);
    EXPECT_EQ(console.video.charAt(7, 4), 27);
    EXPECT_EQ(console.video.charAt(8, 4), 155);
    EXPECT_EQ(console.cursor.column, 9);
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(ConsoleTest, TextColourSetsBlinkFromSixteenAndKeepsTheBackground) {
    struct Case {
        int colour;
        std::uint8_t attribute;
    };
    const Case cases[] = {{7, 0x17}, {15, 0x1F}, {14, 0x1E}, {16, 0x90}, {31, 0x9F}, {20, 0x94}};
    for (const Case& c : cases) {
        console.attribute = 0x07;
        setBackground(console, 1);
        setTextColour(console, c.colour);
        EXPECT_EQ(console.attribute, c.attribute) << c.colour;
    }
    setBackground(console, 4);
    EXPECT_EQ(console.attribute, 0xC4) << "background keeps foreground and blink";
}

TEST_F(ConsoleTest, RectangleScrollsLeaveOutsideCellsAlone) {
    for (bool up : {true, false}) {
        paint();
        const VideoBuffer before = console.video;
        if (up) {
            scrollRectUp(console, 1, 3, 73, 23);
        } else {
            scrollRectDown(console, 1, 3, 73, 23);
        }
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenColumns; ++c) {
                const bool inside = r >= 3 && r <= 23 && c <= 73;
                const bool opened = inside && r == (up ? 23 : 3);
                if (!inside) {
                    ASSERT_EQ(console.video.charAt(c, r), before.charAt(c, r)) << c << "," << r;
                    ASSERT_EQ(console.video.attrAt(c, r), before.attrAt(c, r)) << c << "," << r;
                } else if (opened) {
                    ASSERT_EQ(console.video.charAt(c, r), ' ');
                    ASSERT_EQ(console.video.attrAt(c, r), 0x00);
                } else {
                    const int from = up ? r + 1 : r - 1;
                    ASSERT_EQ(console.video.charAt(c, r), before.charAt(c, from)) << c << "," << r;
                    ASSERT_EQ(console.video.attrAt(c, r), before.attrAt(c, from)) << c << "," << r;
                }
            }
        }
        ASSERT_FALSE(console.scrolls.empty());
        EXPECT_EQ(console.scrolls.back().lines, up ? 1 : -1);
        console.scrolls.clear();
    }
}

TEST_F(ConsoleTest, CursorAtColumn81IsAcceptedAndHidden) {
    gotoCell(console, 81, 25);
    presentScreen(console);
    EXPECT_EQ(backend.shownCursor().column, 81);
    EXPECT_EQ(backend.shownCursor().row, 25);
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenScanCode) {
    backend.key('a').extended(59);
    ASSERT_TRUE(keyAvailable(console));
    ASSERT_TRUE(keyAvailable(console)) << "keyAvailable must not consume";
    EXPECT_EQ(readKey(console), 'a');
    EXPECT_EQ(readKey(console), 0);
    EXPECT_EQ(readKey(console), 59);
    EXPECT_FALSE(keyAvailable(console));
}

TEST_F(ConsoleTest, ReadKeyWaitsThroughThePlatformWait) {
    backend.advance(300).key('x');
    const std::int64_t before = backend.now();
    EXPECT_EQ(readKey(console), 'x');
    EXPECT_EQ(backend.now() - before, 300);
    EXPECT_GE(backend.waits(), 1);
}

TEST_F(ConsoleTest, WaitEndsAtOnceWhenInputArrivesAndSleepsOtherwise) {
    mouseReset(console);
    backend.click(10, 5).advance(500);
    const std::int64_t before = backend.now();
    waitForInput(console, -1);
    EXPECT_EQ(backend.now(), before) << "the click arrived during the wait";
    // A press nobody polls (a window that ignores clicks) must not keep waking the wait.
    waitForInput(console, -1);
    EXPECT_EQ(backend.now() - before, 500);
    EXPECT_TRUE(pressPending(console));
}

TEST_F(ConsoleTest, ClockCountsHundredthsWithoutWrapping) {
    const std::int64_t start = clockHundredths(console);
    backend.advance(61'000).key('x');
    readKey(console);
    EXPECT_EQ(clockHundredths(console) - start, 6100);
}

TEST(ConsolePlainText, LinesOutsideTheScreenAreKeptAndFlushed) {
    ScriptedBackend backend;
    Console console{backend};
    clearWindow(console);
    writeText(console, "Rinkwright v2.00");
    lineEnd(console);
    writeText(console, "File ATT.DB not found");
    writeChar(console, 7);
    lineEnd(console);
    flushPlainText(console);
    EXPECT_EQ(backend.plainOutput(), "Rinkwright v2.00\nFile ATT.DB not found\a\n");
    EXPECT_EQ(backend.bells(), 0) << "outside the screen the bell travels in the text";
}

TEST(ConsolePlainText, TheFirstScreenCoversWhatStartUpPrinted) {
    ScriptedBackend backend;
    Console console{backend};
    writeText(console, "Rinkwright v2.00");
    lineEnd(console);
    beginFullScreen(console);
    endFullScreen(console);
    clearWindow(console);
    writeText(console, "No bubbles.");
    lineEnd(console);
    flushPlainText(console);
    EXPECT_EQ(backend.plainOutput(), "No bubbles.\n");
}

TEST(Cp437, EveryCodeHasAPrintableGlyph) {
    for (int code = 0; code < 256; ++code) {
        const char32_t ch = kCp437ToUnicode[static_cast<std::size_t>(code)];
        EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << code;
    }
    EXPECT_EQ(kCp437ToUnicode[24], U'↑');
    EXPECT_EQ(kCp437ToUnicode[25], U'↓');
    EXPECT_EQ(kCp437ToUnicode[30], U'▲');
    EXPECT_EQ(kCp437ToUnicode[31], U'▼');
    EXPECT_EQ(kCp437ToUnicode[197], U'┼');
    EXPECT_EQ(kCp437ToUnicode[201], U'╔');
}

TEST(Cp437, TypedCharactersMapBackOrAreDropped) {
    EXPECT_EQ(cp437FromUnicode(U'a'), 'a');
    EXPECT_EQ(cp437FromUnicode(U'é'), 130);
    EXPECT_EQ(cp437FromUnicode(U'ß'), 225);
    EXPECT_EQ(cp437FromUnicode(U'│'), 179);
    EXPECT_EQ(cp437FromUnicode(U'€'), std::nullopt);
    EXPECT_EQ(cp437FromUnicode(U'\x1b'), std::nullopt);
    EXPECT_EQ(cp437FromUnicode(U'↑'), std::nullopt) << "glyphs of control codes are not typed";
}

}  // namespace
}  // namespace rink
