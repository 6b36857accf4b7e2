// The real program on terminals that are not what it would like: too small,
// without an alternate screen, without UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/editor_session.h"

namespace rink::e2e {
namespace {

constexpr const char* kNeeded = "Rinkwright needs a terminal of at least 80 x 24.";
constexpr const char* kWayOut = "Make it larger, or press F10 to leave.";

TEST(EditorSizeNoticeEndToEnd, BehindTheNoticeOnlyF10Acts) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    const ScreenSnapshot before = snapshot(*e.session);
    e.session->resize(20, 60);
    ASSERT_TRUE(e.session->waitForText(1, kNeeded)) << e.session->screenText();
    e.session->waitForQuiet();
    EXPECT_EQ(e.session->rowText(2).substr(0, 20), "This one is 60 x 20.");
    EXPECT_EQ(e.session->rowText(3).substr(0, 38), "Make it larger, or press F10 to leave.");

    // A name typed over the first player, a swap, a rating click and a save.
    e.session->typeText("Zed Quill");
    e.session->pressKey(VTERM_KEY_ENTER);
    e.session->pressKey(functionKey(2));
    e.click(40, kFirstTableRow + 2);
    e.session->typeText("99");
    e.session->pressKey(functionKey(2));
    e.session->pressKey(functionKey(1));
    e.session->waitForQuiet();
    EXPECT_TRUE(e.filesUnchanged());
    EXPECT_EQ(e.session->rowText(1).substr(0, 48), kNeeded);

    e.session->resize(25, 80);
    ASSERT_TRUE(e.session->waitForText(25, "[F10 - EXIT]")) << e.session->screenText();
    e.session->waitForQuiet();
    EXPECT_EQ(firstDifference(snapshot(*e.session), before, 80), "");

    e.session->resize(20, 60);
    ASSERT_TRUE(e.session->waitForText(1, kNeeded)) << e.session->screenText();
    e.session->pressKey(functionKey(10));
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(e.filesUnchanged());
    expectTerminalRestored(*e.session);
}

// With an edit unsaved, F10 behind the notice asks in the notice itself, and
// the answers act as in the QUIT window: Esc and C carry on, N leaves.
TEST(EditorSizeNoticeEndToEnd, F10WithUnsavedChangesAsksInsideTheNotice) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    e.session->typeText("Zed Quill");
    e.session->pressKey(VTERM_KEY_ENTER);
    e.session->waitForQuiet();
    e.session->resize(20, 60);
    ASSERT_TRUE(e.session->waitForText(1, kNeeded)) << e.session->screenText();
    e.session->pressKey(functionKey(10));
    ASSERT_TRUE(e.session->waitForText(3, "Save changes? (Y/N/C)")) << e.session->screenText();
    EXPECT_EQ(e.session->rowText(1).substr(0, 48), kNeeded);
    e.session->pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(e.session->waitForText(3, kWayOut)) << e.session->screenText();

    // Still running, the change kept: the next Ctrl-Q asks again, and N leaves.
    e.session->typeChar('q', VTERM_MOD_CTRL);
    ASSERT_TRUE(e.session->waitForText(3, "Save changes? (Y/N/C)")) << e.session->screenText();
    e.session->typeText("n");
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(e.filesUnchanged());
    expectTerminalRestored(*e.session);
}

// A name edit open when the terminal shrinks is cancelled by F10, and Y behind
// the notice saves the change made before it.
TEST(EditorSizeNoticeEndToEnd, AnOpenEditGivesWayToF10AndYesSaves) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    e.click(4, kFirstTableRow);  // a position step: a change to save
    e.session->typeText("Zed");  // a name edit, left open
    e.session->waitForQuiet();
    e.session->resize(20, 70);
    ASSERT_TRUE(e.session->waitForText(1, kNeeded)) << e.session->screenText();
    EXPECT_EQ(e.session->rowText(2).substr(0, 20), "This one is 70 x 20.");
    e.session->pressKey(functionKey(10));
    ASSERT_TRUE(e.session->waitForText(3, "Save changes? (Y/N/C)")) << e.session->screenText();
    e.session->typeText("y");
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    const std::vector<std::uint8_t> key = test::readFileBytes(e.file("KEY.DB"));
    EXPECT_NE(key, e.key);
    EXPECT_EQ(test::readFileBytes(e.file("ATT.DB")), e.att);
    // Only the position letter changed; the name typed was not stored.
    EXPECT_EQ(shownName(key, 1), shownName(e.key, 1));
    expectTerminalRestored(*e.session);
}

