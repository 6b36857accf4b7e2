// The record of what a display shows: which cells count as changed, and
// what a scroll leaves known.
#include "console/damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace rink {
namespace {

std::vector<std::pair<int, int>> runsOf(const ShownScreen& shown, const VideoBuffer& target,
                                        int row) {
    std::vector<std::pair<int, int>> out;
    const RowRuns changed = shown.changedRuns(target, row);  // the runs point into it
    for (const CellRun& run : changed.runs()) {
        out.emplace_back(run.first, run.last);
    }
    return out;
}

TEST(ShownScreen, ChangedCellsComeAsRunsWithTheUnchangedGapsLeftOut) {
    VideoBuffer target{};
    ShownScreen shown;
    // Nothing is known yet, not even a cell whose value is all ones.
    target.charAt(1, 1) = 0xFF;
    target.attrAt(1, 1) = 0xFF;
    EXPECT_EQ(runsOf(shown, target, 1), (std::vector<std::pair<int, int>>{{1, kScreenColumns}}));
    shown.recordSpan(target, 1, 1, kScreenColumns);
    for (const int column : {3, 4, 7, kScreenColumns}) {
        target.charAt(column, 1) = 'x';
    }
    EXPECT_EQ(runsOf(shown, target, 1),
              (std::vector<std::pair<int, int>>{{3, 4}, {7, 7}, {kScreenColumns, kScreenColumns}}));
}

TEST(ShownScreen, AScrollMovesTheKnownCellsAndTheOpenedRowIsItsFill) {
    VideoBuffer target{};
    ShownScreen shown;
    for (int row = 1; row <= kScreenRows; ++row) {
        shown.recordSpan(target, row, 1, kScreenColumns);
    }
    target.charAt(5, 3) = 'a';
    shown.record(target, 5, 3);
    shown.move({1, 2, 10, 4, 1}, std::nullopt);  // rows 2..4 of columns 1..10 up one
    target.charAt(5, 2) = 'a';
    target.charAt(5, 3) = 0;
    EXPECT_TRUE(runsOf(shown, target, 2).empty());
    EXPECT_TRUE(runsOf(shown, target, 3).empty());
    EXPECT_EQ(runsOf(shown, target, 4), (std::vector<std::pair<int, int>>{{1, 10}}));
    shown.move({1, 2, 10, 4, -1}, ShownCell{0, 0});  // and down again, opening row 2 blank
    target.charAt(5, 2) = 0;
    target.charAt(5, 3) = 'a';
    EXPECT_TRUE(runsOf(shown, target, 2).empty());
    EXPECT_TRUE(runsOf(shown, target, 3).empty());
}

}  // namespace
}  // namespace rink
