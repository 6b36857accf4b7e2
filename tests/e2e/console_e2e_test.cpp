// The console layer on a real terminal: the console probe in a pseudo-terminal,
// watched and driven through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cp437/cp437.h"
#include "e2e/pty_session.h"

namespace rink::e2e {
namespace {

constexpr const char* kFinalLine = "Probe finished.";
constexpr int kKeyRow = 20;
constexpr int kMouseRow = 21;

std::unique_ptr<PtySession> startProbe(std::vector<std::string> args = {}, int rows = 25,
                                       int columns = 80, const char* term = nullptr,
                                       bool answersRequests = true) {
    SessionOptions options;
    options.answersRequests = answersRequests;
    options.program = RINKWRT_CONSOLE_PROBE;
    options.args = std::move(args);
    options.rows = rows;
    options.columns = columns;
    if (term != nullptr) {
        options.environment.emplace_back("TERM", term);
    }
    return std::make_unique<PtySession>(options);
}

bool glyphScreenShown(const PtySession& s) {
    return s.rowText(1).starts_with("┼│↑▲ BLINK");
}

std::string mouseLine(int column, int row, int pressed, int down, int presses, int right = 0) {
    char text[80];
    std::snprintf(text, sizeof text, "MOUSE: col=%d row=%d pressed=%d down=%d presses=%d right=%d ",
                  column, row, pressed, down, presses, right);
    return text;
}

// What the user's shell finds after the program: the main screen, a visible
// cursor, every mouse report and bracketed paste off, and cursor keys in
// their normal mode.
void expectTerminalRestored(PtySession& s) {
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursor().visible);
    for (const int mode : {1000, 1002, 1006}) {
        EXPECT_EQ(s.privateMode(mode), std::optional<bool>(false)) << "mouse mode " << mode;
    }
    EXPECT_EQ(s.privateMode(2004), std::optional<bool>(false)) << "bracketed paste";
    EXPECT_EQ(s.bytesForKey(VTERM_KEY_UP), "\x1b[A");
}

TEST(ConsoleEndToEnd, LineDrawingAndArrowGlyphsShowInTheirColours) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); })) << s->screenText();
    s->waitForQuiet();
    struct Expected {
        int column;
        const char* glyph;
        int attribute;
    };
    const Expected cells[] = {
        {1, "┼", 0x17}, {2, "│", 0x17}, {3, "↑", 0x4F}, {4, "▲", 0x4F}, {6, "B", 0x8E},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(e.glyph);
        EXPECT_EQ(s->cell(e.column, 1).text, e.glyph);
        EXPECT_EQ(s->attributeAt(e.column, 1), e.attribute);
    }
    EXPECT_TRUE(s->cell(6, 1).blink);
    EXPECT_TRUE(s->altScreen());
    EXPECT_FALSE(s->cursor().visible);
}

// No byte of the screen, control codes included, may reach the terminal as
// anything but its glyph.
TEST(ConsoleEndToEnd, EveryCodeShowsAsItsGlyph) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    s->waitForQuiet();
    for (int code = 0; code < 256; ++code) {
        std::string glyph;
        appendUtf8(glyph, kCp437ToUnicode[static_cast<std::size_t>(code)]);
        EXPECT_EQ(s->cell(1 + code % 64, 15 + code / 64).text, glyph) << "code " << code;
    }
    EXPECT_EQ(s->attributeAt(1, 15), 0x07);
}

TEST(ConsoleEndToEnd, KeysArriveAsDosCodes) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    struct KeyCase {
        const char* name;
        std::function<void(PtySession&)> press;
        const char* shown;
    };
    const KeyCase cases[] = {
        {"letter", [](PtySession& p) { p.typeChar('a'); }, "KEYS: 97 "},
        {"F1", [](PtySession& p) { p.pressKey(functionKey(1)); }, "KEYS: 0 59 "},
        {"F4", [](PtySession& p) { p.pressKey(functionKey(4)); }, "KEYS: 0 62 "},
        {"Up", [](PtySession& p) { p.pressKey(VTERM_KEY_UP); }, "KEYS: 0 72 "},
        {"Down", [](PtySession& p) { p.pressKey(VTERM_KEY_DOWN); }, "KEYS: 0 80 "},
        {"PgUp", [](PtySession& p) { p.pressKey(VTERM_KEY_PAGEUP); }, "KEYS: 0 73 "},
        {"PgDn", [](PtySession& p) { p.pressKey(VTERM_KEY_PAGEDOWN); }, "KEYS: 0 81 "},
        {"Home", [](PtySession& p) { p.pressKey(VTERM_KEY_HOME); }, "KEYS: 0 71 "},
        {"Del", [](PtySession& p) { p.pressKey(VTERM_KEY_DEL); }, "KEYS: 0 83 "},
        {"Enter", [](PtySession& p) { p.pressKey(VTERM_KEY_ENTER); }, "KEYS: 13 "},
        {"Backspace", [](PtySession& p) { p.pressKey(VTERM_KEY_BACKSPACE); }, "KEYS: 8 "},
        {"Tab", [](PtySession& p) { p.pressKey(VTERM_KEY_TAB); }, "KEYS: 9 "},
        {"e acute", [](PtySession& p) { p.typeChar(U'é'); }, "KEYS: 130 "},
        {"Esc", [](PtySession& p) { p.pressKey(VTERM_KEY_ESCAPE); }, "KEYS: 27 "},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.press(*s);
        EXPECT_TRUE(s->waitForText(kKeyRow, c.shown)) << s->rowText(kKeyRow);
    }
}

