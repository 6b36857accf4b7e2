// The editor against a hostile terminal: ending signals, resizes, input that
// encodes no command, and names full of control codes.
#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/editor_session.h"

namespace rink::e2e {
namespace {

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorSignalEndToEnd : public testing::TestWithParam<SignalCase> {};

TEST_P(EditorSignalEndToEnd, TheTerminalIsRestored) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    ASSERT_TRUE(e.session->altScreen());
    e.session->sendSignal(GetParam().signal);
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 128 + GetParam().signal);
    expectTerminalRestored(*e.session);
    EXPECT_EQ(e.session->screenText().find("│"), std::string::npos);
    EXPECT_TRUE(e.filesUnchanged());
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorSignalEndToEnd,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGHUP", SIGHUP},
                                         SignalCase{"SIGINT", SIGINT}),
                         [](const testing::TestParamInfo<SignalCase>& signalCase) {
                             return std::string(signalCase.param.name);
                         });

TEST(EditorResizeEndToEnd, ATooSmallTerminalShowsTheNoticeAndTheScreenComesBackWhole) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    e.session->pressKey(VTERM_KEY_DOWN);  // something the first drawing did not show
    e.session->waitForQuiet();
    const ScreenSnapshot before = snapshot(*e.session);
    e.session->resize(20, 60);
    ASSERT_TRUE(e.session->waitForText(1, "Rinkwright needs a terminal of at least 80 x 24."))
        << e.session->screenText();
    e.session->waitForQuiet();
    e.session->resize(25, 80);
    ASSERT_TRUE(e.session->waitForText(25, "[F10 - EXIT]")) << e.session->screenText();
    e.session->waitForQuiet();
    EXPECT_EQ(firstDifference(snapshot(*e.session), before, 80), "");
    EXPECT_FALSE(e.session->cursor().visible);
}

struct GarbageCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const GarbageCase& c, std::ostream* os) {
    *os << c.name;
}

// Control codes that no command of the main loop uses: every one but
// Backspace (8), Tab (9), Enter (10, 13) and Esc (27).
std::string unusedControlCodes() {
    std::string out;
    // Backspace, Tab, line feed, Enter and Esc, and the control keys of find,
    // find next, quit, redo and undo, have a use.
    const std::string used = {8, 9, 10, 13, 27, 0x06, 0x07, 0x11, 0x19, 0x1A};
    for (char c = 1; c < 0x20; ++c) {
        if (used.find(c) == std::string::npos) {
            out.push_back(c);
        }
    }
    return out;
}

const GarbageCase kGarbage[] = {
    {"UnknownCsi", "\x1b[99~\x1b[1;5Z\x1b[?62c\x1b[5;5;5;5;5;5X\x1b[>1;2;3q\x1b[200~\x1b[201~"},
    {"UnknownSs3", "\x1bOz\x1bO5X\x1bOj\x1bO~"},
    {"UnfinishedSequences", "\x1b[\x1b[1;\x1bO\x1b[?"},
    {"InvalidUtf8", "\xff\xfe\xc3\xe2\x82\x80\x80\xf8\x88\x80\x80\x80\xed\xa0\x80\xc0\xaf"},
    {"UnusedControlCodes", unusedControlCodes()},
};

class EditorGarbageEndToEnd : public testing::TestWithParam<GarbageCase> {};

// Nothing here encodes a command, so nothing may change; the editor must then
// still answer a real key and end normally.
TEST_P(EditorGarbageEndToEnd, InputThatEncodesNoCommandChangesNothing) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    const ScreenSnapshot before = snapshot(*e.session);
    e.session->sendRawInput(GetParam().bytes);
    e.session->waitForQuiet(500);
    EXPECT_EQ(::kill(e.session->pid(), 0), 0);
    EXPECT_EQ(firstDifference(snapshot(*e.session), before, 80), "");
    e.session->pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(e.session->waitUntil([&] {
        return e.session->attributeAt(kNameColumn, kFirstTableRow + 1) == 0x07 &&
               snapshot(*e.session) != before;
    })) << e.session->screenText();
    e.session->pressKey(functionKey(10));
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

INSTANTIATE_TEST_SUITE_P(Input, EditorGarbageEndToEnd, testing::ValuesIn(kGarbage),
                         [](const testing::TestParamInfo<GarbageCase>& garbage) {
                             return std::string(garbage.param.name);
                         });

