#pragma once
// The columns of the roster CSV, in the order the export writes them. A
// rating column names its byte in a skater's and in a goalie's record (from
// the editor's own column tables), or -1 where that kind has no such rating.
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

inline constexpr std::array<CsvColumn, 28> kCsvColumns = {{
    {"team", RosterField::team},
    {"team_name", RosterField::teamName},
    {"player", RosterField::player},
    {"kind", RosterField::kind},
    {"number", RosterField::number},
    {"position", RosterField::position},
    {"first_name", RosterField::firstName},
    {"last_name", RosterField::lastName},
    {"hand", RosterField::hand},
    ratingColumn("SP"),
    ratingColumn("AG"),
    ratingColumn("WT"),
    ratingColumn("PW"),
    ratingColumn("CH"),
    ratingColumn("HA"),
    ratingColumn("AC"),
    ratingColumn("PA"),
    ratingColumn("OA"),
    ratingColumn("DA"),
    ratingColumn("AR"),
    ratingColumn("EN"),
    ratingColumn("BI"),
    ratingColumn("FO"),
    ratingColumn("GL"),
    ratingColumn("GR"),
    ratingColumn("SL"),
    ratingColumn("SR"),
    ratingColumn("PC"),
}};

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
