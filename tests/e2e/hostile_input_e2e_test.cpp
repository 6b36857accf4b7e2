// What a red team found in the input, on the real program: Alt keys that
// open control strings, a paste whose end never comes, text behind a paste's
// end marker, a key split after its ESC by a slow link, a margin answer sent
// as input, and Ctrl with printable keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "screen/layout.h"
#include "support/demo_fixture.h"

namespace rink::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The name of the first player as KEY.DB holds it now.
std::string savedFirstName(const EditorSession& e) {
    return shownName(test::readFileBytes(e.file("KEY.DB")), 1);
}

void leaveWithoutSaving(PtySession& s) {
    s.pressKey(functionKey(10));
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('n');
    EXPECT_EQ(s.waitForExit().code, 0) << s.screenText();
}

// Alt+Shift+P, Alt+], Alt+X, Alt+^ and Alt+_ send ESC and the character, as
// a control string opens: the typing right after them is a name all the same.
TEST(HostileInputEndToEnd, AnAltKeyThatLooksLikeAStringOpenerSwallowsNoTyping) {
    for (const char* alt : {"\x1bP", "\x1b]", "\x1bX", "\x1b^", "\x1b_"}) {
        SCOPED_TRACE(alt + 1);
        EditorSession e;
        PtySession& s = *e.session;
        ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
        s.sendRawInput(alt);
        s.waitForQuiet(300);
        s.typeText("Ann Lee");
        s.pressKey(VTERM_KEY_ENTER);
        s.waitForQuiet();
        s.pressKey(functionKey(1));
        ASSERT_TRUE(s.waitUntil([&] { return savedFirstName(e) == "Ann Lee"; })) << s.screenText();
        s.pressKey(functionKey(10));
        EXPECT_EQ(s.waitForExit().code, 0) << s.screenText();
    }
}

// A paste whose end marker never comes keeps keys out for two seconds from
// its start at most, however the user hammers F10.
TEST(HostileInputEndToEnd, APasteWhoseEndNeverComesEndsWhileKeysKeepComing) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    s.sendRawInput("\x1b[200~abc");
    const auto start = Clock::now();
    ExitStatus status;
    while (!status.exited && Clock::now() - start < std::chrono::seconds(8)) {
        s.pressKey(functionKey(10));
        status = s.waitForExit(150);
    }
    EXPECT_TRUE(status.exited) << s.screenText();
    EXPECT_EQ(status.code, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(e.filesUnchanged());
}

// A multiplexer passes a pasted end marker on: what follows it in the same
// read is the paste's, so a pasted "x ESC[201~ n" answers no question and
// pasted text after a marker is never typed into a name.
TEST(HostileInputEndToEnd, TextBehindAPastedEndMarkerAnswersNothingAndTypesNothing) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    const std::string before = s.rowText(kFirstTableRow);
    s.sendRawInput("\x1b[200~hello\x1b[201~Evil Name\r");
    s.waitForQuiet(500);
    EXPECT_EQ(s.rowText(kFirstTableRow), before);
    EXPECT_EQ(s.screenText().find("Evil"), std::string::npos) << s.screenText();

    s.typeText("Zed Quill");
    s.pressKey(VTERM_KEY_ENTER);
    s.waitForQuiet();
    s.pressKey(functionKey(10));
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.sendRawInput("\x1b[200~x\x1b[201~n\x1b[201~");
    s.waitForQuiet(500);
    EXPECT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)", 100)) << s.screenText();
    EXPECT_FALSE(s.waitForExitUnread(0).exited);
    s.typeChar('c');
    ASSERT_TRUE(s.waitUntil([&] {
        return s.rowText(kFirstTableRow).find("Zed Quill") != std::string::npos;
    })) << s.screenText();
    leaveWithoutSaving(s);
    EXPECT_TRUE(e.filesUnchanged());
}

