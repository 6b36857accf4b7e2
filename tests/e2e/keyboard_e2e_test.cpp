// Every change the mouse makes, made from the keyboard in a real terminal,
// with the files and the screen compared; a terminal whose description has
// no mouse, and one that cannot place the cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "support/demo_fixture.h"

namespace rink::e2e {
namespace {

// Plays a script in the style of the unit tests' key scripts: plain
// characters are typed; {TAB} {STAB} {L} {R} {UP} {DN} {HOME} {END} {E} {X}
// {B} {PD} {F1} {F2} {F3} are keys; {LP c r} and {RP c r} are clicks. Each
// step is let settle before the next.
void play(EditorSession& editor, std::string_view script) {
    PtySession& s = *editor.session;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            s.typeChar(static_cast<unsigned char>(script[i]));
            s.waitForQuiet(60);
            continue;
        }
        const std::size_t end = script.find('}', i);
        const std::string token(script.substr(i + 1, end - i - 1));
        i = end;
        int column = 0;
        int row = 0;
        if (std::sscanf(token.c_str(), "LP %d %d", &column, &row) == 2) {
            editor.click(column, row);
        } else if (std::sscanf(token.c_str(), "RP %d %d", &column, &row) == 2) {
            s.mouseMove(column, row);
            s.mouseButton(3, true);
            s.waitForQuiet(100);
            s.mouseButton(3, false);
        } else if (token == "TAB") {
            s.pressKey(VTERM_KEY_TAB);
        } else if (token == "STAB") {
            s.pressKey(VTERM_KEY_TAB, VTERM_MOD_SHIFT);
        } else if (token == "L") {
            s.pressKey(VTERM_KEY_LEFT);
        } else if (token == "R") {
            s.pressKey(VTERM_KEY_RIGHT);
        } else if (token == "UP") {
            s.pressKey(VTERM_KEY_UP);
        } else if (token == "DN") {
            s.pressKey(VTERM_KEY_DOWN);
        } else if (token == "HOME") {
            s.pressKey(VTERM_KEY_HOME);
        } else if (token == "END") {
            s.pressKey(VTERM_KEY_END);
        } else if (token == "E") {
            s.pressKey(VTERM_KEY_ENTER);
        } else if (token == "X") {
            s.pressKey(VTERM_KEY_ESCAPE);
            s.waitForQuiet();  // a lone Esc is known only after the escape delay
        } else if (token == "B") {
            s.pressKey(VTERM_KEY_BACKSPACE);
        } else if (token == "PD") {
            s.pressKey(VTERM_KEY_PAGEDOWN);
        } else if (token.starts_with("F")) {
            s.pressKey(functionKey(std::stoi(token.substr(1))));
        } else {
            ADD_FAILURE() << "unknown token " << token;
        }
        s.waitForQuiet(60);
    }
    s.waitForQuiet();
}

// The same changes, once by clicks and once by the cell cursor: a number, a
// position both ways, a hand, a rating, a name, a walk right and a walk down,
// a swap in a team and one across teams; then F1 in both.
TEST(KeyboardEndToEnd, EveryChangeByKeysWritesTheBytesTheMouseWrites) {
    const std::string byMouse =
        "{LP 1 3}42"                            // number of player 1
        "{LP 4 4}{RP 4 5}"                      // positions of players 2 and 3
        "{LP 10 6}{LP 30 6}"                    // hand of player 4
        "{LP 10 7}{LP 33 7}60"                  // SP of player 5
        "{LP 10 8}Abc Def{E}"                   // name of player 6
        "{F3}{LP 10 3}{LP 33 3}455565{X}"       // player 1 from SP to the right
        "{F3}{LP 10 5}{LP 36 3}4555{X}{F3}"     // AG from player 1 down
        "{LP 10 9}{F2}{LP 10 11}{F2}"           // players 7 and 9
        "{LP 10 12}{F2}{PD}{LP 10 5}{F2}{F1}";  // player 10 and team 2's third
    const std::string byKeys =
        "{TAB}42"
        "{DN}{R} {DN}{B}"
        "{DN}{R}{R} "
        "{DN}{R}60"
        "{DN}Abc Def{E}"
        "{F3}{UP}{UP}{UP}{UP}{UP}{R}{R}455565{X}"
        "{F3}{L}{L}4555{X}{F3}"
        "{DN}{DN}{DN}{DN}{F2}{DN}{DN}{F2}"
        "{DN}{F2}{PD}{DN}{DN}{F2}{X}{F1}";

    EditorSession mouse;
    ASSERT_TRUE(mouse.waitForFirstScreen()) << mouse.session->transcript();
    play(mouse, byMouse);
    EditorSession keys;
    ASSERT_TRUE(keys.waitForFirstScreen()) << keys.session->transcript();
    play(keys, byKeys);

    const auto att = test::readFileBytes(keys.file("ATT.DB"));
    const auto key = test::readFileBytes(keys.file("KEY.DB"));
    EXPECT_NE(att, keys.att) << "the keys changed ratings";
    EXPECT_NE(key, keys.key) << "the keys changed identities";
    EXPECT_EQ(att, test::readFileBytes(mouse.file("ATT.DB")));
    EXPECT_EQ(key, test::readFileBytes(mouse.file("KEY.DB")));
    EXPECT_EQ(firstDifference(snapshot(*keys.session), snapshot(*mouse.session), 80), "")
        << keys.session->screenText() << mouse.session->screenText();
}

