// Terminal input through the real program over a slow or unlucky link: keys
// and mouse reports split at every point with a pause, the replies
// terminals send unasked, 8-bit controls and pastes outside a field, while
// an edit is unsaved and a swap is marked. What arrives must act as the key
// or report itself and nothing more. Then pastes into fields, ESC ESC, and
// a held arrow whose release is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/mouse.h"
#include "e2e/editor_session.h"
#include "screen/layout.h"
#include "support/input_cases.h"

namespace rink::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Split right after an ESC (the first byte of most sequences) the pause
// stays within the escape delay; later ones are as long as a slow link
// makes them.
constexpr int kFirstBytePauseMs = 50;
constexpr int kPauseMs = 150;

struct Probe {
    const char* name;
    std::string_view bytes;
    std::string_view undo;  // what puts the screen back; empty when nothing may change
};

class InputEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(editor.waitForFirstScreen()) << s().screenText();
        // An unsaved name and a marked swap: a stray ';' would save, a stray
        // letter start a name edit, a stray '<' or Esc touch the swap.
        s().typeText("Zed Quill");
        s().pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s().waitUntil([&] {
            return s().rowText(kFirstTableRow).find("Zed Quill") != std::string::npos;
        })) << s().screenText();
        s().pressKey(functionKey(2));
        s().waitForQuiet();
    }

    void TearDown() override {
        // Leaving asks about the unsaved name: nothing was saved on the way.
        s().pressKey(functionKey(10));
        ASSERT_TRUE(s().waitForText(11, "Save changes? (Y/N/C)")) << s().screenText();
        s().typeChar('n');
        const ExitStatus status = s().waitForExit();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
        EXPECT_TRUE(editor.filesUnchanged());
    }

    PtySession& s() { return *editor.session; }
    ScreenSnapshot shown() { return snapshot(s()); }

    // The screen once the program has drawn what `bytes` do, when they are
    // known to change it; otherwise once it has been quiet for a while.
    ScreenSnapshot afterWhole(std::string_view bytes, bool changes = true) {
        const ScreenSnapshot from = shown();
        s().sendRawInput(bytes);
        if (changes) {
            EXPECT_TRUE(s().waitUntil([&] { return shown() != from; })) << "no effect whole";
            s().waitForQuiet(200);
        } else {
            s().waitForQuiet(500);
        }
        return shown();
    }

    bool showsSoon(const ScreenSnapshot& expected) {
        return s().waitUntil([&] { return shown() == expected; });
    }

    void pause(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            s().pump(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1));
        }
    }

    void sendSplit(std::string_view bytes, std::size_t at) {
        s().sendRawInput(bytes.substr(0, at));
        pause(bytes[at - 1] == '\x1b' ? kFirstBytePauseMs : kPauseMs);
        s().sendRawInput(bytes.substr(at));
    }

    // F3 steps the advance mode, two more put it back: what F3 shows from the
    // screen as it is now.
    ScreenSnapshot markerFromHere() {
        const ScreenSnapshot here = shown();
        s().pressKey(functionKey(3));
        EXPECT_TRUE(s().waitUntil([&] { return shown() != here; })) << "F3 did nothing";
        s().waitForQuiet();
        ScreenSnapshot marked = shown();
        s().pressKey(functionKey(3));
        s().pressKey(functionKey(3));
        EXPECT_TRUE(showsSoon(here)) << "F3 three times did not go round";
        return marked;
    }

    // Everything sent so far has been taken and left `here` as it was: the
    // marker shows what it shows from there, and goes round back to it.
    testing::AssertionResult stillAt(const ScreenSnapshot& here, const ScreenSnapshot& marked) {
        s().pressKey(functionKey(3));
        if (!showsSoon(marked)) {
            return testing::AssertionFailure()
                   << "after the marker: " << firstDifference(shown(), marked, 80) << "\n"
                   << s().screenText();
        }
        s().pressKey(functionKey(3));
        s().pressKey(functionKey(3));
        if (!showsSoon(here)) {
            return testing::AssertionFailure()
                   << "after the marker's round: " << firstDifference(shown(), here, 80);
        }
        if (!editor.filesUnchanged()) {
            return testing::AssertionFailure() << "the files changed";
        }
        return testing::AssertionSuccess();
    }

    // A probe that acts: split anywhere, it acts as it does whole, and its
    // undo brings back the screen from before it each time.
    void expectActsSplitAnywhere(const Probe& p) {
        SCOPED_TRACE(p.name);
        // One round whole first, so that the rounds after it start and end on
        // the same screen (an undo may not restore all that the first did).
        afterWhole(p.bytes);
        const ScreenSnapshot start = afterWhole(p.undo);
        const ScreenSnapshot acted = afterWhole(p.bytes);
        ASSERT_EQ(firstDifference(afterWhole(p.undo), start, 80), "") << "no steady round";
        for (std::size_t at = 1; at < p.bytes.size(); ++at) {
            sendSplit(p.bytes, at);
            EXPECT_TRUE(showsSoon(acted))
                << "split after byte " << at << ": " << firstDifference(shown(), acted, 80) << "\n"
                << s().screenText();
            s().sendRawInput(p.undo);
            ASSERT_TRUE(showsSoon(start)) << "undone after the split after byte " << at << ": "
                                          << firstDifference(shown(), start, 80);
        }
        EXPECT_TRUE(editor.filesUnchanged());
    }

    // A probe without an effect here, whole and split anywhere.
    void expectNothingSplitAnywhere(const Probe& p) {
        SCOPED_TRACE(p.name);
        const ScreenSnapshot here = shown();
        const ScreenSnapshot marked = markerFromHere();
        s().sendRawInput(p.bytes);
        for (std::size_t at = 1; at < p.bytes.size(); ++at) {
            sendSplit(p.bytes, at);
        }
        EXPECT_TRUE(stillAt(here, marked));
    }

    EditorSession editor;
};