// A held arrow stops repeating when the notice comes: the team shown when
// the screen is back is the one it showed when the notice came.
TEST(EditorSizeNoticeEndToEnd, AHeldTriangleStopsBehindTheNotice) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    e.session->mouseMove(75, 10);
    e.session->mouseButton(1, true);
    ASSERT_TRUE(e.session->waitUntil(
        [&] { return e.session->rowText(1).find("(Boston)") == std::string::npos; }));
    e.session->resize(20, 60);
    ASSERT_TRUE(e.session->waitForText(1, kNeeded)) << e.session->screenText();
    e.session->waitForQuiet(1000);
    e.session->resize(25, 80);
    ASSERT_TRUE(e.session->waitForText(25, "[F10 - EXIT]")) << e.session->screenText();
    e.session->waitForQuiet();
    const std::string title = e.session->rowText(1).substr(10, 15);
    e.session->waitForQuiet(1000);
    EXPECT_EQ(e.session->rowText(1).substr(10, 15), title);
    EXPECT_EQ(e.session->rowText(1).find("(Florida)"), std::string::npos);
    e.session->mouseButton(1, false);
    e.session->pressKey(functionKey(10));
    EXPECT_TRUE(e.session->waitForExit().exited);
}

// Without an alternate screen, the table would stay behind the exit lines.
TEST(EditorWithoutAlternateScreenEndToEnd, AfterF10TheScreenHoldsOnlyTheExitLines) {
    // The terminal library's mouse set-up for the Linux console leaves a
    // small allocation of a module it loads behind at exit, which the leak
    // check of a sanitizer build would report as the program's own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
    EditorSession e(std::nullopt, {{"TERM", "linux"}, {"ASAN_OPTIONS", asanOptions}});
    ASSERT_TRUE(e.session->waitForText(25, "[F10 - EXIT]")) << e.session->screenText();
    e.session->waitForQuiet();
    e.session->pressKey(functionKey(10));
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    std::string rows;
    for (int row = 1; row <= 25; ++row) {
        std::string text = e.session->rowText(row);
        text.erase(text.find_last_not_of(' ') + 1);
        rows += text + "\n";
    }
    EXPECT_EQ(rows,
              "Rinkwright v2.00\n"
              "Roster editor for the player database files ATT.DB and KEY.DB.\n"
              "No bubbles.\n" +
                  std::string(22, '\n'));
}

// U+2500..U+257F in UTF-8.
bool isBoxDrawing(const std::string& glyph) {
    return glyph.size() == 3 && glyph[0] == '\xE2' && (glyph[1] == '\x94' || glyph[1] == '\x95');
}

// A terminal that is not UTF-8 gets only ASCII, the lines of the frame in the
// alternate character set; the same cells stand where a UTF-8 terminal has
// them.
TEST(EditorWithoutUtf8EndToEnd, OnlyAsciiReachesTheTerminalAndTheFrameIsLineDrawing) {
    EditorSession e(std::nullopt, {{"LANG", "C"}});
    ASSERT_TRUE(e.session->waitForText(25, "[F10 - EXIT]")) << e.session->screenText();
    e.session->waitForQuiet();
    EditorSession utf8;
    ASSERT_TRUE(utf8.waitForFirstScreen());

    const std::string& sent = e.session->transcript();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](char c) { return static_cast<unsigned char>(c) > 127; }),
              0);
    EXPECT_NE(sent.find("\033(0"), std::string::npos);  // the alternate set, as xterm has it
    int lines = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const std::string want = utf8.session->cell(column, row).text;
            const std::string got = e.session->cell(column, row).text;
            EXPECT_EQ(e.session->attributeAt(column, row), utf8.session->attributeAt(column, row))
                << column << "," << row;
            // A line stays a line (double ones single); everything else is ASCII.
            if (isBoxDrawing(want)) {
                EXPECT_TRUE(isBoxDrawing(got)) << column << "," << row << ": " << got;
                lines += isBoxDrawing(got) ? 1 : 0;
            } else {
                EXPECT_EQ(got.size(), 1U) << column << "," << row << ": " << got;
            }
        }
    }
    EXPECT_GT(lines, 100);
    e.session->pressKey(functionKey(10));
    EXPECT_TRUE(e.session->waitForExit().exited);
    expectTerminalRestored(*e.session);
    EXPECT_EQ(e.session->transcript().rfind("\033(0"), sent.rfind("\033(0"));
}

}  // namespace
}  // namespace rink::e2e
