#pragma once
// The columns of the roster CSV, in the order the export writes them. A
// rating column names its byte in a skater's and in a goalie's record (from
// the rating columns of roster/records.h), or -1 where that kind has no such
// rating.
#include <array>
#include <cstdint>
#include <string_view>

#include "roster/records.h"

namespace rink {

enum class RosterField : std::uint8_t {
    team,
    teamName,
    player,
    kind,
    number,
    position,
    firstName,
    lastName,
    hand,
    rating
};

struct CsvColumn {
    std::string_view header;
    RosterField field;
    int skaterByte = -1;
    int goalieByte = -1;
};

template <std::size_t K>
constexpr int ratingByteOf(const std::array<RatingColumn, K>& columns, std::string_view code) {
    for (std::size_t k = 2; k < K; ++k) {  // k = 1 is the hand
        if (columns[k].code == code) {
            return columns[k].byte;
        }
    }
    return -1;
}

constexpr CsvColumn ratingColumn(std::string_view code) {
    return {code, RosterField::rating, ratingByteOf(kSkaterColumns, code),
            ratingByteOf(kGoalieColumns, code)};
}

// The columns of every player, before his ratings.
inline constexpr std::array<CsvColumn, 9> kPlayerColumns = {{
    {"team", RosterField::team},
    {"team_name", RosterField::teamName},
    {"player", RosterField::player},
    {"kind", RosterField::kind},
    {"number", RosterField::number},
    {"position", RosterField::position},
    {"first_name", RosterField::firstName},
    {"last_name", RosterField::lastName},
    {"hand", RosterField::hand},
}};

// The goalie ratings that no skater has (a shared code is one column).
constexpr std::size_t goalieOnlyRatings() {
    std::size_t count = 0;
    for (std::size_t k = 2; k < kGoalieColumns.size(); ++k) {
        count += ratingByteOf(kSkaterColumns, kGoalieColumns[k].code) < 0 ? 1 : 0;
    }
    return count;
}

// The player's columns, the skaters' ratings in their screen order, then the
// goalies' own in theirs.
inline constexpr std::size_t kCsvColumnCount =
    kPlayerColumns.size() + (kSkaterColumns.size() - 2) + goalieOnlyRatings();  // 28
inline constexpr std::array<CsvColumn, kCsvColumnCount> kCsvColumns = [] {
    std::array<CsvColumn, kCsvColumnCount> columns{};
    std::size_t n = 0;
    for (const CsvColumn& c : kPlayerColumns) {
        columns[n++] = c;
    }
    for (std::size_t k = 2; k < kSkaterColumns.size(); ++k) {
        columns[n++] = ratingColumn(kSkaterColumns[k].code);
    }
    for (std::size_t k = 2; k < kGoalieColumns.size(); ++k) {
        if (ratingByteOf(kSkaterColumns, kGoalieColumns[k].code) < 0) {
            columns[n++] = ratingColumn(kGoalieColumns[k].code);
        }
    }
    return columns;
}();

// Every rating of both kinds has its column.
constexpr bool everyRatingHasAColumn() {
    int skater = 0;
    int goalie = 0;
    for (const CsvColumn& c : kCsvColumns) {
        skater += c.skaterByte >= 0 ? 1 : 0;
        goalie += c.goalieByte >= 0 ? 1 : 0;
    }
    return skater == kSkaterColumnCount - 1 && goalie == kGoalieColumnCount - 1;
}
static_assert(everyRatingHasAColumn());

}  // namespace rink