TEST_F(InputEndToEnd, KeysSplitAnywhereActAsThemselves) {
    const Probe probes[] = {
        {"Down", "\x1b[B", "\x1b[A"},
        {"DownApplication", "\x1bOB", "\x1bOA"},
        {"ShiftDown", "\x1b[1;2B", "\x1b[1;2A"},
        {"C1CsiDown",
         "\xc2\x9b"
         "B",
         "\x1b[A"},
        {"PageDown", "\x1b[6~", "\x1b[5~"},
        {"F3", "\x1bOR", "\x1bOR\x1bOR"},  // the advance mode goes round its three settings
        {"F4", "\x1bOS", "x"},             // help, closed by any key
        {"F10", "\x1b[21~", "c"},          // the question, cancelled
    };
    for (const Probe& p : probes) {
        expectActsSplitAnywhere(p);
    }
}

TEST_F(InputEndToEnd, KeysWithoutACommandSplitAnywhereDoNothing) {
    const Probe probes[] = {
        {"F11", "\x1b[23~", ""},
        {"CtrlF12", "\x1b[24;5~", ""},
        {"ShiftF1", "\x1b[1;2P", ""},
        {"AltF10", "\x1b[21;3~", ""},
        {"F6", "\x1b[17~", ""},
        {"AltLetter",
         "\x1b"
         "a",
         ""},
        {"AltSemicolon", "\x1b;", ""},
        {"CursorPositionReport", "\x1b[1;1R", ""},
        {"UnknownTildeKey", "\x1b[99~", ""},
    };
    for (const Probe& p : probes) {
        expectNothingSplitAnywhere(p);
    }
}

TEST_F(InputEndToEnd, ClicksSplitAnywhereActAsThemselves) {
    // A click on the third player's name selects him; one on the first's
    // selects him again.
    const Probe probes[] = {
        {"SgrClick", "\x1b[<0;10;5M\x1b[<0;10;5m", "\x1b[<0;10;3M\x1b[<0;10;3m"},
        {"X10Click", "\x1b[M *%\x1b[M#*%", "\x1b[M *#\x1b[M#*#"},
    };
    for (const Probe& p : probes) {
        expectActsSplitAnywhere(p);
    }
}