void pressCtrlQ(PtySession& s) {
    s.typeChar(U'q', VTERM_MOD_CTRL);
}

// A description without a mouse starts, and the keyboard edits and saves.
TEST(KeyboardEndToEnd, Vt100StartsAndEditsByKeyboard) {
    EditorSession editor(std::nullopt, {{"TERM", "vt100"}});
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    play(editor, "{TAB}42{R} {F1}");
    const auto key = test::readFileBytes(editor.file("KEY.DB"));
    ASSERT_EQ(key.size(), editor.key.size());
    EXPECT_EQ(key[kNumberByte], 42);
    EXPECT_NE(key[kPositionByte], editor.key[kPositionByte]);
    pressCtrlQ(s);
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
}

// A terminal that cannot place the cursor is named, with what is needed.
TEST(KeyboardEndToEnd, DumbEndsWithItsNameAndWhatIsNeeded) {
    EditorSession editor(std::nullopt, {{"TERM", "dumb"}});
    PtySession& s = *editor.session;
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 1);
    EXPECT_NE(s.screenText().find(
                  "TERM=dumb cannot place the cursor; the editor needs one that can, as xterm"),
              std::string::npos)
        << s.screenText();
    EXPECT_EQ(s.screenText().find("Mouse driver not installed."), std::string::npos);
    EXPECT_TRUE(editor.filesUnchanged());
}

// A TERM this system has no description of (a terminal connected from
// elsewhere) starts on the built-in one: the keyboard and the mouse edit,
// F1 saves, and after the exit the missing entry is named with where it comes
// from, the terminal given back.
TEST(KeyboardEndToEnd, ATermWithoutADescriptionEditsAndSaves) {
    for (const std::string term : {"xterm-kitty", "alacritty", "foot"}) {
        SCOPED_TRACE(term);
        EditorSession editor(std::nullopt, {{"TERM", term}});
        PtySession& s = *editor.session;
        ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
        EXPECT_TRUE(s.altScreen());
        // A resize is followed as with a description: the size notice, then
        // the screen again.
        s.resize(20, 60);
        ASSERT_TRUE(s.waitForText(1, "Rinkwright needs a terminal of at least 80 x 24."))
            << s.screenText();
        s.resize(25, 80);
        ASSERT_TRUE(s.waitForText(25, "[F10 - EXIT]")) << s.screenText();
        s.waitForQuiet();
        play(editor, "{TAB}42{R} ");
        editor.click(4, kFirstTableRow + 1);
        play(editor, "{F1}");
        const auto key = test::readFileBytes(editor.file("KEY.DB"));
        ASSERT_EQ(key.size(), editor.key.size());
        EXPECT_EQ(key[kNumberByte], 42);
        EXPECT_NE(key[kPositionByte], editor.key[kPositionByte]);
        EXPECT_NE(key[KeyRecord::size + kPositionByte],
                  editor.key[KeyRecord::size + kPositionByte]);
        pressCtrlQ(s);
        const ExitStatus status = s.waitForExit();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
        expectTerminalRestored(s);
        const std::string text = s.screenText();
        const std::string named = "No terminal description for TERM=" + term;
        EXPECT_NE(text.find(named), std::string::npos) << text;
        EXPECT_EQ(text.find(named), text.rfind(named)) << text;
        EXPECT_NE(text.find("infocmp -x " + term + " | ssh"), std::string::npos) << text;
        EXPECT_EQ(s.lineSettings(), freshLineSettings(25, 80));
    }
}

// No TERM at all is refused with what is needed, as dumb is.
TEST(KeyboardEndToEnd, AnEmptyTermEndsNamingTerm) {
    EditorSession editor(std::nullopt, {{"TERM", ""}});
    PtySession& s = *editor.session;
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 1);
    EXPECT_NE(s.screenText().find(
                  "TERM is empty; the editor needs one that can place the cursor, as xterm"),
              std::string::npos)
        << s.screenText();
    EXPECT_EQ(s.screenText().find("Mouse driver not installed."), std::string::npos);
    EXPECT_TRUE(editor.filesUnchanged());
}

}  // namespace
}  // namespace rink::e2e
