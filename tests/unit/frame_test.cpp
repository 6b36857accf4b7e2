#include "screen/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/editor_state.h"
#include "cp437/cp437.h"
#include "roster/file_ops.h"
#include "support/patterned_screen.h"
#include "support/scripted_backend.h"

namespace rink {
namespace {

// The row texts as the user sees them, turned into code-page-437 bytes.
std::string cp437(std::u32string_view glyphs) {
    std::string bytes;
    for (char32_t ch : glyphs) {
        bytes.push_back(static_cast<char>(cp437FromUnicode(ch).value_or('?')));
    }
    return bytes;
}

const std::string kHeader =
    cp437(U" #│P│Name                   │SH│SP│AG│WT│PW│CH│HA│AC│PA│OA│DA│AR│EN│BI│FO");
const std::string kSeparator =
    cp437(U"──┼─┼───────────────────────┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──");
const std::string kEmptyRow =
    cp437(U"  │ │                       │  │  │  │  │  │  │  │  │  │  │  │  │  │  │  ");
const std::string kGoalieHeader =
    cp437(U"──┴─┴───────────────────────┴GH┴GL┴GR┴SL┴SR┴PC┴SP┴AG┴WT┴OA┴DA┴──┴──┴──┴──");
const std::string kStatus =
    " [F1 - SAVE]  [F2 - SWAP]  [F3 - ADVANCE]  [F4 - HELP]  [F10 - EXIT]     ";

struct FrameTest : ::testing::Test {
    ScriptedBackend backend;
    EditorState state{backend, systemFileOps()};
    VideoBuffer before;

    FrameTest() {
        beginFullScreen(state.console);
        test::paintPattern(state.console.video);
        before = state.console.video;
    }

    const VideoBuffer& video() const { return state.console.video; }
    std::string text(int row, int c1, int c2) const {
        std::string s;
        for (int c = c1; c <= c2; ++c) {
            s.push_back(static_cast<char>(video().charAt(c, row)));
        }
        return s;
    }
    void expectAttr(int row, int c1, int c2, std::uint8_t attr) const {
        for (int c = c1; c <= c2; ++c) {
            EXPECT_EQ(video().attrAt(c, row), attr) << "column " << c << " row " << row;
        }
    }
    bool untouched(int column, int row) const {
        return video().charAt(column, row) == before.charAt(column, row) &&
               video().attrAt(column, row) == before.attrAt(column, row);
    }
};

TEST_F(FrameTest, RowTextsAreTheScreenLayoutByteForByte) {
    EXPECT_EQ(kHeaderText, kHeader);
    EXPECT_EQ(kSeparatorText, kSeparator);
    EXPECT_EQ(kEmptyRowText, kEmptyRow);
    EXPECT_EQ(kGoalieHeaderText, kGoalieHeader);
    EXPECT_EQ(kStatusText, kStatus);
}

TEST_F(FrameTest, FrameDrawsEveryRowInItsColours) {
    drawScreenFrame(screenOf(state));

    // Row 1 carries the title of team 1 in columns 11..28.
    EXPECT_EQ(text(1, 1, 10), kHeader.substr(0, 10));
    EXPECT_EQ(text(1, 29, 73), kHeader.substr(28));
    expectAttr(1, 1, 73, 0x17);
    EXPECT_EQ(text(2, 1, 73), kSeparator);
    expectAttr(2, 1, 73, 0x07);
    for (int row = 3; row <= 23; ++row) {
        EXPECT_EQ(text(row, 1, 73), kEmptyRow) << "row " << row;
        expectAttr(row, 1, 73, 0x07);
    }
    EXPECT_EQ(text(24, 1, 73), kGoalieHeader);
    expectAttr(24, 1, 73, 0x17);
    EXPECT_EQ(text(25, 1, 73), kStatus);
    expectAttr(25, 1, 73, 0x17);

    // The standing colours are back, the pointer level is as before, the cursor is parked.
    EXPECT_EQ(state.console.attribute, 0x07);
    EXPECT_EQ(state.console.mouse.visibility, -1);
    EXPECT_EQ(state.console.cursor.column, 81);
    EXPECT_EQ(state.console.cursor.row, 25);
    // Ending row 25 would have scrolled the screen.
    EXPECT_TRUE(state.console.scrolls.empty());
}

TEST_F(FrameTest, ArrowButtonsAloneAreWrittenRightOfTheGrid) {
    drawScreenFrame(screenOf(state));

    const struct {
        int row;
        std::uint8_t glyph;
    } arrows[] = {{9, 30}, {10, 31}, {12, 24}, {13, 25}};
    for (const auto& arrow : arrows) {
        EXPECT_EQ(video().charAt(75, arrow.row), arrow.glyph) << "row " << arrow.row;
        EXPECT_EQ(video().attrAt(75, arrow.row), 0x17) << "row " << arrow.row;
    }
    for (int row = 1; row <= 25; ++row) {
        EXPECT_TRUE(untouched(74, row)) << "row " << row;
        for (int column = 76; column <= 80; ++column) {
            EXPECT_TRUE(untouched(column, row)) << "column " << column << " row " << row;
        }
        const bool arrowRow = row == 9 || row == 10 || row == 12 || row == 13;
        if (!arrowRow) {
            EXPECT_TRUE(untouched(75, row)) << "row " << row;
        }
    }
}

TEST_F(FrameTest, IndicatorsShowModeAndPendingSwap) {
    const struct {
        AdvanceMode mode;
        bool pending;
        std::string cells;  // columns 70..72
        std::uint8_t attrs[3];
    } cases[] = {
        {AdvanceMode::none, false, "   ", {0x17, 0x17, 0x17}},
        {AdvanceMode::horizontal, false, "H  ", {0x07, 0x17, 0x17}},
        {AdvanceMode::none, true, "  P", {0x17, 0x17, 0x07}},
        {AdvanceMode::vertical, true, "V P", {0x07, 0x17, 0x07}},
    };
    for (const auto& c : cases) {
        state.flags.advanceMode = c.mode;
        state.swap.keyCopy.byteCount = c.pending ? 52 : 0;
        drawHeaderAndStatus(screenOf(state));
        EXPECT_EQ(text(25, 70, 72), c.cells)
            << "mode " << static_cast<int>(c.mode) << " pending " << c.pending;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(video().attrAt(70 + i, 25), c.attrs[i])
                << "column " << 70 + i << " mode " << static_cast<int>(c.mode) << " pending "
                << c.pending;
        }
        EXPECT_EQ(text(25, 1, 69), kStatus.substr(0, 69));
        EXPECT_EQ(text(25, 73, 73), " ");
    }
}

TEST_F(FrameTest, TeamTitleIsFollowedByBlanksUpToTheNameColumnsEnd) {
    const struct {
        int team;
        std::string cells;  // columns 11..29
    } cases[] = {
        {15, "(Philadelphia)    " + cp437(U"│")},
        {1, "(Boston)          " + cp437(U"│")},
    };
    // Team 15 first, so that the shorter title has a longer one to wipe out.
    for (const auto& c : cases) {
        state.view.team = c.team;
        drawHeaderAndStatus(screenOf(state));
        EXPECT_EQ(text(1, 11, 29), c.cells) << "team " << c.team;
        expectAttr(1, 11, 29, 0x17);
    }
}

}  // namespace
}  // namespace rink
