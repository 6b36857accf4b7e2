#pragma once
// The 26 teams of the game, built in: names and roster sizes. Neither file
// carries a count, so the order of the records and this table are all there is.
#include <array>
#include <cstdint>
#include <string_view>

namespace rink {

struct Team {
    std::string_view name;
    std::uint8_t skaterCount;
    std::uint8_t goalieCount;
};

inline constexpr int kTeamCount = 26;

inline constexpr std::array<Team, kTeamCount> kTeamTable = {{
    {"Boston", 22, 2},     {"Buffalo", 22, 2},   {"Calgary", 23, 2},      {"Chicago", 23, 2},
    {"Detroit", 22, 2},    {"Edmonton", 23, 2},  {"Hartford", 21, 3},     {"Los Angeles", 22, 2},
    {"Dallas", 22, 2},     {"Montreal", 22, 3},  {"New Jersey", 22, 2},   {"NY Islanders", 22, 2},
    {"NY Rangers", 22, 2}, {"Ottawa", 23, 3},    {"Philadelphia", 22, 2}, {"Pittsburgh", 23, 2},
    {"Quebec", 23, 2},     {"ST Louis", 22, 2},  {"San Jose", 21, 2},     {"Tampa Bay", 20, 2},
    {"Toronto", 22, 2},    {"Vancouver", 24, 2}, {"Washington", 22, 3},   {"Winnipeg", 21, 2},
    {"Anaheim", 21, 2},    {"Florida", 22, 2},
}};

// Lookups of team t, 1..26.
constexpr const Team& team(int t) {
    return kTeamTable[static_cast<std::size_t>(t - 1)];
}
constexpr std::string_view teamName(int t) {
    return team(t).name;
}
constexpr int skaterCount(int t) {
    return team(t).skaterCount;
}
constexpr int goalieCount(int t) {
    return team(t).goalieCount;
}
constexpr int playerCount(int t) {
    return skaterCount(t) + goalieCount(t);
}

// Players, skaters and goalies of teams 1..t - 1.
constexpr int keyBaseOf(int t) {
    int sum = 0;
    for (int i = 1; i < t; ++i) {
        sum += playerCount(i);
    }
    return sum;
}
constexpr int skaterBaseOf(int t) {
    int sum = 0;
    for (int i = 1; i < t; ++i) {
        sum += skaterCount(i);
    }
    return sum;
}
constexpr int goalieBaseOf(int t) {
    int sum = 0;
    for (int i = 1; i < t; ++i) {
        sum += goalieCount(i);
    }
    return sum;
}

inline constexpr int kTeamPlayers = keyBaseOf(kTeamCount + 1);     // 630
inline constexpr int kTeamSkaters = skaterBaseOf(kTeamCount + 1);  // 574
inline constexpr int kTeamGoalies = goalieBaseOf(kTeamCount + 1);  // 56
static_assert(kTeamPlayers == 630 && kTeamSkaters == 574 && kTeamGoalies == 56);

}  // namespace rink
