/*
 * Compares two roster databases and tells the differences as lines or as counts per team. Both
 * forms first pair the slots whose players changed places, then compare each player with the slot
 * he is in now, so that a swap does not show up as a change of every field. Differences in shown
 * fields become field lines, other differing bytes become byte lines, and the records outside the
 * teams and the file lengths come last. Tables are indexed by KEY slot from 1, which leaves 0 free
 * to mean "no swap".
 */
#include "tools/csv/roster_diff.h"

#include <algorithm>
#include <span>

#include "roster/records.h"
#include "tools/csv/roster_fields.h"
#include "tools/csv/roster_import.h"

namespace rink {
namespace {

// A team player's records.
struct Slot {
    PlayerPlace place;
    // Counted from 1 across all teams; also the index into the partner and slot tables.
    int key = 0;
    bool skater = true;
    int rating = 0;  // his skater or goalie slot
};

Slot slotOf(PlayerPlace place) {
    Slot s{place, keyBaseOf(place.team) + place.player, isSkater(place), 0};
    // A team's goalies are numbered after its skaters, but their records are counted on their own:
    // in a team of 20 skaters, player 22 has the rating slot goalieBaseOf(team) + 2.
    s.rating = s.skater ? skaterBaseOf(place.team) + place.player
                        : goalieBaseOf(place.team) + place.player - skaterCount(place.team);
    return s;
}

// A rating record's bytes as loaded: none past the end of a short last record.
std::span<const std::uint8_t> ratingRecord(const RosterDatabase& db, const Slot& s) {
    // The span points into `db`, so it must not outlive the database.
    if (s.skater) {
        const SkaterRecord& r = db.skater(s.rating);
        return std::span(r.bytes).first(std::min<std::size_t>(r.byteCount, r.bytes.size()));
    }
    const GoalieRecord& r = db.goalie(s.rating);
    return std::span(r.bytes).first(std::min<std::size_t>(r.byteCount, r.bytes.size()));
}

// `last` is inclusive, hence the + 1 on the end iterator.
bool equalRange(const KeyRecord& x, const KeyRecord& y, std::size_t first, std::size_t last) {
    return std::equal(x.bytes.begin() + static_cast<std::ptrdiff_t>(first),
                      x.bytes.begin() + static_cast<std::ptrdiff_t>(last + 1),
                      y.bytes.begin() + static_cast<std::ptrdiff_t>(first));
}

// Tells the bytes that travel with a player from those that stay with the slot; diffPlayer chooses
// the record to compare with by it.
bool isSwapByte(std::size_t i) {
    return std::find(kSwapByteTable.begin(), kSwapByteTable.end(), i) != kSwapByteTable.end();
}

// How many of a player's three parts the slot `to` of `b` holds as the slot
// `from` of `a` held them: names, the rest of what a swap moves, ratings.
int likeness(const RosterDatabase& a, const Slot& from, const RosterDatabase& b, const Slot& to) {
    const KeyRecord& x = a.key(from.key);
    const KeyRecord& y = b.key(to.key);
    const bool names = equalRange(x, y, kFirstNameByte, kLastNameEnd);
    constexpr std::size_t kMovedTail = kSlotBytesLast + 1;  // bytes 40..51 travel with the player
    const bool rest = x.bytes[kNumberByte] == y.bytes[kNumberByte] &&
                      x.bytes[kPositionByte] == y.bytes[kPositionByte] &&
                      equalRange(x, y, kMovedTail, x.bytes.size() - 1);
    const auto rx = ratingRecord(a, from);
    const auto ry = ratingRecord(b, to);
    // The four-iterator form is also false when the lengths differ, so a cut record never matches
    // a full one.
    const bool ratings = std::equal(rx.begin(), rx.end(), ry.begin(), ry.end());
    // One point for each part, 0 to 3; findSwaps weighs these scores against each other.
    return int{names} + int{rest} + int{ratings};
}

// Looks at whole records, bytes without a field included, and at the byte counts. Only slots that
// pass here can be paired, which keeps the pairwise search in findSwaps to the few that differ.
bool slotChanged(const RosterDatabase& a, const RosterDatabase& b, const Slot& s) {
    const auto ra = ratingRecord(a, s);
    const auto rb = ratingRecord(b, s);
    return a.key(s.key).bytes != b.key(s.key).bytes ||
           a.key(s.key).byteCount != b.key(s.key).byteCount ||
           !std::equal(ra.begin(), ra.end(), rb.begin(), rb.end());
}

// For each team player's KEY slot, the KEY slot he moved to in a swap; 0
// where there was none.
std::vector<int> findSwaps(const RosterDatabase& a, const RosterDatabase& b) {
    std::vector<Slot> changed;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const Slot s = slotOf({t, p});
            if (slotChanged(a, b, s)) {
                changed.push_back(s);
            }
        }
    }
    std::vector<int> partner(kTeamPlayers + 1, 0);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const Slot& x = changed[i];
        // He was already taken as the partner of an earlier slot.
        if (partner[static_cast<std::size_t>(x.key)] != 0) {
            continue;
        }
        // The score to beat: how much of this player is still where he was.
        const int xStayed = likeness(a, x, b, x);
        for (std::size_t j = i + 1; j < changed.size(); ++j) {
            const Slot& y = changed[j];
            // Skater and goalie ratings lie in different records, so only players of the same kind
            // can be paired.
            if (y.skater != x.skater || partner[static_cast<std::size_t>(y.key)] != 0) {
                continue;
            }
            const int xMoved = likeness(a, x, b, y);
            const int yMoved = likeness(a, y, b, x);
            // Two parts of three are enough, so a swap is still found when one part was edited as
            // well: a player who was swapped and renamed scores 2 for the move. The strict
            // comparison with staying keeps a plain edit from passing as a swap when two players
            // are alike: a move of 2 against a stay of 2 is no swap.
            if (xMoved >= 2 && yMoved >= 2 && xMoved > xStayed && yMoved > likeness(a, y, b, y)) {
                // Entered in both directions, so that either slot leads to the other; the first
                // match in slot order wins.
                partner[static_cast<std::size_t>(x.key)] = y.key;
                partner[static_cast<std::size_t>(y.key)] = x.key;
                break;
            }
        }
    }
    return partner;
}

