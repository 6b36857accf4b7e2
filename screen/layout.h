#pragma once
// Where things stand on the roster screen, and the colours it is drawn in.
#include "console/video_buffer.h"
#include "roster/records.h"
#include "screen/view_state.h"

namespace rink {

// The rows of the full 25-row screen. The compact screen of 24 rows has one
// table row less; rowLayout gives the rows of the screen in force.
inline constexpr int kFirstTableRow = 3;
inline constexpr int kLastTableRow = 23;
inline constexpr int kTableRows = kLastTableRow - kFirstTableRow + 1;  // 21
inline constexpr int kGoalieHeaderRow = 24;
inline constexpr int kStatusRow = 25;

// Below the table, the goalie header and then the status row on the last row.
struct RowLayout {
    int lastTableRow;
    int tableRows;
    int goalieHeaderRow;
    int statusRow;
};
constexpr RowLayout rowLayoutFor(int screenRows) {
    const int statusRow = screenRows;
    const int lastTableRow = statusRow - 2;
    return {lastTableRow, lastTableRow - kFirstTableRow + 1, statusRow - 1, statusRow};
}
inline RowLayout rowLayout(const VideoBuffer& video) {
    return rowLayoutFor(video.rows);
}
static_assert(rowLayoutFor(kScreenRows).lastTableRow == kLastTableRow &&
              rowLayoutFor(kScreenRows).tableRows == kTableRows &&
              rowLayoutFor(kScreenRows).goalieHeaderRow == kGoalieHeaderRow &&
              rowLayoutFor(kScreenRows).statusRow == kStatusRow);
static_assert(rowLayoutFor(kCompactScreenRows).tableRows == 20 &&
              rowLayoutFor(kCompactScreenRows).goalieHeaderRow == 23);

inline constexpr int kNumberColumn = 1;
inline constexpr int kNumberLastColumn = 2;
inline constexpr int kPositionColumn = 4;
inline constexpr int kNameColumn = 6;
inline constexpr int kNameEndColumn = 28;
inline constexpr int kNameWidth = kNameEndColumn - kNameColumn + 1;  // 23
inline constexpr int kLastGridColumn = 73;  // the row texts cover columns 1..73
inline constexpr int kModeIndicatorColumn = 70;
inline constexpr int kSwapIndicatorColumn = 72;
// Unsaved changes: the last of the five blanks that close the status text.
inline constexpr int kUnsavedIndicatorColumn = 73;

// Rating column k (1..15) takes screen columns 27 + 3k and 28 + 3k; the
// divider right of it belongs to it for a click, and so does column 74.
inline constexpr int kRatingCellStep = 3;
constexpr int ratingColumnStart(int k) {
    return 27 + kRatingCellStep * k;
}
// The hand column (k = 1): a click on either cell toggles, the letter stands right.
inline constexpr int kHandFirstColumn = ratingColumnStart(1);  // 30
inline constexpr int kHandLastColumn = kHandFirstColumn + 1;   // 31
inline constexpr int kHandLetterColumn = kHandLastColumn;
// Clicks that start a rating edit: from SP on, to the last skater or goalie cell.
inline constexpr int kFirstRatingClickColumn = ratingColumnStart(2);  // 33
inline constexpr int kSkaterLastClickColumn = ratingColumnStart(kSkaterColumnCount) + 2;
inline constexpr int kGoalieLastClickColumn = ratingColumnStart(kGoalieColumnCount) + 2;
static_assert(kSkaterLastClickColumn == 74 && kGoalieLastClickColumn == 62);
// The rating column a click at screen column x stands in.
constexpr int ratingColumnAt(int x) {
    return (x - kFirstRatingClickColumn) / kRatingCellStep + 2;
}

// The arrow buttons of column 75; the main loop maps the same rows to its commands.
inline constexpr int kArrowColumn = 75;
inline constexpr int kTeamBackRow = 9;
inline constexpr int kTeamForwardRow = 10;
inline constexpr int kScrollBackRow = 12;
inline constexpr int kScrollForwardRow = 13;

// The column that parks the hardware cursor: one past the right edge of the
// last row (25, or 24 on the compact screen).
inline constexpr int kHiddenCursorColumn = 81;

// The pointer's confining rectangle in eighths of a cell: the table rows and
// the arrow column, columns 1..75 and rows 3..23 (0..592 x 16..183); on the
// compact screen rows 3..22.
inline constexpr int kCellEighths = 8;
inline constexpr int kPointerXMin = 0;
inline constexpr int kPointerXMax = (kArrowColumn - 1) * kCellEighths;
inline constexpr int kPointerYMin = (kFirstTableRow - 1) * kCellEighths;
inline constexpr int kPointerYMax = kLastTableRow * kCellEighths - 1;
static_assert(kPointerXMax == 592 && kPointerYMin == 16 && kPointerYMax == 183);
constexpr int pointerYMaxFor(const RowLayout& layout) {
    return layout.lastTableRow * kCellEighths - 1;
}
static_assert(pointerYMaxFor(rowLayoutFor(kScreenRows)) == kPointerYMax);

// Where player p (from 1) of the current team stands: row 3 shows `top`.
constexpr int screenRowOf(const ViewState& v, int p) {
    return p - v.top + kFirstTableRow;
}
constexpr int playerOnRow(const ViewState& v, int row) {
    return v.top + row - kFirstTableRow;
}

// Colours of the text screen.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kLightGrey = 7;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

}  // namespace rink
