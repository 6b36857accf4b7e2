// Edits through a real terminal and the real files: what a saved edit changes on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "screen/layout.h"
#include "support/demo_fixture.h"

namespace rink::e2e {
namespace {

class EditEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.waitForFirstScreen()) << session->transcript(); }

    void click(int column, int row) { editor.click(column, row); }

    std::string cells(int column, int row, int count) const {
        std::string s;
        for (int c = column; c < column + count; ++c) {
            s += session->cell(c, row).text;
        }
        return s;
    }

    // Saves, ends the program and checks that it ended well.
    void saveAndExit() {
        session->pressKey(functionKey(1));
        session->waitForQuiet();
        session->pressKey(functionKey(10));
        const ExitStatus status = session->waitForExit();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
    }

    EditorSession editor;
    const std::vector<std::uint8_t>& att = editor.att;
    const std::vector<std::uint8_t>& key = editor.key;
    std::unique_ptr<PtySession>& session = editor.session;
};

TEST_F(EditEndToEnd, ATypedRatingChangesExactlyItsByteOnDisk) {
    // The PA cell of the second skater of team 1: record byte 9 of skater record 2.
    const int column = ratingColumnStart(9);
    const std::size_t byte = SkaterRecord::size + kSkaterColumns[9].byte;
    // A rating that differs from the stored one whatever the demo holds.
    const int rating = ratingFromRaw(att[byte]) == 40 ? 85 : 40;
    const std::string typed = std::to_string(rating);

    click(column, kFirstTableRow + 1);
    session->typeText(typed);
    ASSERT_TRUE(session->waitUntil([&] { return cells(column, kFirstTableRow + 1, 2) == typed; }))
        << session->screenText();
    saveAndExit();

    std::vector<std::uint8_t> want = att;
    want[byte] = static_cast<std::uint8_t>(rawFromRating(rating));
    EXPECT_TRUE(test::readFileBytes(editor.file("ATT.DB")) == want);
    EXPECT_TRUE(test::readFileBytes(editor.file("KEY.DB")) == key);
}

TEST_F(EditEndToEnd, ATypedNameChangesExactlyTheNameBytesOnDisk) {
    // The first player is selected at start; a letter starts the edit of his name.
    session->typeText("Zed Quill");
    session->pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(session->waitUntil([&] { return cells(6, kFirstTableRow, 10) == "Zed Quill "; }))
        << session->screenText();
    saveAndExit();

    std::vector<std::uint8_t> want = key;
    const std::string first = "Zed";
    const std::string last = "Quill";
    std::copy(first.begin(), first.end(), want.begin() + kFirstNameByte);
    want[kFirstNameByte + first.size()] = 0;
    std::copy(last.begin(), last.end(), want.begin() + kLastNameByte);
    want[kLastNameByte + last.size()] = 0;
    EXPECT_TRUE(test::readFileBytes(editor.file("KEY.DB")) == want);
    EXPECT_TRUE(test::readFileBytes(editor.file("ATT.DB")) == att);
}

}  // namespace
}  // namespace rink::e2e
