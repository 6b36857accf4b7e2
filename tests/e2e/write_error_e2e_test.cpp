// A save onto a file system made read-only while the editor runs: the status
// row has room for "Write error!" only, and the exit line names the reason.
#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "support/demo_fixture.h"
#include "support/mounted_tmpfs.h"

namespace rink::e2e {
namespace {

constexpr int kStatusRow = 25;
constexpr int kUnsavedColumn = 73;

TEST(WriteErrorEndToEnd, TheExitLineSaysTheFileSystemIsReadOnly) {
    test::MountedTmpfs disk("size=4m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system can be mounted only by root";
    }
    disk.dir().writeDemo();
    const std::vector<std::uint8_t> key = test::readFileBytes(disk.dir().file("KEY.DB"));
    // Read-only from the start: a mount with a file open for writing (the
    // game's lock) cannot be made read-only under the editor.
    ASSERT_TRUE(disk.remountReadOnly());
    SessionOptions options;
    options.program = RINKWRT_BINARY;
    options.args = {disk.dir().path() + "/"};
    PtySession s(options);
    ASSERT_TRUE(s.waitForText(kStatusRow, "[F10 - EXIT]")) << s.transcript();
    s.waitForQuiet();

    s.mouseMove(4, kFirstTableRow);  // a position step
    s.mouseButton(1, true);
    s.waitForQuiet(100);
    s.mouseButton(1, false);
    ASSERT_TRUE(s.waitUntil([&] { return s.cell(kUnsavedColumn, kStatusRow).text == "*"; }))
        << s.screenText();
    s.pressKey(functionKey(1));
    ASSERT_TRUE(s.waitForText(kStatusRow, "Write error!")) << s.screenText();
    EXPECT_EQ(s.rowText(kStatusRow).find("read-only"), std::string::npos) << s.screenText();

    s.pressKey(functionKey(10));
    ASSERT_TRUE(s.waitForText(11, "Save changes? (Y/N/C)")) << s.screenText();
    s.typeChar('n');
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    const std::string shown = s.screenText();
    EXPECT_NE(shown.find("Write error! The changes could not be saved: the file system is "
                         "read-only."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("No bubbles."), std::string::npos) << shown;
    EXPECT_EQ(test::readFileBytes(disk.dir().file("KEY.DB")), key);
}

}  // namespace
}  // namespace rink::e2e
