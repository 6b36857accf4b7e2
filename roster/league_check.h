#pragma once
// The rows of a database that the game or the editor will treat oddly: a
// jersey number worn twice in one team, a player whose position letter and
// row disagree on his kind (the swap refuses him), a rating byte the game's
// scale has no step for, a name the editor cannot type.
#include <cstdint>
#include <string>
#include <vector>

#include "roster/database.h"

namespace rink {

enum class FindingKind : std::uint8_t {
    sameNumber,
    goalieLetterOnSkater,
    skaterLetterOnGoalie,
    ratingOffScale,
    untypableName
};

struct Finding {
    FindingKind kind = FindingKind::sameNumber;
    int team = 1;
    int player = 1;       // from 1 within the team
    int keySlot = 0;      // the player's KEY.DB slot
    int otherPlayer = 0;  // sameNumber: the first other player of the team with the number
    int otherCount = 0;   // sameNumber: how many others wear it
    int column = 0;       // ratingOffScale: the rating column k
    int value = 0;        // ratingOffScale: the byte; the position byte for the kinds
};

// Every finding, team by team and player by player.
std::vector<Finding> checkLeague(const RosterDatabase& db);

// Only the jersey numbers worn twice or more in a team.
std::vector<Finding> sameNumbers(const RosterDatabase& db);

// The player's first and last name as the file holds them (code page 437
// bytes, each up to its NUL), parted by one space.
std::string playerNameBytes(const KeyRecord& key);

// Whether the editor could have typed the name bytes: letters A to Z and
// a to z only.
bool nameTypable(const std::string& bytes);

// A finding's player, "Boston #7 Ann Vale", and what is odd about him,
// "number 7 is also worn by Bo Karr", each name as `shown` turns its code
// page 437 bytes into text; the line is the two parted by ": ".
using NameShown = std::string (*)(const std::string& bytes);
std::string findingPlayer(const RosterDatabase& db, const Finding& finding, NameShown shown);
std::string findingWhat(const RosterDatabase& db, const Finding& finding, NameShown shown);
std::string findingLine(const RosterDatabase& db, const Finding& finding, NameShown shown);

}  // namespace rink