// Random bytes start name edits and type into them; whatever they did, it is
// undone by leaving without saving, and the process must survive it all.
TEST(EditorGarbageEndToEnd, RandomBytesNeverEndTheProgramNorReachTheDisk) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    while (bytes.size() < 4096) {
        const char c = static_cast<char>(byte(random));
        // Esc starts the sequences of the function keys, and ; < = > are F1..F4:
        // commands the test would have to follow.
        if (c != '\x1b' && (c < ';' || c > '>')) {
            bytes.push_back(c);
        }
    }
    e.session->sendRawInput(bytes);
    e.session->waitForQuiet(500);
    ASSERT_EQ(::kill(e.session->pid(), 0), 0);
    e.session->pressKey(VTERM_KEY_ESCAPE);  // ends a name edit still open
    e.session->waitForQuiet();
    e.session->pressKey(functionKey(10));
    if (e.session->waitForText(11, "Save changes? (Y/N/C)", 2000)) {
        e.session->typeChar('n');
    }
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited) << e.session->screenText();
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

// Names that would be terminal commands if they reached the terminal as bytes.
struct HostileName {
    int player;  // of team 1
    std::string first;
    std::string last;
};

const HostileName kHostileNames[] = {
    {1, "\x1b]0;title\x07", "\x1b[?1049l"},
    {2,
     "\x9b?25h\x9b"
     "1m",
     "\x1b[31;44m\x1b"
     "c"},
    {3, "\x1b[?1000l\x0e", "\x1b(0\x1b[H\x1b[2J"},
    {4,
     "\x07\x08\x0a\x0d\x1b"
     "7",
     "\x7f\x84\x90\x9d\x1b"
     "8"},
};

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> keyWithHostileNames() {
    std::vector<std::uint8_t> key = test::demoKeyBytes();
    for (const HostileName& h : kHostileNames) {
        auto* record = &key[static_cast<std::size_t>((h.player - 1) * KeyRecord::size)];
        std::fill(record + kFirstNameByte, record + kLastNameEnd + 1, std::uint8_t{0});
        std::copy(h.first.begin(), h.first.end(), record + kFirstNameByte);
        std::copy(h.last.begin(), h.last.end(), record + kLastNameByte);
    }
    return key;
}

TEST(EditorHostileNamesEndToEnd, ControlCodesInNamesShowAsGlyphsAndLeaveTheTerminalAlone) {
    EditorSession e(keyWithHostileNames());
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    PtySession& s = *e.session;
    for (const HostileName& h : kHostileNames) {
        const int row = kFirstTableRow + h.player - 1;
        SCOPED_TRACE("row " + std::to_string(row));
        // Every code is a glyph, the bell's included: data never rings.
        std::string expected = glyphsOf(bytesOf(h.first)) + " " + glyphsOf(bytesOf(h.last));
        std::string shown;
        for (int column = kNameColumn; column <= kNameEndColumn; ++column) {
            shown += s.cell(column, row).text;
        }
        const int blanks =
            kNameEndColumn - kNameColumn + 1 - static_cast<int>(h.first.size() + 1 + h.last.size());
        EXPECT_EQ(shown, expected + std::string(static_cast<std::size_t>(blanks), ' '));
        for (int c = kNameColumn; c <= kNameEndColumn; ++c) {
            EXPECT_EQ(s.attributeAt(c, row), h.player == 1 ? 0x0E : 0x07) << "column " << c;
        }
        EXPECT_EQ(s.cell(29, row).text, "│");
    }
    EXPECT_TRUE(s.titles().empty()) << s.titles().front();
    EXPECT_TRUE(s.altScreen());
    EXPECT_FALSE(s.cursor().visible);
    EXPECT_NE(s.mouseMode(), VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(s.bytesForKey(VTERM_KEY_UP), "\x1bOA");  // application cursor keys still on
    EXPECT_EQ(s.attributeAt(1, 1), 0x17);
    EXPECT_TRUE(s.rowText(1).starts_with(" #│P│Name (Boston)"));
    EXPECT_TRUE(s.rowText(25).starts_with(" [F1 - SAVE]"));
    EXPECT_EQ(s.cell(75, 9).text, "▲");
    // The screen is still the program's: a scroll moves what it shows.
    s.pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(s.waitUntil([&] {
        return s.attributeAt(kNameColumn, kFirstTableRow) == 0x0E &&
               s.cell(kNameColumn, kFirstTableRow).text == glyphsOf({0x9B});
    })) << s.screenText();
    s.pressKey(functionKey(10));
    EXPECT_EQ(s.waitForExit().code, 0);
    expectTerminalRestored(s);
}

}  // namespace
}  // namespace rink::e2e
