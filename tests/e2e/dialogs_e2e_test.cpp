// The QUIT and HELP windows through a real terminal and the real files.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "support/demo_fixture.h"

namespace rink::e2e {
namespace {

constexpr int kSpColumn = 33;              // the SP cell of a skater row
constexpr std::size_t kFirstSkaterSp = 1;  // ATT.DB byte: team 1, skater 1, SP

class DialogsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.waitForFirstScreen()) << session->transcript(); }

    void click(int column, int row) { editor.click(column, row); }

    // The rest of the window may still be on its way when the prompt shows.
    bool quitWindowShown() {
        const bool shown = session->waitForText(11, "Save changes? (Y/N/C)");
        session->waitForQuiet();
        return shown;
    }

    EditorSession editor;
    std::unique_ptr<PtySession>& session = editor.session;
};

TEST_F(DialogsEndToEnd, CancelThenYesSavesTheEditAndEnds) {
    const std::uint8_t oldRaw = editor.att[kFirstSkaterSp];
    // A rating that differs from the stored one whatever the demo holds.
    const int rating = ratingFromRaw(oldRaw) == 95 ? 50 : 95;
    const std::string typed = std::to_string(rating);
    click(kSpColumn, kFirstTableRow);
    session->typeText(typed);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->cell(kSpColumn, kFirstTableRow).text +
                   session->cell(kSpColumn + 1, kFirstTableRow).text ==
               typed;
    })) << session->screenText();
    session->waitForQuiet();
    const ScreenSnapshot edited = snapshot(*session);

    session->pressKey(functionKey(10));
    ASSERT_TRUE(quitWindowShown()) << session->screenText();
    EXPECT_EQ(session->attributeAt(26, 11), 0x4F);
    EXPECT_EQ(session->attributeAt(50, 12), 0x08);  // shadow

    session->typeChar('c');
    ASSERT_TRUE(session->waitUntil([&] { return snapshot(*session) == edited; }))
        << session->screenText();

    session->pressKey(functionKey(10));
    ASSERT_TRUE(quitWindowShown()) << session->screenText();
    session->typeChar('y');
    const ExitStatus status = session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(test::readFileBytes(editor.file("ATT.DB"))[kFirstSkaterSp], rawFromRating(rating));
}

TEST_F(DialogsEndToEnd, HelpOpensOnF4AndAKeyPutsTheScreenBack) {
    const ScreenSnapshot before = snapshot(*session);
    session->pressKey(functionKey(4));
    ASSERT_TRUE(session->waitForText(6, " SP - speed          PA - passing"))
        << session->screenText();
    ASSERT_TRUE(session->waitForText(18, " PC - puck control   DA - defensive awareness"));
    session->waitForQuiet();
    EXPECT_EQ(session->attributeAt(11, 6), 0x5F);
    EXPECT_EQ(session->attributeAt(58, 10), 0x08);  // shadow

    session->typeChar('q');
    ASSERT_TRUE(session->waitUntil([&] { return snapshot(*session) == before; }))
        << session->screenText();

    session->pressKey(functionKey(10));
    const ExitStatus status = session->waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
}

}  // namespace
}  // namespace rink::e2e
