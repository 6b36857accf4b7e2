#pragma once
// Two databases compared as a reader of rosters would: each changed field of
// a player, named by his team, number and name ("Boston #17 Ann Vale: SP 95
// -> 65"), two players who changed places as one line ("Boston #17 Ann Vale
// <-> Buffalo #4 Bo Lind"), and byte by byte where the editor interprets
// nothing: the bytes after a name's NUL, the other uninterpreted bytes of
// each record, the records that belong to no team, and the length of each
// file.
//
// Every line names a player as he was in the first database. Two slots of
// the same kind exchanged their players, as the editor's swap does, when each
// slot now holds what the other held in at least two of the three parts of a
// player: his name bytes (KEY.DB bytes 3..33), the rest of what a swap moves
// (number, position, bytes 40..51), and his ATT.DB record; and holds it more
// nearly than what it held itself. So a swap followed by a change of ratings,
// of number or of name is still one swap, and the change follows it as a
// line of the moved player, compared with his own record before.
#include <string>
#include <vector>

#include "roster/database.h"

namespace rink {

struct DiffLine {
    std::string text;
    bool outsideFields = false;  // a byte that holds no field
};

// The differences from `a` to `b`, team by team; none when the two are the
// same byte for byte.
std::vector<DiffLine> diffRosters(const RosterDatabase& a, const RosterDatabase& b);

// The same differences counted team by team: the players who differ in
// anything, of them those whose name, and those whose hand or ratings
// differ, and the swaps that moved a player of the team (each swap counted
// once in the total). A player is counted in the team of his slot in `a`.
struct TeamDiffCount {
    int team = 0;  // 0 in the total
    int players = 0;
    int names = 0;
    int ratings = 0;
    int swaps = 0;
};
struct DiffSummary {
    std::vector<TeamDiffCount> teams;  // only the teams that differ, in order
    TeamDiffCount total;
    int otherLines = 0;  // differences of the records and lengths beyond the teams
};
DiffSummary summarizeDiff(const RosterDatabase& a, const RosterDatabase& b);

}  // namespace rink
