#pragma once
// One player's fields as the CSV shows them: the text the export writes for
// each column, and the store of a new value after it has been checked.
#include <string>
#include <string_view>

#include "roster/database.h"
#include "tools/csv/roster_columns.h"

namespace rink {

// Player `player` (from 1) of team `team` (1..26).
struct PlayerPlace {
    int team = 1;
    int player = 1;
};

bool isSkater(PlayerPlace place);

// The column's text for this player; empty for a rating his kind lacks.
std::string fieldText(const RosterDatabase& db, PlayerPlace place, const CsvColumn& column);

// The player as a reader knows him: "Boston #17 Ann Vale", the team's name,
// the jersey number and the names as the export writes them.
std::string playerLabel(const RosterDatabase& db, PlayerPlace place);

// Checks `text` as a new value of an editable column (number to rating) and
// stores it. Returns an empty string on success, else what is wrong. Without
// `raw` only values the editor can write are taken (numbers 0..99, positions
// D, C, R, L and G on any row, hands L and R, ratings 25..100 in steps of 5,
// names of code page 437 that fit their fields); with it, any value the file
// format can hold.
std::string storeField(RosterDatabase& db, PlayerPlace place, const CsvColumn& column,
                       std::string_view text, bool raw);

}  // namespace rink
