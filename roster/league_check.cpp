/*
 * Scans a loaded database for rows that break the checks below and turns each result into text.
 * The scan walks team by team, reads a player's key record and the skater or goalie record that
 * belongs to his row, and appends findings that hold row numbers, slots and raw values but no
 * names. The text functions go back to the database for names and the current jersey number, so
 * they need the same database, unchanged since the scan.
 */
#include "roster/league_check.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "roster/teams.h"

namespace rink {

namespace {

constexpr std::uint8_t kGoalieLetter = 'G';
constexpr int kHighestRaw = 15;

// Both bounds are inclusive. The text stops before the first NUL, or takes the whole field when
// there is none.
std::string fieldBytes(const KeyRecord& key, std::size_t first, std::size_t last) {
    const auto begin = key.bytes.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = key.bytes.begin() + static_cast<std::ptrdiff_t>(last + 1);
    return {begin, std::find(begin, end, std::uint8_t{0})};
}

// The record must reach through the last byte of the last name, so a slot that was never filled or
// was cut short is passed over instead of being compared by leftover bytes.
bool holdsRecord(const KeyRecord& key) {
    return key.byteCount > kLastNameEnd;
}

// Each wearer gets his own finding. If rows 2, 5 and 9 share a number, row 2 names row 5, rows 5
// and 9 both name row 2, and each has an otherCount of 2.
void addSameNumbers(const RosterDatabase& db, int t, std::vector<Finding>& out) {
    const int base = keyBaseOf(t);
    for (int p = 1; p <= playerCount(t); ++p) {
        const KeyRecord& key = db.key(base + p);
        if (!holdsRecord(key)) {
            continue;
        }
        Finding f{FindingKind::sameNumber, t, p, base + p};
        for (int q = 1; q <= playerCount(t); ++q) {
            const KeyRecord& other = db.key(base + q);
            if (q != p && holdsRecord(other) &&
                other.bytes[kNumberByte] == key.bytes[kNumberByte]) {
                if (f.otherCount++ == 0) {
                    f.otherPlayer = q;
                }
            }
        }
        if (f.otherCount > 0) {
            f.value = key.bytes[kNumberByte];
            out.push_back(f);
        }
    }
}

// `where` is a copy reused for each column, so one player can yield several findings. The column
// index k is kept because findingWhat looks up the code in the same table.
template <std::size_t N, std::size_t M>
void addOffScale(const Record<N>& record, const std::array<RatingColumn, M>& columns, Finding where,
                 std::vector<Finding>& out) {
    // Column 1 is the hand, which has its own values.
    for (std::size_t k = 2; k < M; ++k) {
        const std::uint8_t byte = columns[k].byte;
        if (byte < record.byteCount && record.bytes[byte] > kHighestRaw) {
            where.kind = FindingKind::ratingOffScale;
            where.column = static_cast<int>(k);
            where.value = record.bytes[byte];
            out.push_back(where);
        }
    }
}

std::string letterText(int value) {
    if (value >= 'A' && value <= 'Z') {
        return std::string(1, static_cast<char>(value));
    }
    return "byte " + std::to_string(value);
}

}  // namespace

std::string playerNameBytes(const KeyRecord& key) {
    return fieldBytes(key, kFirstNameByte, kFirstNameEnd) + ' ' +
           fieldBytes(key, kLastNameByte, kLastNameEnd);
}

// Meant for a single field: the joined result of playerNameBytes fails on its space. An empty
// string passes, so a blank name is not reported.
bool nameTypable(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::vector<Finding> sameNumbers(const RosterDatabase& db) {
    std::vector<Finding> out;
    for (int t = 1; t <= kTeamCount; ++t) {
        addSameNumbers(db, t, out);
    }
    return out;
}

std::vector<Finding> checkLeague(const RosterDatabase& db) {
    std::vector<Finding> out;
    for (int t = 1; t <= kTeamCount; ++t) {
        std::vector<Finding> team;
        addSameNumbers(db, t, team);
        for (int p = 1; p <= playerCount(t); ++p) {
            const int slot = keyBaseOf(t) + p;
            const KeyRecord& key = db.key(slot);
            if (!holdsRecord(key)) {
                continue;
            }
            const bool skaterRow = p <= skaterCount(t);
            // The kind here is a placeholder; each use below sets its own before the finding is
            // stored.
            const Finding where{FindingKind::sameNumber, t, p, slot};
            const std::uint8_t letter = key.bytes[kPositionByte];
            // Equal sides mean a mismatch: a skater's row with G gives true == true, a goalie's
            // row with C gives false == false. On a goalie's row any byte but G counts, even 0.
            if (skaterRow == (letter == kGoalieLetter)) {
                Finding f = where;
                f.kind = skaterRow ? FindingKind::goalieLetterOnSkater
                                   : FindingKind::skaterLetterOnGoalie;
                f.value = letter;
                team.push_back(f);
            }
            if (skaterRow) {
                addOffScale(db.skater(skaterBaseOf(t) + p), kSkaterColumns, where, team);
            } else {
                // Goalie rows follow the skaters, so with 20 skaters row 21 is the team's goalie
                // 1.
                addOffScale(db.goalie(goalieBaseOf(t) + p - skaterCount(t)), kGoalieColumns, where,
                            team);
            }
            const std::string first = fieldBytes(key, kFirstNameByte, kFirstNameEnd);
            const std::string last = fieldBytes(key, kLastNameByte, kLastNameEnd);
            // A field that fills its bytes to the end has no NUL, which the editor always writes.
            const bool ended = first.size() < kFirstNameEnd - kFirstNameByte + 1 &&
                               last.size() < kLastNameEnd - kLastNameByte + 1;
            if (!ended || !nameTypable(first) || !nameTypable(last)) {
                Finding f = where;
                f.kind = FindingKind::untypableName;
                team.push_back(f);
            }
        }
        // Player by player within the team, each player's findings in a fixed order.
        std::stable_sort(team.begin(), team.end(),
                         [](const Finding& a, const Finding& b) { return a.player < b.player; });
        out.insert(out.end(), team.begin(), team.end());
    }
    return out;
}

std::string findingPlayer(const RosterDatabase& db, const Finding& f, NameShown shown) {
    const KeyRecord& key = db.key(f.keySlot);
    return std::string(teamName(f.team)) + " #" + std::to_string(key.bytes[kNumberByte]) + ' ' +
           shown(playerNameBytes(key));
}

std::string findingWhat(const RosterDatabase& db, const Finding& f, NameShown shown) {
    switch (f.kind) {
        case FindingKind::sameNumber: {
            std::string what = "number " + std::to_string(f.value) + " is also worn by " +
                               shown(playerNameBytes(db.key(keyBaseOf(f.team) + f.otherPlayer)));
            // otherCount includes the player just named, so 3 others read as one name "and 2
            // more".
            if (f.otherCount > 1) {
                what += " and " + std::to_string(f.otherCount - 1) + " more";
            }
            return what;
        }
        case FindingKind::goalieLetterOnSkater:
            return "position G on a skater's row; F2 refuses him";
        case FindingKind::skaterLetterOnGoalie:
            return "position " + letterText(f.value) + " on a goalie's row; F2 refuses him";
        case FindingKind::ratingOffScale: {
            const std::size_t k = static_cast<std::size_t>(f.column);
            const std::string_view code =
                f.player <= skaterCount(f.team) ? kSkaterColumns[k].code : kGoalieColumns[k].code;
            return std::string(code) + " byte " + std::to_string(f.value) +
                   " is outside the scale 0..15";
        }
        case FindingKind::untypableName:
            break;
    }
    return "a name the editor cannot type or show";
}

std::string findingLine(const RosterDatabase& db, const Finding& f, NameShown shown) {
    return findingPlayer(db, f, shown) + ": " + findingWhat(db, f, shown);
}

}  // namespace rink