// ESC, a pause longer than the escape delay, then the rest of Down or of a
// mouse report: Esc, then that key or click, never letters of a name. Down
// scrolls the table a row; the click on row 5 selects that player.
TEST(HostileInputEndToEnd, AKeySplitAfterItsEscByASlowLinkIsStillThatKey) {
    struct Split {
        const char* rest;
        bool scrolls;
    };
    for (const Split& split : {Split{"OB", true}, Split{"[B", true}, Split{"[M *%\x1b[M#*%", false},
                               Split{"[<0;10;5M\x1b[<0;10;5m", false}}) {
        SCOPED_TRACE(split.rest);
        EditorSession e;
        PtySession& s = *e.session;
        ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
        const ScreenSnapshot before = snapshot(s);
        const std::string second = s.rowText(kFirstTableRow + 1);
        const std::string fifth = s.rowText(kFirstTableRow + 2);
        s.sendRawInput("\x1b");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        s.sendRawInput(split.rest);
        ASSERT_TRUE(s.waitUntil([&] { return snapshot(s) != before; })) << s.screenText();
        s.waitForQuiet();
        if (split.scrolls) {
            EXPECT_EQ(s.rowText(kFirstTableRow), second) << s.screenText();
        } else {
            EXPECT_EQ(s.rowText(kFirstTableRow + 2).substr(0, 40), fifth.substr(0, 40));
        }
        s.pressKey(VTERM_KEY_ENTER);  // would store a name edit that had begun
        s.waitForQuiet();
        s.pressKey(functionKey(10));
        EXPECT_EQ(s.waitForExit().code, 0) << "something was changed: " << s.screenText();
        EXPECT_TRUE(e.filesUnchanged());
    }
}

// A terminal that does not answer the margin question: an answer that comes
// as input later (typed, or sent by a multiplexer) switches no margins on,
// so the arrows of column 75 never scroll with the table.
TEST(HostileInputEndToEnd, AMarginAnswerLongAfterTheQuestionIsNotBelieved) {
    test::TempDir dir;
    dir.writeDemo();
    SessionOptions options;
    options.program = RINKWRT_BINARY;
    options.args = {dir.path() + "/"};
    options.answersRequests = false;
    PtySession s(options);
    ASSERT_TRUE(s.waitForText(25, "[F10 - EXIT]")) << s.screenText();
    s.waitForQuiet(1500, 3000);
    s.sendRawInput("\x1b[?69;1$y");
    s.waitForQuiet();
    for (int i = 0; i < 5; ++i) {
        s.pressKey(VTERM_KEY_DOWN);
        s.waitForQuiet(100);
    }
    for (int i = 0; i < 30; ++i) {
        s.pressKey(VTERM_KEY_DOWN);
    }
    s.waitForQuiet();
    EXPECT_NE(s.privateMode(69), std::optional<bool>(true));
    EXPECT_EQ(s.cell(kArrowColumn, kScrollBackRow).text, "↑") << s.screenText();
    EXPECT_EQ(s.cell(kArrowColumn, kScrollForwardRow).text, "↓") << s.screenText();
    s.pressKey(functionKey(10));
    EXPECT_EQ(s.waitForExit().code, 0);
}

// Ctrl+; and Ctrl+1 in the modified forms of the CSI-u and modifyOtherKeys
// encodings are no keys: nothing saves, no number edit starts. Ctrl-Q in
// the same forms still leaves.
TEST(HostileInputEndToEnd, CtrlWithAPrintableKeyDoesNothingButCtrlQStillLeaves) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    s.typeText("Zed Quill");
    s.pressKey(VTERM_KEY_ENTER);
    s.waitForQuiet();
    const ScreenSnapshot before = snapshot(s);
    s.sendRawInput("\x1b[27;5;59~\x1b[59;5u");
    s.waitForQuiet(300);
    s.sendRawInput("\x1b[49;5u\x1b[27;5;49~");
    s.waitForQuiet(500);
    EXPECT_EQ(firstDifference(snapshot(s), before, 80), "");
    EXPECT_TRUE(e.filesUnchanged());
    s.sendRawInput("\x1b[113;5u");
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('n');
    EXPECT_EQ(s.waitForExit().code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

}  // namespace
}  // namespace rink::e2e