TEST_F(InputEndToEnd, MouseReportsWithoutAnEffectSplitAnywhereDoNothing) {
    const Probe probes[] = {
        {"SgrMotion", "\x1b[<35;40;12M", ""},
        {"SgrMiddleClick", "\x1b[<1;10;5M\x1b[<1;10;5m", ""},
        {"SgrPressOutside", "\x1b[<0;81;5M", ""},
        {"X10Motion", "\x1b[MC+%", ""},
    };
    for (const Probe& p : probes) {
        expectNothingSplitAnywhere(p);
    }
}

TEST_F(InputEndToEnd, TheWheelSplitAnywhereActsAsWhole) {
    // Whatever a notch does (if anything), split it does the same, and the
    // other way round undoes it.
    const Probe wheel{"Wheel", "\x1b[<65;40;12M", "\x1b[<64;40;12M"};
    const ScreenSnapshot here = shown();
    if (afterWhole(wheel.bytes, false) == here) {
        expectNothingSplitAnywhere(wheel);
    } else {
        afterWhole(wheel.undo, false);
        expectActsSplitAnywhere(wheel);
    }
}

TEST_F(InputEndToEnd, RepliesAndMeaninglessSequencesDoNothing) {
    const ScreenSnapshot here = shown();
    const ScreenSnapshot marked = markerFromHere();
    for (const auto& table : {std::span<const test::InputCase>(test::kReplyCases),
                              std::span<const test::InputCase>(test::kDroppedCases),
                              std::span<const test::InputCase>(test::kC1ByteCases),
                              std::span<const test::InputCase>(test::kPasteCases)}) {
        for (const test::InputCase& c : table) {
            SCOPED_TRACE(c.name);
            s().sendRawInput(c.bytes);
            // And over a slow link: early, in the middle and just before the end.
            for (const std::size_t at : {std::size_t{2}, c.bytes.size() / 2, c.bytes.size() - 1}) {
                if (at >= 1 && at < c.bytes.size()) {
                    sendSplit(c.bytes, at);
                }
            }
        }
        // The marker's key in a read of its own: in the read of a paste's
        // end it would be the paste's.
        pause(kPauseMs);
        EXPECT_TRUE(stillAt(here, marked));
    }
}

}  // namespace
}  // namespace rink::e2e

