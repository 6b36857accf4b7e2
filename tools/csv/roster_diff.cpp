#include "tools/csv/roster_diff.h"

#include <algorithm>

#include "tools/csv/roster_fields.h"
#include "tools/csv/roster_import.h"

namespace rink {
namespace {

std::string placeText(PlayerPlace place) {
    return "team " + std::to_string(place.team) + ", player " + std::to_string(place.player) + ", ";
}

template <std::size_t N>
void diffBytes(std::vector<std::string>& lines, const std::string& where, const Record<N>& a,
               const Record<N>& b, auto uninterpreted) {
    // Bytes past the end of a short last record are the file lengths' business.
    const std::size_t held = std::min<std::size_t>({N, a.byteCount, b.byteCount});
    for (std::size_t i = 0; i < held; ++i) {
        if (a.bytes[i] != b.bytes[i] && uninterpreted(i)) {
            lines.push_back(where + "byte " + std::to_string(i) + ": " +
                            std::to_string(a.bytes[i]) + " -> " + std::to_string(b.bytes[i]));
        }
    }
}

// Where a name field's text ends: its first NUL, or its last byte + 1.
std::size_t nameEnd(const KeyRecord& key, std::size_t first, std::size_t last) {
    const auto begin = key.bytes.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = key.bytes.begin() + static_cast<std::ptrdiff_t>(last + 1);
    return static_cast<std::size_t>(std::find(begin, end, std::uint8_t{0}) - key.bytes.begin());
}

// A KEY.DB byte that no field shows in either record: byte 0, bytes 34..51,
// and the bytes of a name field after the NUL of both names.
auto keyBytesOutsideFields(const KeyRecord& a, const KeyRecord& b) {
    const std::size_t firstEnd = std::max(nameEnd(a, kFirstNameByte, kFirstNameEnd),
                                          nameEnd(b, kFirstNameByte, kFirstNameEnd));
    const std::size_t lastEnd =
        std::max(nameEnd(a, kLastNameByte, kLastNameEnd), nameEnd(b, kLastNameByte, kLastNameEnd));
    return [=](std::size_t i) {
        if (i == kNumberByte || i == kPositionByte) {
            return false;
        }
        if (i >= kFirstNameByte && i <= kFirstNameEnd) {
            return i > firstEnd;
        }
        if (i >= kLastNameByte && i <= kLastNameEnd) {
            return i > lastEnd;
        }
        return true;
    };
}

template <std::size_t K>
auto ratingBytesOutsideColumns(const std::array<RatingColumn, K>& columns) {
    return [&columns](std::size_t i) {
        return std::none_of(columns.begin() + 1, columns.end(),
                            [i](const RatingColumn& c) { return c.byte == i; });
    };
}

auto everyByte() {
    return [](std::size_t) { return true; };
}

void diffPlayer(std::vector<std::string>& lines, const RosterDatabase& a, const RosterDatabase& b,
                PlayerPlace place) {
    for (const CsvColumn& column : kCsvColumns) {
        if (column.field < RosterField::number) {
            continue;  // the columns that identify the row
        }
        const std::string before = fieldText(a, place, column);
        const std::string after = fieldText(b, place, column);
        if (before != after) {
            lines.push_back(changeLine({place, column.header, before, after}));
        }
    }
    const int key = keyBaseOf(place.team) + place.player;
    diffBytes(lines, placeText(place) + "KEY.DB ", a.key(key), b.key(key),
              keyBytesOutsideFields(a.key(key), b.key(key)));
    if (isSkater(place)) {
        const int s = skaterBaseOf(place.team) + place.player;
        diffBytes(lines, placeText(place) + "ATT.DB ", a.skater(s), b.skater(s),
                  ratingBytesOutsideColumns(kSkaterColumns));
    } else {
        const int g = goalieBaseOf(place.team) + place.player - skaterCount(place.team);
        diffBytes(lines, placeText(place) + "ATT.DB ", a.goalie(g), b.goalie(g),
                  ratingBytesOutsideColumns(kGoalieColumns));
    }
}

void diffLength(std::vector<std::string>& lines, const char* file, int before, int after) {
    if (before != after) {
        lines.push_back(std::string(file) + ": " + std::to_string(before) + " bytes -> " +
                        std::to_string(after) + " bytes");
    }
}

// Only the last record of a file may be short.
int attLength(const RosterDatabase& db) {
    return (kSkaterRecordsInFile * 20) + ((kGoalieRecordsInFile - 1) * 16) +
           db.goalie(kGoalieRecordsInFile).byteCount;
}
int keyLength(const RosterDatabase& db) {
    return ((kKeyRecordsInFile - 1) * 52) + db.key(kKeyRecordsInFile).byteCount;
}

}  // namespace

std::vector<std::string> diffRosters(const RosterDatabase& a, const RosterDatabase& b) {
    std::vector<std::string> lines;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            diffPlayer(lines, a, b, {t, p});
        }
    }
    // The trailer of ATT.DB follows the team blocks: file records 631..636.
    int record = kTeamPlayers;
    for (int s = kTeamSkaters + 1; s <= kSkaterRecordsInFile; ++s) {
        diffBytes(lines, "ATT.DB record " + std::to_string(++record) + ", ", a.skater(s),
                  b.skater(s), everyByte());
    }
    for (int g = kTeamGoalies + 1; g <= kGoalieRecordsInFile; ++g) {
        diffBytes(lines, "ATT.DB record " + std::to_string(++record) + ", ", a.goalie(g),
                  b.goalie(g), everyByte());
    }
    for (int k = kTeamPlayers + 1; k <= kKeyRecordsInFile; ++k) {
        diffBytes(lines, "KEY.DB record " + std::to_string(k) + ", ", a.key(k), b.key(k),
                  everyByte());
    }
    diffLength(lines, "ATT.DB", attLength(a), attLength(b));
    diffLength(lines, "KEY.DB", keyLength(a), keyLength(b));
    return lines;
}

}  // namespace rink
