// The real program on terminals that are not what it would like: too small,
// without an alternate screen, without UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_session.h"

namespace rink::e2e {
namespace {

constexpr const char* kNeeded = "Rinkwright needs a terminal of at least 80 x 25.";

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

// With an edit unsaved, F10 behind the notice asks first, once the question
// can be seen.
TEST(EditorSizeNoticeEndToEnd, F10WithUnsavedChangesAsksOnceTheTerminalIsLargeAgain) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    e.session->typeText("Zed Quill");
    e.session->pressKey(VTERM_KEY_ENTER);
    e.session->waitForQuiet();
    e.session->resize(20, 60);
    ASSERT_TRUE(e.session->waitForText(1, kNeeded)) << e.session->screenText();
    e.session->pressKey(functionKey(10));
    e.session->waitForQuiet();
    EXPECT_EQ(e.session->rowText(1).substr(0, 48), kNeeded);
    e.session->typeText("N");  // not seen yet: must not answer the question
    e.session->waitForQuiet();

    e.session->resize(25, 80);
    ASSERT_TRUE(e.session->waitForText(10, "QUIT")) << e.session->screenText();
    e.session->typeText("N");
    const ExitStatus status = e.session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

}  // namespace
}  // namespace rink::e2e
