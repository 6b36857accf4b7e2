// The team list through a real terminal: opened by F7 and by a right click
// on a team triangle, a team found by typing, the screen given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/teams.h"

namespace rink::e2e {
namespace {

constexpr int kFirstListRow = 4;
constexpr int kTriangleColumn = 75;
constexpr int kTeamForwardRow = 10;

class TeamListEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.waitForFirstScreen()) << session->transcript(); }

    EditorSession editor;
    std::unique_ptr<PtySession>& session = editor.session;
};

TEST_F(TeamListEndToEnd, OpensByKeyAndByClickAndJumpsByTyping) {
    const ScreenSnapshot before = snapshot(*session);
    session->pressKey(functionKey(7));
    ASSERT_TRUE(session->waitForText(kFirstListRow, "Boston")) << session->screenText();
    ASSERT_TRUE(session->waitForText(kFirstListRow + 8, "Dallas")) << session->screenText();
    session->waitForQuiet();
    EXPECT_NE(session->rowText(kFirstListRow).find("22 skaters  2 goalies"), std::string::npos)
        << session->rowText(kFirstListRow);
    EXPECT_NE(session->rowText(kFirstListRow).find("\u25ba 1  Boston"), std::string::npos)
        << session->rowText(kFirstListRow);
    EXPECT_EQ(session->attributeAt(13, kFirstListRow), 0x70);  // the bar on Boston
    EXPECT_EQ(session->attributeAt(13, kFirstListRow + 1), 0x2F);

    session->pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(session->waitUntil([&] { return snapshot(*session) == before; }))
        << firstDifference(snapshot(*session), before, session->columns());

    // A right click on the triangle, then "van" and Enter: Vancouver.
    session->mouseMove(kTriangleColumn, kTeamForwardRow);
    session->mouseButton(3, true);
    session->waitForQuiet(100);
    session->mouseButton(3, false);
    ASSERT_TRUE(session->waitForText(kFirstListRow, "Boston")) << session->screenText();
    session->waitForQuiet();
    session->typeText("van");
    session->waitForQuiet();
    session->pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(session->waitForText(1, "Vancouver")) << session->screenText();
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rowText(3).find("TEAMS") == std::string::npos &&
               session->rowText(kFirstListRow).find("Boston") == std::string::npos;
    })) << session->screenText();
    // Vancouver's first player heads the table, as PgDn would leave it.
    const std::string first = shownName(editor.key, keyBaseOf(22) + 1);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->rowText(kFirstTableRow).find(first) != std::string::npos;
    })) << first
        << "\n"
        << session->screenText();

    session->pressKey(functionKey(10));
    const ExitStatus status = session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(editor.filesUnchanged());
}

}  // namespace
}  // namespace rink::e2e