std::string byteLine(const std::string& where, std::size_t i, std::uint8_t before,
                     std::uint8_t after) {
    return where + "byte " + std::to_string(i) + ": " + std::to_string(before) + " -> " +
           std::to_string(after);
}

template <std::size_t N>
void diffBytes(std::vector<DiffLine>& lines, const std::string& where, const Record<N>& a,
               const Record<N>& b) {
    // Bytes past the end of a short last record are the file lengths' business.
    const std::size_t held = std::min<std::size_t>({N, a.byteCount, b.byteCount});
    // Stopping at the shorter record keeps bytes that were not loaded on one side from being
    // reported as changes.
    for (std::size_t i = 0; i < held; ++i) {
        if (a.bytes[i] != b.bytes[i]) {
            lines.push_back({byteLine(where, i, a.bytes[i], b.bytes[i]), true});
        }
    }
}

// Where a name field's text ends: its first NUL, or its last byte + 1.
std::size_t nameEnd(const KeyRecord& key, std::size_t first, std::size_t last) {
    const auto begin = key.bytes.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = key.bytes.begin() + static_cast<std::ptrdiff_t>(last + 1);
    // An index into the whole record, not into the field, so that callers can compare it with a
    // byte number.
    return static_cast<std::size_t>(std::find(begin, end, std::uint8_t{0}) - key.bytes.begin());
}

// A KEY.DB byte that no field shows in either record: byte 0, bytes 34..51,
// and the bytes of a name field after the NUL of both names.
auto keyBytesOutsideFields(const KeyRecord& a, const KeyRecord& b) {
    // The later end counts, as bytes up to there belong to a name that the field line already
    // shows. For "Adam" against "Al" the NULs are at offsets 4 and 2 of the field, so bytes from
    // offset 5 on are outside.
    const std::size_t firstEnd = std::max(nameEnd(a, kFirstNameByte, kFirstNameEnd),
                                          nameEnd(b, kFirstNameByte, kFirstNameEnd));
    const std::size_t lastEnd =
        std::max(nameEnd(a, kLastNameByte, kLastNameEnd), nameEnd(b, kLastNameByte, kLastNameEnd));
    // Captures the two ends by value, so the returned test does not depend on the records or on
    // this call's locals.
    return [=](std::size_t i) {
        if (i == kNumberByte || i == kPositionByte) {
            return false;
        }
        if (i >= kFirstNameByte && i <= kFirstNameEnd) {
            // A name that fills its field has its end one past the last byte, so nothing in the
            // field is outside.
            return i > firstEnd;
        }
        if (i >= kLastNameByte && i <= kLastNameEnd) {
            return i > lastEnd;
        }
        return true;
    };
}

template <std::size_t K>
bool isColumnByte(const std::array<RatingColumn, K>& columns, std::size_t i) {
    // Skips only the first entry. The hand, entry 1, is kept because it has a CSV column of its
    // own and would otherwise be reported a second time as a raw byte.
    return std::any_of(columns.begin() + 1, columns.end(),
                       [i](const RatingColumn& c) { return c.byte == i; });
}

