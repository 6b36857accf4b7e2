#pragma once
// Where things stand on the roster screen, and the colours it is drawn in.
namespace rink {

inline constexpr int kFirstTableRow = 3;
inline constexpr int kLastTableRow = 23;
inline constexpr int kTableRows = kLastTableRow - kFirstTableRow + 1;  // 21
inline constexpr int kGoalieHeaderRow = 24;
inline constexpr int kStatusRow = 25;

inline constexpr int kNumberColumn = 1;
inline constexpr int kPositionColumn = 4;
inline constexpr int kNameColumn = 6;
inline constexpr int kNameEndColumn = 28;
inline constexpr int kLastGridColumn = 73;  // the row texts cover columns 1..73
inline constexpr int kModeIndicatorColumn = 70;
inline constexpr int kSwapIndicatorColumn = 72;

// Colours of the text screen.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kLightGrey = 7;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

}  // namespace rink