namespace rink::e2e {
namespace {

// A lone ESC is the Esc key once the escape delay has passed with nothing
// after it: the program's wait wakes for it, no further input needed. Here
// it cancels a marked swap. ESCDELAY lengthens the delay.
void expectLoneEscapeCancelsTheSwap(const char* escapeDelay, int notBeforeMs) {
    EditorSession e(std::nullopt, escapeDelay == nullptr
                                      ? std::vector<std::pair<std::string, std::string>>{}
                                      : std::vector<std::pair<std::string, std::string>>{
                                            {"ESCDELAY", escapeDelay}});
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    s.pressKey(functionKey(2));
    ASSERT_TRUE(s.waitUntil([&] { return s.cell(kSwapIndicatorColumn, kStatusRow).text == "P"; }))
        << s.screenText();
    s.sendRawInput("\x1b");
    if (notBeforeMs > 0) {
        s.waitForQuiet(notBeforeMs, notBeforeMs);
        EXPECT_EQ(s.cell(kSwapIndicatorColumn, kStatusRow).text, "P") << "Esc came too soon";
    }
    EXPECT_TRUE(s.waitUntil([&] { return s.cell(kSwapIndicatorColumn, kStatusRow).text != "P"; }))
        << s.screenText();
    s.pressKey(functionKey(10));
    EXPECT_EQ(s.waitForExit().code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

TEST(LoneEscapeEndToEnd, IsTheEscKeyOnceTheDelayHasPassed) {
    expectLoneEscapeCancelsTheSwap(nullptr, 0);
}

TEST(LoneEscapeEndToEnd, TheDelayComesFromEscdelay) {
    expectLoneEscapeCancelsTheSwap("1500", 500);
}

// An Esc with an arrow right after it is both: the swap is cancelled and
// the table scrolls.
TEST(LoneEscapeEndToEnd, EscThenAnArrowIsBoth) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    const std::string second = s.rowText(kFirstTableRow + 1);
    s.pressKey(functionKey(2));
    ASSERT_TRUE(s.waitUntil([&] { return s.cell(kSwapIndicatorColumn, kStatusRow).text == "P"; }))
        << s.screenText();
    s.sendRawInput("\x1b\x1b[B");
    EXPECT_TRUE(s.waitUntil([&] {
        return s.cell(kSwapIndicatorColumn, kStatusRow).text != "P" &&
               s.rowText(kFirstTableRow).substr(0, 30) == second.substr(0, 30);
    })) << s.screenText();
    s.pressKey(functionKey(10));
    EXPECT_EQ(s.waitForExit().code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

// Without a UTF-8 locale, on a terminal that sends UTF-8 all the same, a
// character that comes whole is read as UTF-8 first: the 0x9D inside
// U+201D opens no string that would swallow the rest of the name and Enter.
TEST(SingleByteLocaleEndToEnd, AUtf8CharacterOpensNoControlString) {
    EditorSession e(std::nullopt, {{"LANG", "C"}});
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    s.typeChar('Z');
    s.sendRawInput(
        "o\xe2\x80\x9d"
        "e Quill\r");
    EXPECT_TRUE(s.waitUntil([&] {
        return s.rowText(kFirstTableRow).find("Zoe Quill") != std::string::npos;
    })) << s.screenText();
    s.pressKey(functionKey(10));
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('n');
    EXPECT_EQ(s.waitForExit().code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

// The terminal marks a paste, since the program asked it to: outside a
// field nothing of it acts, not even a function key inside it; a name and a
// number take what their rules allow of it. Leaving without saving then
// finds the files as they were.
TEST(PasteEndToEnd, ActsOnlyAsTheTextAFieldTakes) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    EXPECT_EQ(s.privateMode(2004), std::optional<bool>(true));
    const ScreenSnapshot first = snapshot(s);
    for (const char* text : {";", "<", "=", ">", "07;12", "Ab", "12", "\x1b[21~", "x\r"}) {
        s.pasteText(text);
    }
    s.waitForQuiet(500);
    EXPECT_EQ(firstDifference(snapshot(s), first, 80), "");

    // A typed letter opens the name; the pasted Enter does not end it.
    s.typeChar('Z');
    s.pasteText("oe;<=>\r12 Quill\r");
    ASSERT_TRUE(s.waitUntil([&] {
        return s.rowText(kFirstTableRow).find("Zoe Quill") != std::string::npos;
    })) << s.screenText();
    s.waitForQuiet(300);
    EXPECT_TRUE(s.cursor().visible) << "the name edit is still open";
    s.pressKey(VTERM_KEY_ENTER);

    // A click opens the jersey number; its second digit completes it.
    e.click(1, kFirstTableRow);
    s.pasteText("a;9\r7x5");
    EXPECT_TRUE(s.waitUntil([&] { return s.rowText(kFirstTableRow).substr(0, 2) == "97"; }))
        << s.screenText();

    s.pressKey(functionKey(10));
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('n');
    EXPECT_EQ(s.waitForExit().code, 0);
    EXPECT_TRUE(e.filesUnchanged());
    expectTerminalRestored(s);
}

// The arrow for the next team pressed, dragged off it to the cell below and
// let go far out, where an X10 report's column does not fit its byte: that
// release is lost. After a while without mouse reports the button counts
// as up, and a pointer back on the arrow changes no team.
TEST(MouseEndToEnd, AHeldArrowWhoseX10ReleaseIsLostDoesNotRepeat) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    const auto x10 = [](int code, int column, int row) {
        return std::string("\x1b[M") + static_cast<char>(32 + code) +
               static_cast<char>(32 + column) + static_cast<char>(32 + row);
    };
    s.sendRawInput(x10(0, 75, 10) + x10(32, 75, 11));
    s.waitForQuiet(500);
    const std::string header = s.rowText(1);
    s.sendRawInput("\x1b[M#\x10*");
    s.waitForQuiet(kHeldButtonLimitMs + 500, kHeldButtonLimitMs + 1000);
    s.sendRawInput(x10(35, 75, 10));
    s.waitForQuiet(1000, 1500);
    EXPECT_EQ(s.rowText(1), header) << s.screenText();
    s.pressKey(functionKey(10));
    EXPECT_EQ(s.waitForExit().code, 0) << s.screenText();
}

}  // namespace
}  // namespace rink::e2e