// The player of `from` in `a`, now in `to` of `b` (the same slot unless he
// was swapped). What a swap moves is compared with where it went; the bytes
// that stay with a slot (KEY.DB byte 0 and bytes 34..39), within the slot.
void diffPlayer(std::vector<DiffLine>& lines, const RosterDatabase& a, const RosterDatabase& b,
                const Slot& from, const Slot& to) {
    for (const CsvColumn& column : kCsvColumns) {
        // Relies on the order of RosterField: team, teamName, player and kind stand before number.
        // A new identifying field has to go before it too, or every swap would report it as a
        // change.
        if (column.field < RosterField::number) {
            continue;  // the columns that identify the row
        }
        std::string before = fieldText(a, from.place, column);
        std::string after = fieldText(b, to.place, column);
        if (before != after) {
            // Labelled from `a` and with the old place, so all lines of a player carry the same
            // name even if he was renamed or moved.
            lines.push_back(
                {changeLine(a, {from.place, column.header, std::move(before), std::move(after)})});
        }
    }
    const std::string where = playerLabel(a, from.place) + ": ";
    const KeyRecord& ka = a.key(from.key);
    const KeyRecord& kb = b.key(to.key);
    const KeyRecord& kSlot = b.key(from.key);
    const auto outside = keyBytesOutsideFields(ka, kb);
    // Either record of `b` may supply the byte below, so the shortest of all three sets the limit.
    const std::size_t held =
        std::min<std::size_t>({ka.bytes.size(), ka.byteCount, kb.byteCount, kSlot.byteCount});
    for (std::size_t i = 0; i < held; ++i) {
        // For a player who went from slot 5 to slot 9, byte 34 is compared with slot 5 of `b` and
        // byte 45 with slot 9.
        const std::uint8_t after = isSwapByte(i) ? kb.bytes[i] : kSlot.bytes[i];
        if (ka.bytes[i] != after && outside(i)) {
            lines.push_back({byteLine(where + "KEY.DB ", i, ka.bytes[i], after), true});
        }
    }
    // Rating records move whole, so here there is no split between slot and player.
    const auto ra = ratingRecord(a, from);
    const auto rb = ratingRecord(b, to);
    for (std::size_t i = 0; i < std::min(ra.size(), rb.size()); ++i) {
        const bool column =
            from.skater ? isColumnByte(kSkaterColumns, i) : isColumnByte(kGoalieColumns, i);
        // Bytes that have a column were reported as text above.
        if (ra[i] != rb[i] && !column) {
            lines.push_back({byteLine(where + "ATT.DB ", i, ra[i], rb[i]), true});
        }
    }
}

void diffLength(std::vector<DiffLine>& lines, const char* file, int before, int after) {
    if (before != after) {
        lines.push_back({std::string(file) + ": " + std::to_string(before) + " bytes -> " +
                         std::to_string(after) + " bytes"});
    }
}

// Only the last record of a file may be short.
int attLength(const RosterDatabase& db) {
    // Every record but the last counts at its full size; the last adds just the bytes it holds.
    return (kSkaterRecordsInFile * static_cast<int>(SkaterRecord::size)) +
           ((kGoalieRecordsInFile - 1) * static_cast<int>(GoalieRecord::size)) +
           db.goalie(kGoalieRecordsInFile).byteCount;
}
int keyLength(const RosterDatabase& db) {
    return ((kKeyRecordsInFile - 1) * static_cast<int>(KeyRecord::size)) +
           db.key(kKeyRecordsInFile).byteCount;
}

// The records of the files that belong to no team, and the files' lengths.
void diffOutsideTeams(std::vector<DiffLine>& lines, const RosterDatabase& a,
                      const RosterDatabase& b) {
    // The trailer of ATT.DB follows the team blocks: file records 631..636.
    int record = kTeamPlayers;
    // The counter runs on through the goalie loop, since both kinds share one numbering in the
    // file; the increment comes first, so the first record here is kTeamPlayers + 1.
    for (int s = kTeamSkaters + 1; s <= kSkaterRecordsInFile; ++s) {
        diffBytes(lines, "ATT.DB record " + std::to_string(++record) + ", ", a.skater(s),
                  b.skater(s));
    }
    for (int g = kTeamGoalies + 1; g <= kGoalieRecordsInFile; ++g) {
        diffBytes(lines, "ATT.DB record " + std::to_string(++record) + ", ", a.goalie(g),
                  b.goalie(g));
    }
    for (int k = kTeamPlayers + 1; k <= kKeyRecordsInFile; ++k) {
        diffBytes(lines, "KEY.DB record " + std::to_string(k) + ", ", a.key(k), b.key(k));
    }
    diffLength(lines, "ATT.DB", attLength(a), attLength(b));
    diffLength(lines, "KEY.DB", keyLength(a), keyLength(b));
}

