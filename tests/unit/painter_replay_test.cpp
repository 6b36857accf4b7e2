// The painter's output replayed into a terminal emulator: after every step
// the emulator's screen must be the video buffer, cell for cell, glyph and
// colours, on a UTF-8 terminal and on one without UTF-8.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/popup.h"
#include "cp437/cp437.h"
#include "support/editor_fixture.h"
#include "support/term_description.h"
#include "terminal/description.h"
#include "terminal/fallback_glyphs.h"
#include "terminal/painter.h"
#include "terminal/restore.h"

namespace rink {
namespace {

// What the emulator shows for a line of the VT100 alternate set.
char32_t vt100Line(char line) {
    switch (line) {
        case 'q':
            return U'\u2500';
        case 'x':
            return U'\u2502';
        case 'l':
            return U'\u250C';
        case 'k':
            return U'\u2510';
        case 'm':
            return U'\u2514';
        case 'j':
            return U'\u2518';
        case 't':
            return U'\u251C';
        case 'u':
            return U'\u2524';
        case 'w':
            return U'\u252C';
        case 'v':
            return U'\u2534';
        case 'n':
            return U'\u253C';
        default:
            return 0;
    }
}

class Emulator {
public:
    explicit Emulator(bool utf8) : vt_(vterm_new(kScreenRows, kScreenColumns)) {
        vterm_set_utf8(vt_, utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        callbacks_.settermprop = &Emulator::onProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    VTermScreenCell cell(int column, int row) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }
    bool altScreen = false;
    bool cursorVisible = true;

private:
    static int onProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) {
            self->altScreen = value->boolean != 0;
        } else if (prop == VTERM_PROP_CURSORVISIBLE) {
            self->cursorVisible = value->boolean != 0;
        }
        return 1;
    }

    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
};

int colourIndex(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// The first cell where the emulator differs from the video buffer, "" if none.
std::string firstDifference(const Emulator& emulator, const VideoBuffer& video, bool utf8) {
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const std::uint8_t code = video.charAt(column, row);
            const char line = kCp437ToVt100Line[code];
            const char32_t want = utf8        ? kCp437ToUnicode[code]
                                  : line != 0 ? vt100Line(line)
                                              : static_cast<char32_t>(kCp437ToAscii[code]);
            const VTermScreenCell cell = emulator.cell(column, row);
            const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            const TerminalStyle style =
                terminalStyle(video.attrAt(column, row), ColourDepth::sixteen);
            if (shown != want || colourIndex(cell.fg) != style.foreground ||
                colourIndex(cell.bg) != style.background ||
                (cell.attrs.blink != 0) != style.blink) {
                return "column " + std::to_string(column) + " row " + std::to_string(row) + ": U+" +
                       std::to_string(static_cast<unsigned>(shown)) + " fg " +
                       std::to_string(colourIndex(cell.fg)) + " bg " +
                       std::to_string(colourIndex(cell.bg)) + ", wanted U+" +
                       std::to_string(static_cast<unsigned>(want)) + " fg " +
                       std::to_string(style.foreground) + " bg " + std::to_string(style.background);
            }
        }
    }
    return {};
}

struct Encoding {
    const char* name;
    bool utf8;
};

class PainterReplay : public testing::TestWithParam<Encoding> {
protected:
    PainterReplay() : emulator(GetParam().utf8) {
        caps = readTermCaps();
        caps.depth = ColourDepth::sixteen;
        caps.utf8 = GetParam().utf8;
        painter.begin(caps, false);
        console().scrolls.clear();
        emulator.feed("\033[?1049h");  // the session's alternate screen
    }

    Console& console() { return editor.console(); }

    // Paints what changed since the last step, as present does; what was sent.
    std::string paint() {
        for (const ScrollHint& hint : console().scrolls) {
            painter.scroll(hint, console().video);
        }
        console().scrolls.clear();
        painter.draw(console().video);
        std::string sent = painter.takeOutput();
        emulator.feed(sent);
        all += sent;
        return sent;
    }

    void expectShown(const char* step) {
        EXPECT_EQ(firstDifference(emulator, console().video, GetParam().utf8), "") << step;
    }

    test::Description xterm{"xterm-256color"};
    test::EditorFixture editor;
    TermCaps caps;
    TerminalPainter painter;
    Emulator emulator;
    std::string all;  // everything sent
};

TEST_P(PainterReplay, FirstScreenScrollsAndPopUpsShowTheVideoBuffer) {
    ASSERT_TRUE(xterm.loaded());
    paint();
    expectShown("first screen");

    // The table's rows move up and down as the arrows move them, a new row
    // written into the line opened.
    scrollRectUp(console(), 1, 3, 80, 23);
    gotoCell(console(), 6, 23);
    writeText(console(), "Newcomer Row");
    paint();
    expectShown("scrolled up");
    scrollRectDown(console(), 1, 3, 80, 23);
    scrollRectDown(console(), 1, 3, 80, 23);
    paint();
    expectShown("scrolled down twice");

    {
        const OpenPopup help(console(), PopupLook{20, 6, 60, 18, 15, 1, "HELP"});
        writeText(console(), "Text in the window");
        paint();
        expectShown("pop-up open");
    }
    paint();
    expectShown("pop-up closed");

    if (!GetParam().utf8) {
        for (const char c : all) {
            ASSERT_LT(static_cast<unsigned char>(c), 128U);
        }
        EXPECT_NE(all.find("\033(0"), std::string::npos);
    }
}