// A lone Esc must not wait out the second that terminal libraries give an
// escape sequence by default; the bound leaves room for a loaded machine.
TEST(ConsoleEndToEnd, EscArrivesWithoutTheLongEscapeDelay) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    s->waitForQuiet();
    const auto sent = std::chrono::steady_clock::now();
    s->pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s->waitForText(kKeyRow, "KEYS: 27 "));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(500));
}

TEST(ConsoleEndToEnd, MousePressDragAndReleaseReachTheProgram) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    s->mouseMove(10, 7);
    s->mouseButton(1, true);
    EXPECT_TRUE(s->waitForText(kMouseRow, mouseLine(10, 7, 1, 1, 1))) << s->rowText(kMouseRow);
    s->mouseMove(20, 8);
    EXPECT_TRUE(s->waitForText(kMouseRow, mouseLine(20, 8, 0, 1, 1))) << s->rowText(kMouseRow);
    s->mouseMove(33, 12);
    EXPECT_TRUE(s->waitForText(kMouseRow, mouseLine(33, 12, 0, 1, 1))) << s->rowText(kMouseRow);
    s->mouseButton(1, false);
    EXPECT_TRUE(s->waitForText(kMouseRow, mouseLine(33, 12, 0, 0, 1))) << s->rowText(kMouseRow);
    s->mouseMove(40, 5);
    s->mouseButton(3, true);
    s->mouseButton(3, false);
    EXPECT_TRUE(s->waitForText(kMouseRow, mouseLine(40, 5, 0, 0, 1, 1))) << s->rowText(kMouseRow);
}

TEST(ConsoleEndToEnd, CursorShowsOnlyWhereTheProgramPlacesIt) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    EXPECT_FALSE(s->cursor().visible);
    s->typeChar('c');
    EXPECT_TRUE(s->waitUntil([&] {
        const EmulatorCursor c = s->cursor();
        return c.visible && c.column == 10 && c.row == 22;
    }));
    s->typeChar('x');
    EXPECT_TRUE(s->waitUntil([&] { return !s->cursor().visible; }));
}

TEST(ConsoleEndToEnd, F10RestoresTheTerminalAndPrintsTheFinalLine) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    s->pressKey(functionKey(10));
    const ExitStatus status = s->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    expectTerminalRestored(*s);
    EXPECT_NE(s->screenText().find(kFinalLine), std::string::npos) << s->screenText();
}

struct SignalCase {
    const char* name;
    int signal;
    bool exits;  // ends with exit code 128 + signal; otherwise killed by the signal
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleSignalEndToEnd : public testing::TestWithParam<SignalCase> {};

TEST_P(ConsoleSignalEndToEnd, TheTerminalIsRestored) {
    const SignalCase& c = GetParam();
    // The crash signals would leave core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s) && s->altScreen(); }));
    s->waitForQuiet();
    s->sendSignal(c.signal);
    const ExitStatus status = s->waitForExit();
    if (c.exits) {
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 128 + c.signal);
    } else {
        EXPECT_FALSE(status.exited);
        EXPECT_EQ(status.signal, c.signal);
    }
    expectTerminalRestored(*s);
    EXPECT_EQ(s->screenText().find("┼"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleSignalEndToEnd,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM, true},
                                         SignalCase{"SIGINT", SIGINT, true},
                                         SignalCase{"SIGHUP", SIGHUP, true},
                                         SignalCase{"SIGSEGV", SIGSEGV, false},
                                         SignalCase{"SIGABRT", SIGABRT, false}),
                         [](const testing::TestParamInfo<SignalCase>& signalCase) {
                             return std::string(signalCase.param.name);
                         });

TEST(ConsoleEndToEnd, SmallTerminalShowsTheNoticeUntilItIsLargeEnough) {
    auto s = startProbe({}, 20, 60);
    ASSERT_TRUE(s->waitForText(1, "Rinkwright needs a terminal of at least 80 x 24."))
        << s->screenText();
    EXPECT_EQ(s->screenText().find("┼"), std::string::npos);
    s->resize(24, 100);  // wide enough, one row short of the full screen the probe draws
    s->waitForQuiet();
    EXPECT_TRUE(s->waitForText(1, "Rinkwright needs a terminal"));
    s->resize(25, 80);
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); })) << s->screenText();
    s->waitForQuiet();
    EXPECT_EQ(s->attributeAt(1, 1), 0x17);
    EXPECT_EQ(s->cell(1, 16).text, "@");  // the glyph rows are back too
    EXPECT_EQ(s->screenText().find("needs a terminal"), std::string::npos);
}

