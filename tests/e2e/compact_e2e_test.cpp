// The editor in a terminal of 80 x 24, the common default: the compact
// screen, an edit saved and the way out; a resize to 25 rows and back; and
// the notice below 24 rows with its advice.
#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "support/demo_fixture.h"

namespace rink::e2e {
namespace {

constexpr int kCompactLastRow = 22;
constexpr int kCompactGoalieHeader = 23;
constexpr int kCompactStatus = 24;
constexpr int kYellowOnBlack = 0x0E;
constexpr const char* kLegendEnd = "[F10 - EXIT]";

std::string nameCells(const PtySession& s, int row) {
    std::string out;
    for (int column = kNameColumn; column <= kNameEndColumn; ++column) {
        out += s.cell(column, row).text;
    }
    return out;
}

bool showsName(const PtySession& s, int row, const std::string& name) {
    return nameCells(s, row).starts_with(name + " ");
}

TEST(CompactEndToEnd, EditsSavesAndLeavesIn80x24) {
    EditorSession e({}, {}, 24);
    PtySession& s = *e.session;
    ASSERT_TRUE(s.waitForText(kCompactStatus, kLegendEnd)) << s.screenText();
    s.waitForQuiet();
    // Twenty players, then the goalie header and the legend on the last two rows.
    EXPECT_TRUE(showsName(s, kCompactLastRow, shownName(e.key, 20))) << s.screenText();
    EXPECT_NE(s.rowText(kCompactGoalieHeader).find("GH┴GL┴GR"), std::string::npos)
        << s.screenText();
    EXPECT_EQ(s.attributeAt(1, kCompactStatus), 0x17);
    EXPECT_EQ(s.cell(75, 13).text, "↓");

    // The 20th player by a click on the last row, renamed, and the table one
    // line on: the last row shows the 21st.
    e.click(10, kCompactLastRow);
    ASSERT_TRUE(s.waitUntil([&] {
        return s.attributeAt(kNameColumn, kCompactLastRow) == kYellowOnBlack;
    })) << s.screenText();
    s.typeText("Zed Quill");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitUntil([&] { return showsName(s, kCompactLastRow, "Zed Quill"); }))
        << s.screenText();
    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(s.waitUntil([&] { return showsName(s, kCompactLastRow, shownName(e.key, 21)); }))
        << s.screenText();
    EXPECT_TRUE(showsName(s, kCompactLastRow - 1, "Zed Quill"));
    // The scroll moved the table's rows alone.
    EXPECT_NE(s.rowText(kCompactGoalieHeader).find("GH┴GL┴GR"), std::string::npos)
        << s.screenText();
    EXPECT_NE(s.rowText(kCompactStatus).find(kLegendEnd), std::string::npos) << s.screenText();
    EXPECT_EQ(s.cell(75, 12).text, "↑");
    EXPECT_EQ(s.attributeAt(kNameColumn, kCompactLastRow - 1), kYellowOnBlack);

    s.pressKey(functionKey(1));
    ASSERT_TRUE(s.waitForText(kCompactStatus, "Saved")) << s.screenText();
    const std::vector<std::uint8_t> key = test::readFileBytes(e.file("KEY.DB"));
    EXPECT_EQ(shownName(key, 20), "Zed Quill");
    EXPECT_EQ(test::readFileBytes(e.file("ATT.DB")), e.att);

    s.pressKey(functionKey(10));
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    expectTerminalRestored(s);
}

TEST(CompactEndToEnd, AResizeBetween24And25RowsKeepsTheSelection) {
    EditorSession e;
    PtySession& s = *e.session;
    ASSERT_TRUE(e.waitForFirstScreen()) << s.screenText();
    e.click(10, kLastTableRow);  // the 21st player, on the full table's last row
    ASSERT_TRUE(s.waitUntil([&] {
        return s.attributeAt(kNameColumn, kLastTableRow) == kYellowOnBlack;
    })) << s.screenText();

    s.resize(24, 80);
    ASSERT_TRUE(s.waitForText(kCompactStatus, kLegendEnd)) << s.screenText();
    ASSERT_TRUE(s.waitUntil([&] {
        return showsName(s, kCompactLastRow, shownName(e.key, 21)) &&
               s.attributeAt(kNameColumn, kCompactLastRow) == kYellowOnBlack;
    })) << s.screenText();
    EXPECT_NE(s.rowText(kCompactGoalieHeader).find("GH┴GL┴GR"), std::string::npos);

    s.resize(25, 80);
    ASSERT_TRUE(s.waitForText(25, kLegendEnd)) << s.screenText();
    ASSERT_TRUE(s.waitUntil([&] {
        return s.rowText(24).find("GH┴GL┴GR") != std::string::npos &&
               showsName(s, kLastTableRow, shownName(e.key, 22));
    })) << s.screenText();
    EXPECT_EQ(s.attributeAt(kNameColumn, kCompactLastRow), kYellowOnBlack);

    s.pressKey(functionKey(10));
    const ExitStatus status = s.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(e.filesUnchanged());
}

// Below 24 rows the notice stays, and says how to get the row back: in tmux
// its status line, elsewhere the README's table.
TEST(CompactEndToEnd, TheNoticeBelow24RowsSaysHowToMakeItLarger) {
    const struct {
        const char* tmux;
        const char* advice;
    } cases[] = {
        {"/tmp/tmux-1000/default,4242,0", "tmux set status off gives it back."},
        {"", "The README's table under Terminal size says how to make a terminal larger."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmux);
        EditorSession e({}, {{"TMUX", c.tmux}}, 23);
        PtySession& s = *e.session;
        ASSERT_TRUE(s.waitForText(1, "Rinkwright needs a terminal of at least 80 x 24."))
            << s.screenText();
        EXPECT_TRUE(s.waitUntil([&] { return s.screenText().find(c.advice) != std::string::npos; }))
            << s.screenText();
        s.resize(24, 80);
        ASSERT_TRUE(s.waitForText(kCompactStatus, kLegendEnd)) << s.screenText();
        s.pressKey(functionKey(10));
        const ExitStatus status = s.waitForExit();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
    }
}

}  // namespace
}  // namespace rink::e2e
