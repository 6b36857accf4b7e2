#pragma once
// The texts the screen makes from the rating columns of roster/records.h: the
// frame's two header rows and the HELP window's lines. A rating column added
// there shows up here, and the checks below keep the texts in the cells that
// the table, the clicks and the windows use.
#include <array>
#include <cstddef>
#include <string_view>

#include "roster/records.h"
#include "screen/layout.h"

namespace rink {

// A text of at most N characters, made at compile time.
template <std::size_t N>
struct FixedText {
    std::array<char, N> chars{};
    std::size_t length = 0;

    constexpr void append(std::string_view text) {
        for (const char ch : text) {
            chars[length++] = ch;  // past N: not a constant, so no build
        }
    }
    constexpr void padTo(std::size_t width, char fill) {
        while (length < width) {
            chars[length++] = fill;
        }
    }
    constexpr std::string_view view() const { return {chars.data(), length}; }
    constexpr operator std::string_view() const { return view(); }
};

inline constexpr std::size_t kGridRowLength = kLastGridColumn;  // 73
using GridRowText = FixedText<kGridRowLength>;

// A header row with the frame's ASCII stand-ins (| - ^ for the box-drawing
// characters): `lead` up to the name's last column, then for each rating
// column a divider and its code, or `fill` twice where the kind has none.
template <std::size_t K>
constexpr GridRowText headerRow(std::string_view lead, char leadFill, char divider, char fill,
                                const std::array<RatingColumn, K>& columns) {
    GridRowText row;
    row.append(lead);
    row.padTo(kNameEndColumn, leadFill);
    for (int k = 1; k <= kSkaterColumnCount; ++k) {
        row.append(std::string_view(&divider, 1));
        if (static_cast<std::size_t>(k) < K) {
            row.append(columns[static_cast<std::size_t>(k)].code);
        } else {
            row.padTo(row.length + 2, fill);
        }
    }
    return row;
}

// The skaters' row: " #|P|Name ... |SH|SP|...|FO".
inline constexpr GridRowText kSkaterHeaderStandIns =
    headerRow(" #|P|Name", ' ', '|', ' ', kSkaterColumns);
// The goalies' row: "--^-^--- ... ^GH^GL^...^DA^--^--^--^--".
inline constexpr GridRowText kGoalieHeaderStandIns =
    headerRow("--^-^", '-', '^', '-', kGoalieColumns);

// Each code stands in the two cells of its column, the divider left of it.
template <std::size_t K>
constexpr bool codesInTheirCells(const GridRowText& row, char divider,
                                 const std::array<RatingColumn, K>& columns) {
    if (row.length != kGridRowLength) {
        return false;
    }
    for (std::size_t k = 1; k < K; ++k) {
        const auto at = static_cast<std::size_t>(ratingColumnStart(static_cast<int>(k)) - 1);
        if (row.chars[at - 1] != divider || row.view().substr(at, 2) != columns[k].code) {
            return false;
        }
    }
    return true;
}
static_assert(ratingColumnStart(kSkaterColumnCount) + 1 == kLastGridColumn);
static_assert(codesInTheirCells(kSkaterHeaderStandIns, '|', kSkaterColumns));
static_assert(codesInTheirCells(kGoalieHeaderStandIns, '^', kGoalieColumns));

// The HELP window: each rating column but the hand as " XX - meaning", the
// skaters' in two columns of lines, an empty line, then the goalies' alike.
// The second entry of a line starts in its column 22.
inline constexpr std::size_t kHelpSecondEntryColumn = 22;
inline constexpr std::size_t kHelpLineCapacity = 64;
using HelpLine = FixedText<kHelpLineCapacity>;

// The lines one kind's columns 2..count take, two to a line.
constexpr std::size_t helpLinesOf(int columnCount) {
    return static_cast<std::size_t>(columnCount) / 2;  // (count - 1) / 2, rounded up
}
inline constexpr std::size_t kHelpLineCount =
    helpLinesOf(kSkaterColumnCount) + 1 + helpLinesOf(kGoalieColumnCount);

template <std::size_t K>
constexpr void appendHelpEntry(HelpLine& line, const std::array<RatingColumn, K>& columns,
                               std::size_t k) {
    line.append(columns[k].code);
    line.append(" - ");
    line.append(columns[k].meaning);
}

template <std::size_t K, std::size_t L>
constexpr void helpLinesFor(std::array<HelpLine, L>& lines, std::size_t first,
                            const std::array<RatingColumn, K>& columns) {
    const std::size_t count = helpLinesOf(static_cast<int>(K) - 1);
    for (std::size_t i = 0; i < count; ++i) {
        HelpLine& line = lines[first + i];
        line.append(" ");
        appendHelpEntry(line, columns, 2 + i);
        const std::size_t second = 2 + count + i;
        if (second < K) {
            line.padTo(kHelpSecondEntryColumn - 1, ' ');
            appendHelpEntry(line, columns, second);
        }
    }
}

inline constexpr std::array<HelpLine, kHelpLineCount> kHelpLineTexts = [] {
    std::array<HelpLine, kHelpLineCount> lines{};
    helpLinesFor(lines, 0, kSkaterColumns);
    helpLinesFor(lines, helpLinesOf(kSkaterColumnCount) + 1, kGoalieColumns);
    return lines;
}();

// Every first entry leaves a blank before the second, and every rating
// column but the hand has its entry.
template <std::size_t K>
constexpr bool everyColumnExplained(const std::array<RatingColumn, K>& columns, std::size_t first) {
    const std::size_t count = helpLinesOf(static_cast<int>(K) - 1);
    if (2 * count < K - 2) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const HelpLine& line = kHelpLineTexts[first + i];
        if (1 + columns[2 + i].code.size() + 3 + columns[2 + i].meaning.size() >
            kHelpSecondEntryColumn - 2) {
            return false;
        }
        if (2 + count + i < K &&
            line.view().substr(kHelpSecondEntryColumn - 1, 2) != columns[2 + count + i].code) {
            return false;
        }
    }
    return true;
}
static_assert(everyColumnExplained(kSkaterColumns, 0));
static_assert(everyColumnExplained(kGoalieColumns, helpLinesOf(kSkaterColumnCount) + 1));
static_assert(kHelpLineTexts[helpLinesOf(kSkaterColumnCount)].length == 0);

constexpr std::size_t longestHelpLine() {
    std::size_t longest = 0;
    for (const HelpLine& line : kHelpLineTexts) {
        longest = line.length > longest ? line.length : longest;
    }
    return longest;
}

}  // namespace rink