TEST(ConsoleEndToEnd, LargerTerminalShowsTheScreenAtItsTopLeftAfterAResize) {
    auto s = startProbe();
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    s->resize(40, 120);
    s->waitForQuiet();
    s->typeChar('z');  // the screen changes after the resize as well
    ASSERT_TRUE(s->waitForText(kKeyRow, "KEYS: 122 "));
    EXPECT_TRUE(glyphScreenShown(*s));
    EXPECT_EQ(s->attributeAt(4, 1), 0x4F);
    EXPECT_EQ(s->cell(63, 18).text, "■");
}

// The table scroll moves rows 3..23 of columns 1..73; the arrows in column 75
// stay where they are, whichever way the terminal moves the lines.
// The left and right margins that keep the arrows out of the scroll are set
// only on a terminal that has said it knows them.
class RectangleScroll : public testing::TestWithParam<bool> {};

TEST_P(RectangleScroll, LeavesTheCellsBesideItInPlace) {
    const bool answers = GetParam();
    auto s = startProbe({"--scroll-arrows"}, 25, 80, nullptr, answers);
    ASSERT_TRUE(s->waitForText(23, "Line 021 "));
    const auto expectTable = [&](int top) {
        for (int row = 3; row <= 23; ++row) {
            char head[32];
            std::snprintf(head, sizeof head, "Line %03d ", top + row - 3);
            EXPECT_TRUE(s->rowText(row).starts_with(head))
                << "row " << row << ": " << s->rowText(row);
        }
        const char* arrows[] = {"▲", "▼", "↑", "↓"};
        const int arrowRows[] = {9, 10, 12, 13};
        for (int row = 3; row <= 23; ++row) {
            const auto* it = std::find(std::begin(arrowRows), std::end(arrowRows), row);
            const bool arrow = it != std::end(arrowRows);
            EXPECT_EQ(s->cell(75, row).text, arrow ? arrows[it - std::begin(arrowRows)] : " ")
                << "row " << row;
            EXPECT_EQ(s->attributeAt(75, row), arrow ? 0x17 : 0x07) << "row " << row;
            EXPECT_EQ(s->cell(74, row).text, " ");
            EXPECT_EQ(s->attributeAt(80, row), 0x07);
        }
    };
    s->pressKey(VTERM_KEY_DOWN);
    s->pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(s->waitForText(23, "Line 023 "));
    s->waitForQuiet();
    expectTable(3);
    s->pressKey(VTERM_KEY_UP);
    ASSERT_TRUE(s->waitForText(3, "Line 002 "));
    s->waitForQuiet();
    expectTable(2);
    EXPECT_NE(s->transcript().find("\033[?69$p"), std::string::npos);  // asked
    EXPECT_EQ(s->transcript().find("\033[?69h") != std::string::npos, answers);
}

INSTANTIATE_TEST_SUITE_P(ConsoleEndToEnd, RectangleScroll, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "OnATerminalThatKnowsMargins"
                                            : "OnATerminalThatAnswersNothing";
                         });

// A description without a mouse that can place the cursor counts as one
// with a mouse: most such terminals report it all the same, and the reports
// are asked for.
TEST(ConsoleEndToEnd, TerminalWithoutMouseInItsDescriptionStillGetsTheReports) {
    auto s = startProbe({}, 25, 80, "vt100");
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); })) << s->screenText();
    s->waitForQuiet();
    EXPECT_EQ(s->rowText(24).find("NO MOUSE"), std::string::npos) << s->screenText();
    EXPECT_EQ(s->privateMode(1002), std::optional<bool>(true));
    EXPECT_EQ(s->privateMode(1006), std::optional<bool>(true));
}

// An 8-colour terminal shows the bright colours as bold.
TEST(ConsoleEndToEnd, EightColourTerminalShowsBrightAsBold) {
    auto s = startProbe({}, 25, 80, "xterm");
    ASSERT_TRUE(s->waitUntil([&] { return glyphScreenShown(*s); }));
    s->waitForQuiet();
    const ScreenCell arrow = s->cell(3, 1);
    EXPECT_EQ(arrow.foreground, 7);
    EXPECT_EQ(arrow.background, 4);
    EXPECT_TRUE(arrow.bold);
    EXPECT_EQ(s->attributeAt(1, 1), 0x17);
    EXPECT_FALSE(s->cell(1, 1).bold);
}

}  // namespace
}  // namespace rink::e2e
