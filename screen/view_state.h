#pragma once
// Where the table stands: the current team, the player on its top row and
// the selected one, with the arithmetic from a player of that team to his
// records.
#include "roster/teams.h"

namespace rink {

struct ViewState {
    int team = 1;
    int keyBase = 0;
    int skaterBase = 0;
    int goalieBase = 0;
    int top = 1;
    int selected = 1;
};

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
