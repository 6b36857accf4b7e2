#pragma once
// The whole database in memory, and the view, flags and pending swap that
// the editor keeps beside it for the whole run.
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

struct ViewState {
    int team = 1;
    int keyBase = 0;
    int skaterBase = 0;
    int goalieBase = 0;
    int top = 1;
    int selected = 1;
};

// Where a number or rating edit goes on after a cell: nowhere, right, or down.
enum class AdvanceMode : std::uint8_t { none, horizontal, vertical };

struct EditorFlags {
    bool modified = false;
    AdvanceMode advanceMode = AdvanceMode::none;
    bool writeErrorShown = false;
};

struct PendingSwap {
    KeyRecord keyCopy;        // byteCount 0: no swap pending
    SkaterRecord ratingCopy;  // a skater record, or a goalie record in its first 16 bytes
    int keyIndex = 0;
    int ratingIndex = 0;
};

inline bool swapPending(const PendingSwap& s) {
    return s.keyCopy.byteCount != 0;
}

// Index arithmetic for player p (from 1) of the current team.
constexpr int keySlotOf(const ViewState& v, int p) {
    return v.keyBase + p;
}
constexpr bool isSkaterPlace(const ViewState& v, int p) {
    return p <= skaterCount(v.team);
}
constexpr int skaterSlotOf(const ViewState& v, int p) {
    return v.skaterBase + p;
}
constexpr int goalieSlotOf(const ViewState& v, int p) {
    return v.goalieBase + p - skaterCount(v.team);
}

}  // namespace rink
