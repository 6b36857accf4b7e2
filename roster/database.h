#pragma once
// The whole database in memory: every record of both files, slot by slot.
#include <array>
#include <cstdint>

#include "roster/records.h"
#include "roster/teams.h"

namespace rink {

inline constexpr int kKeyCapacity = 676;
inline constexpr int kSkaterCapacity = 595;
inline constexpr int kGoalieCapacity = 66;
inline constexpr int kKeyRecordsInFile = 674;
inline constexpr int kSkaterRecordsInFile = 576;        // 574 team skaters and 2 trailer records
inline constexpr int kGoalieRecordsInFile = 60;         // 56 team goalies and 4 trailer records
inline constexpr std::size_t kTeamBlocksBytes = 12376;  // ATT.DB up to its trailer
inline constexpr std::size_t kAttFileBytes = 12480;     // a complete ATT.DB
inline constexpr std::size_t kKeyFileBytes = 35048;     // a complete KEY.DB

// Slots count from 1; slot 0 of each table is never used.
struct RosterDatabase {
    std::array<KeyRecord, kKeyCapacity + 1> keys{};
    std::array<SkaterRecord, kSkaterCapacity + 1> skaters{};
    std::array<GoalieRecord, kGoalieCapacity + 1> goalies{};

    KeyRecord& key(int slot) { return keys[static_cast<std::size_t>(slot)]; }
    SkaterRecord& skater(int slot) { return skaters[static_cast<std::size_t>(slot)]; }
    GoalieRecord& goalie(int slot) { return goalies[static_cast<std::size_t>(slot)]; }
    const KeyRecord& key(int slot) const { return keys[static_cast<std::size_t>(slot)]; }
    const SkaterRecord& skater(int slot) const { return skaters[static_cast<std::size_t>(slot)]; }
    const GoalieRecord& goalie(int slot) const { return goalies[static_cast<std::size_t>(slot)]; }
};

}  // namespace rink