std::vector<Slot> teamSlots() {
    // Entry 0 stays default-made and is not used: callers test a partner for 0 before looking it
    // up.
    std::vector<Slot> slots(kTeamPlayers + 1);
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const Slot s = slotOf({t, p});
            slots[static_cast<std::size_t>(s.key)] = s;
        }
    }
    return slots;
}

}  // namespace

std::vector<DiffLine> diffRosters(const RosterDatabase& a, const RosterDatabase& b) {
    std::vector<DiffLine> lines;
    const std::vector<int> partner = findSwaps(a, b);
    const std::vector<Slot> slots = teamSlots();
    for (int k = 1; k <= kTeamPlayers; ++k) {
        const Slot& s = slots[static_cast<std::size_t>(k)];
        const int other = partner[static_cast<std::size_t>(k)];
        if (other == 0) {
            diffPlayer(lines, a, b, s, s);
        } else if (other > k) {
            // A pair is told once, at its lower slot: with slots 5 and 9 swapped, slot 5 prints
            // the heading and both players' remaining changes, and slot 9 prints nothing.
            const Slot& o = slots[static_cast<std::size_t>(other)];
            lines.push_back({playerLabel(a, s.place) + " <-> " + playerLabel(a, o.place)});
            diffPlayer(lines, a, b, s, o);
            diffPlayer(lines, a, b, o, s);
        }
    }
    diffOutsideTeams(lines, a, b);
    return lines;
}

// Uses the same pairing and the same player comparison as diffRosters, so the counts agree with
// its lines.
DiffSummary summarizeDiff(const RosterDatabase& a, const RosterDatabase& b) {
    DiffSummary summary;
    const std::vector<int> partner = findSwaps(a, b);
    const std::vector<Slot> slots = teamSlots();
    for (int t = 1; t <= kTeamCount; ++t) {
        TeamDiffCount count{t};
        for (int p = 1; p <= playerCount(t); ++p) {
            const Slot& s = slots[static_cast<std::size_t>(keyBaseOf(t) + p)];
            const int other = partner[static_cast<std::size_t>(s.key)];
            const Slot& to = other == 0 ? s : slots[static_cast<std::size_t>(other)];
            // Needed only to learn whether anything differs; the loop below sorts the differences
            // by kind.
            std::vector<DiffLine> lines;
            diffPlayer(lines, a, b, s, to);
            bool name = false;
            bool ratings = false;
            for (const CsvColumn& column : kCsvColumns) {
                if (column.field < RosterField::number ||
                    fieldText(a, s.place, column) == fieldText(b, to.place, column)) {
                    continue;
                }
                // Flags rather than counts: a player with both names changed adds one to the
                // names.
                name = name || column.field == RosterField::firstName ||
                       column.field == RosterField::lastName;
                // The hand counts as a rating. A changed number or position sets neither flag and
                // shows only in the players count.
                ratings = ratings || column.field == RosterField::hand ||
                          column.field == RosterField::rating;
            }
            // A swapped player counts even when nothing else about him changed.
            count.players += other != 0 || !lines.empty() ? 1 : 0;
            count.names += name ? 1 : 0;
            count.ratings += ratings ? 1 : 0;
            // A swap within the team is one swap of the team.
            const bool sameTeam = other != 0 && to.place.team == t;
            // Slots 3 and 7 of one team count once, at slot 3. A swap between two teams counts
            // once for each of them.
            count.swaps += other != 0 && (!sameTeam || other > s.key) ? 1 : 0;
            // Counted at the lower slot only, so a swap between teams is one in the total.
            summary.total.swaps += other > s.key ? 1 : 0;
        }
        if (count.players > 0) {
            // The swaps are left out of these sums, since adding up the teams would count a swap
            // between two of them twice.
            summary.total.players += count.players;
            summary.total.names += count.names;
            summary.total.ratings += count.ratings;
            summary.teams.push_back(count);
        }
    }
    std::vector<DiffLine> rest;
    diffOutsideTeams(rest, a, b);
    // One for each differing byte, plus one for each file whose length changed.
    summary.otherLines = static_cast<int>(rest.size());
    return summary;
}

}  // namespace rink
