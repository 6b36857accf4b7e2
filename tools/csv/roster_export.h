#pragma once
#include <string>

#include "roster/database.h"

namespace rink {

// The header and one row per team player, team by team, skaters then goalies.
std::string exportRosterCsv(const RosterDatabase& db);

}  // namespace rink
