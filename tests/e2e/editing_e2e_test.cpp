// Editing through a real terminal: the unsaved mark and "Saved", Ctrl-Q, the
// held triangle's pace, and a table with nothing stale after a team change.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "roster/teams.h"
#include "support/demo_fixture.h"

namespace rink::e2e {
namespace {

constexpr int kStatusRow = 25;
constexpr int kUnsavedColumn = 73;
constexpr int kArrowColumn = 75;
constexpr int kTriangleDownRow = 10;

std::string cells(const PtySession& s, int column, int row, int count) {
    std::string out;
    for (int c = column; c < column + count; ++c) {
        out += s.cell(c, row).text;
    }
    return out;
}

// The team whose title row 1 shows, 0 when it shows none.
int shownTeam(const PtySession& s) {
    const std::string title = cells(s, 11, 1, 18);
    for (int t = 1; t <= kTeamCount; ++t) {
        if (title.starts_with("(" + std::string(teamName(t)) + ")")) {
            return t;
        }
    }
    return 0;
}

void pressCtrl(PtySession& s, char letter) {
    s.typeChar(static_cast<char32_t>(letter), VTERM_MOD_CTRL);
}

TEST(EditingEndToEnd, TheUnsavedMarkAndSavedComeAndGo) {
    EditorSession editor;
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    EXPECT_EQ(s.cell(kUnsavedColumn, kStatusRow).text, " ");

    editor.click(4, kFirstTableRow);  // a position step
    ASSERT_TRUE(s.waitUntil([&] { return s.cell(kUnsavedColumn, kStatusRow).text == "*"; }))
        << s.screenText();
    EXPECT_EQ(s.attributeAt(kUnsavedColumn, kStatusRow), 0x07);

    s.pressKey(functionKey(1));
    ASSERT_TRUE(s.waitForText(kStatusRow, "Saved")) << s.screenText();
    EXPECT_TRUE(s.waitUntil([&] { return s.cell(kUnsavedColumn, kStatusRow).text == " "; }));
    EXPECT_FALSE(editor.filesUnchanged());

    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(s.waitForText(kStatusRow, "[F10 - EXIT]")) << s.screenText();
    EXPECT_EQ(s.rowText(kStatusRow).find("Saved"), std::string::npos);

    // After the save, an undo makes the database differ from what was saved,
    // and the redo makes it the same again.
    pressCtrl(s, 'z');
    EXPECT_TRUE(s.waitUntil([&] { return s.cell(kUnsavedColumn, kStatusRow).text == "*"; }))
        << s.screenText();
    pressCtrl(s, 'y');
    EXPECT_TRUE(s.waitUntil([&] { return s.cell(kUnsavedColumn, kStatusRow).text == " "; }))
        << s.screenText();

    s.pressKey(functionKey(10));
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
}

TEST(EditingEndToEnd, CtrlQLeavesAtOnceWithoutChanges) {
    EditorSession editor;
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    pressCtrl(s, 'q');
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(editor.filesUnchanged());
    expectTerminalRestored(s);
}

// Where F10 is the terminal's own, Ctrl-Q must leave from behind the size
// notice too.
TEST(EditingEndToEnd, CtrlQLeavesFromBehindTheSizeNotice) {
    EditorSession editor;
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    s.resize(20, 60);
    ASSERT_TRUE(s.waitForText(1, "Rinkwright needs a terminal")) << s.screenText();
    pressCtrl(s, 'q');
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(editor.filesUnchanged());
}

TEST(EditingEndToEnd, CtrlQAsksWithChangesAndCancelCarriesOn) {
    EditorSession editor;
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    editor.click(4, kFirstTableRow);
    ASSERT_TRUE(s.waitUntil([&] { return s.cell(kUnsavedColumn, kStatusRow).text == "*"; }));
    pressCtrl(s, 'q');
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('c');
    ASSERT_TRUE(s.waitUntil([&] {
        return s.rowText(11).find("Save changes") == std::string::npos;
    })) << s.screenText();
    pressCtrl(s, 'q');
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('n');
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(editor.filesUnchanged());
}

// Each notch of the wheel scrolls the table as one Up or Down does.
TEST(EditingEndToEnd, WheelNotchesScrollExactlyAsUpAndDown) {
    EditorSession byWheel;
    EditorSession byKeys;
    ASSERT_TRUE(byWheel.waitForFirstScreen()) << byWheel.session->transcript();
    ASSERT_TRUE(byKeys.waitForFirstScreen()) << byKeys.session->transcript();
    const ScreenSnapshot first = snapshot(*byWheel.session);

    PtySession& w = *byWheel.session;
    w.mouseMove(40, 12);
    for (const int button : {5, 5, 5, 4}) {  // three notches towards the user, one away
        w.mouseButton(button, true);
        w.mouseButton(button, false);
        w.waitForQuiet(100);
    }
    w.waitForQuiet();
    PtySession& k = *byKeys.session;
    for (const VTermKey key : {VTERM_KEY_DOWN, VTERM_KEY_DOWN, VTERM_KEY_DOWN, VTERM_KEY_UP}) {
        k.pressKey(key);
        k.waitForQuiet(100);
    }
    k.waitForQuiet();
    EXPECT_NE(firstDifference(snapshot(w), first, w.columns()), "") << "the wheel scrolled";
    EXPECT_EQ(firstDifference(snapshot(w), snapshot(k), w.columns()), "");
}

// About 18 team changes a second after the first half second: about the
// tenth team after one second, where the repeat once raced to the last. The
// bound is wide, since a loaded machine delays the passes and the release.
TEST(EditingEndToEnd, DownTriangleHeldForOneSecondStopsFarFromTheLastTeam) {
    EditorSession editor;
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    s.mouseMove(kArrowColumn, kTriangleDownRow);
    s.mouseButton(1, true);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        s.pump(10);
    }
    s.mouseButton(1, false);
    s.waitForQuiet();
    const int team = shownTeam(s);
    EXPECT_GE(team, 4) << s.rowText(1);
    EXPECT_LE(team, 18) << s.rowText(1);
}

// A first player with a three-digit number and a name longer than its cells:
// the next team's table must equal the same table drawn after another team.
TEST(EditingEndToEnd, NoCellOfATeamStaysOnTheNextTeamsTable) {
    std::vector<std::uint8_t> key = test::demoKeyBytes();
    key[kNumberByte] = 123;
    const std::string first = "Maximiliano";
    const std::string last = "Quist Vanderbe";
    std::fill(key.begin() + kFirstNameByte, key.begin() + kLastNameEnd + 1, std::uint8_t{0});
    std::copy(first.begin(), first.end(), key.begin() + kFirstNameByte);
    std::copy(last.begin(), last.end(), key.begin() + kLastNameByte);
    EditorSession editor(key);
    PtySession& s = *editor.session;
    ASSERT_TRUE(editor.waitForFirstScreen()) << s.transcript();
    ASSERT_EQ(cells(s, 1, kFirstTableRow, 3), "123");
    ASSERT_EQ(cells(s, kNameColumn, kFirstTableRow, 26), first + " " + last);

    s.pressKey(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(s.waitUntil([&] { return shownTeam(s) == 2; })) << s.screenText();
    s.waitForQuiet();
    const ScreenSnapshot afterTeam1 = snapshot(s);
    s.pressKey(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(s.waitUntil([&] { return shownTeam(s) == 3; })) << s.screenText();
    s.pressKey(VTERM_KEY_PAGEUP);
    ASSERT_TRUE(s.waitUntil([&] { return shownTeam(s) == 2; })) << s.screenText();
    s.waitForQuiet();
    EXPECT_EQ(firstDifference(afterTeam1, snapshot(s), s.columns()), "");
}

}  // namespace
}  // namespace rink::e2e