// The table's own scroll: columns 1..73 move, the arrows of column 75 stay.
// Where the terminal has left and right margins nothing beside the rectangle
// is sent again; writes at and past the margin afterwards land where they
// belong; and a gap of unchanged three-byte glyphs is rewritten rather than
// moved over.
TEST_P(PainterReplay, TheTableScrollKeepsTheArrowColumnAndGapsStayCheap) {
    ASSERT_TRUE(xterm.loaded());
    ASSERT_TRUE(painter.marginsNamed());
    painter.confirmMargins(true);  // the emulator answers that it knows them
    paint();
    for (int i = 0; i < 3; ++i) {
        scrollRectUp(console(), 1, 3, 73, 23);
        gotoCell(console(), 6, 23);
        writeText(console(), "Newcomer Row");
        paint();
        expectShown("table scrolled up");
    }
    // Nothing new in the opened row: the pen of its blanks (black, 00h) and
    // the scroll alone, no cell of column 75.
    scrollRectUp(console(), 1, 3, 73, 23);
    const std::string bare = paint();
    expectShown("bare scroll");
    if (GetParam().utf8) {
        EXPECT_EQ(bare, "\033[30m\033[1S");
    }
    scrollRectDown(console(), 1, 3, 73, 23);
    paint();
    expectShown("table scrolled down");

    // Past the margin: the last grid column, the blank beside it and an arrow.
    gotoCell(console(), 72, 20);
    writeText(console(), "9XY");
    gotoCell(console(), 75, 12);
    writeText(console(), "*");
    paint();
    expectShown("written past the margin");

    // Two cells apart with an unchanged divider between them, as a team
    // change leaves them: written through, no cursor move.
    gotoCell(console(), 30, 5);
    writeText(console(), "QQ");
    gotoCell(console(), 33, 5);
    writeText(console(), "ZZ");
    const std::string cells = paint();
    expectShown("cells either side of a divider");
    if (GetParam().utf8) {
        EXPECT_NE(cells.find("QQ\u2502ZZ"), std::string::npos) << testing::PrintToString(cells);
    }
}

// A terminal whose description names margins but which has not said it
// knows them (no answer yet, or "unknown") scrolls the whole width: the
// margins are never set, and the arrows the scroll moved are put back.
TEST_P(PainterReplay, MarginsWaitForTheTerminalToSayItKnowsThem) {
    ASSERT_TRUE(xterm.loaded());
    for (const bool answered : {false, true}) {
        if (answered) {
            painter.confirmMargins(false);
        }
        paint();
        scrollRectUp(console(), 1, 3, 73, 23);
        gotoCell(console(), 6, 23);
        writeText(console(), "Newcomer Row");
        const std::string sent = paint();
        expectShown(answered ? "scrolled after the answer no" : "scrolled before an answer");
        EXPECT_EQ(sent.find("\033[?69h"), std::string::npos) << testing::PrintToString(sent);
    }
}

// A signal can land while a write is half done: whatever byte the screen's
// output was cut at, the restore leaves the terminal's main screen with the
// normal character set and pen and a visible cursor.
TEST_P(PainterReplay, TheRestoreAfterAnyCutOfTheOutputLeavesTheTerminalSane) {
    ASSERT_TRUE(xterm.loaded());
    const std::string sent = paint();
    const std::string restore = restoreBytesFor(caps, painter.regionReset(), true);
    // The first kilobyte holds every kind of sequence of a screen: the
    // region, pens, moves, the character sets and glyphs of every length.
    const std::size_t cuts = std::min<std::size_t>(sent.size(), 1024);
    for (std::size_t cut = 0; cut < cuts; ++cut) {
        Emulator e(GetParam().utf8);
        e.feed(caps.smcup + sent.substr(0, cut) + restore + "\033[1;1Hqx");
        ASSERT_FALSE(e.altScreen) << cut;
        ASSERT_TRUE(e.cursorVisible) << cut;
        for (int column = 1; column <= 2; ++column) {
            const VTermScreenCell c = e.cell(column, 1);
            ASSERT_EQ(c.chars[0], column == 1 ? U'q' : U'x') << "cut at " << cut;
            ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) << cut;
            ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) << cut;
            ASSERT_EQ(c.attrs.bold + c.attrs.blink + c.attrs.reverse, 0) << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PainterReplay,
                         testing::Values(Encoding{"Utf8", true}, Encoding{"Ascii", false}),
                         [](const testing::TestParamInfo<Encoding>& e) {
                             return std::string(e.param.name);
                         });

}  // namespace
}  // namespace rink
