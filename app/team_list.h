#pragma once
// The team list: the 26 teams with their number, name, skaters, goalies and
// strength, the current one marked; typing letters jumps, Enter or a click
// shows that team as PgDn would.
#include <string>
#include <string_view>

#include "app/editor_state.h"
#include "roster/database.h"

namespace rink {

// A team's strength: the mean of its skaters' ratings (the hand and the
// shoot/pass bias left out, which are no skill) and of its goalies' keeping
// ratings (GL, GR, SL, SR, PC), each on the game's scale of 25 to 100,
// rounded to the nearest whole number. A byte above the scale counts as 100.
struct TeamStrength {
    int skaters = 0;
    int goalies = 0;
};
TeamStrength teamStrength(const RosterDatabase& db, int team);

// The list's line for team t, with the mark when it is the current team.
std::string teamListLine(const RosterDatabase& db, int team, bool current);

// The first team, 1..26, whose name starts with `typed`, ignoring the case of
// letters; 0 for none.
int teamStartingWith(std::string_view typed);

void teamListDialog(EditorState& state);

}  // namespace rink
