/*
 * Builds the team list window, with a strength figure for skaters and goalies on each line, and
 * moves the view to the team the user picks. The dialog formats one line per team from the loaded
 * database, so ratings edited in memory count at the next opening. Lines stand in team order,
 * which makes a row index the team number less one; the preselected row, the typed-name jump and
 * the final choice all rely on that.
 */
#include "app/team_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "app/list_popup.h"
#include "app/main_loop.h"
#include "roster/teams.h"
#include "screen/layout.h"

namespace rink {

namespace {

// White on green; inside the table rows and the pointer's columns, so that
// every line can be clicked.
constexpr PopupLook kTeamWindow{10, kFirstTableRow, 71, kLastTableRow, 15, 2, "TEAMS"};
constexpr std::string_view kHint = " Strength: skaters / goalies. Type a name; Enter goes";
constexpr std::uint8_t kCurrentMark = 16;  // a right-pointing triangle

// The skater ratings that are skills: every column but the hand (k = 1) and
// the shoot/pass bias (BI, k = 14); the goalie's keeping columns, k = 2..6.
constexpr std::array<int, 13> kSkaterSkillColumns{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
constexpr std::array<int, 5> kGoalieSkillColumns{2, 3, 4, 5, 6};
constexpr int kHighestRaw = 15;

// Adds to `sum` and `count` without clearing them, so one pair can gather a whole team. A column
// whose byte lies past the record's `byteCount` is left out of both, so a short record does not
// pull the mean down as zeros would.
template <std::size_t N, std::size_t M, std::size_t C>
void addRatings(const Record<N>& record, const std::array<RatingColumn, M>& columns,
                const std::array<int, C>& skills, long& sum, long& count) {
    for (const int k : skills) {
        const std::uint8_t byte = columns[static_cast<std::size_t>(k)].byte;
        if (byte < record.byteCount) {
            // Raw values above 15 count as 15 before the conversion.
            sum += ratingFromRaw(std::min<int>(record.bytes[byte], kHighestRaw));
            ++count;
        }
    }
}

// Rounds to nearest in whole numbers, halves up for sums of zero or more: sum 15 over count 2
// gives (30 + 2) / 4 = 8. A count of zero gives 0 instead of a division by zero.
int roundedMean(long sum, long count) {
    return count == 0 ? 0 : static_cast<int>((2 * sum + count) / (2 * count));
}

char lowerCase(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

}  // namespace

// Each figure is the mean over the pooled ratings, not a mean of player means, so a player with a
// short record weighs less.
TeamStrength teamStrength(const RosterDatabase& db, int team) {
    long sum = 0;
    long count = 0;
    for (int s = 1; s <= skaterCount(team); ++s) {
        addRatings(db.skater(skaterBaseOf(team) + s), kSkaterColumns, kSkaterSkillColumns, sum,
                   count);
    }
    TeamStrength strength;
    strength.skaters = roundedMean(sum, count);
    // Both totals start over, or the skaters' ratings would run into the goalies' mean.
    sum = 0;
    count = 0;
    for (int g = 1; g <= goalieCount(team); ++g) {
        addRatings(db.goalie(goalieBaseOf(team) + g), kGoalieColumns, kGoalieSkillColumns, sum,
                   count);
    }
    strength.goalies = roundedMean(sum, count);
    return strength;
}

std::string teamListLine(const RosterDatabase& db, int team, bool current) {
    const TeamStrength strength = teamStrength(db, team);
    std::array<char, 80> text{};
    // The name goes through a std::string because %s needs a terminating zero, which a string_view
    // does not promise.
    std::snprintf(text.data(), text.size(), "%c%2d  %-13s %2d skaters  %d goalies   %3d / %3d",
                  current ? static_cast<char>(kCurrentMark) : ' ', team,
                  std::string(teamName(team)).c_str(), skaterCount(team), goalieCount(team),
                  strength.skaters, strength.goalies);
    return " " + std::string(text.data());
}

// The lowest-numbered match wins, ignoring the case of A to Z; 0 means no match. Empty text
// matches team 1.
int teamStartingWith(std::string_view typed) {
    for (int t = 1; t <= kTeamCount; ++t) {
        const std::string_view name = teamName(t);
        // The length test comes first because std::equal reads as many characters from the name as
        // were typed.
        if (typed.size() <= name.size() &&
            std::equal(typed.begin(), typed.end(), name.begin(),
                       [](char a, char b) { return lowerCase(a) == lowerCase(b); })) {
            return t;
        }
    }
    return 0;
}

void teamListDialog(EditorState& state) {
    ListPopup list{kTeamWindow, {}, static_cast<std::size_t>(state.view.team - 1), kHint, {}};
    for (int t = 1; t <= kTeamCount; ++t) {
        list.lines.push_back(teamListLine(state.db, t, t == state.view.team));
    }
    list.jump = [](std::string_view typed) -> std::optional<std::size_t> {
        const int t = teamStartingWith(typed);
        return t == 0 ? std::nullopt : std::optional<std::size_t>(t - 1);
    };
    const auto chosen = chooseFromList(state.console, state.sample, list);
    // Without a choice the view stays as it was.
    if (chosen) {
        const int team = static_cast<int>(*chosen) + 1;
        showPlayer(state, keyBaseOf(team) + 1, true);  // its first player on top and selected
    }
}

}  // namespace rink
