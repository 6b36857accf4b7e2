#pragma once
// The records of the two files, byte for byte, each with the number of bytes
// that the read which filled it delivered.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rink {

template <std::size_t N>
struct Record {
    static constexpr std::size_t size = N;
    std::array<std::uint8_t, N> bytes{};
    std::uint8_t byteCount = 0;  // 0: the slot holds nothing
};

using KeyRecord = Record<52>;     // KEY.DB: number, position, first and last name
using SkaterRecord = Record<20>;  // ATT.DB: hand and 14 ratings
using GoalieRecord = Record<16>;  // ATT.DB: hand and 10 ratings

// KeyRecord byte positions.
inline constexpr std::size_t kNumberByte = 1;
inline constexpr std::size_t kPositionByte = 2;
inline constexpr std::size_t kFirstNameByte = 3;
inline constexpr std::size_t kFirstNameEnd = 18;  // last byte the first name's NUL may take
inline constexpr std::size_t kLastNameByte = 19;
inline constexpr std::size_t kLastNameEnd = 33;  // last byte the last name's NUL may take
inline constexpr std::size_t kHandByte = 0;      // in both rating records

// The hand byte's two meanings; any other value is kept as it is.
enum class Hand : std::uint8_t { right = 0, left = 1 };

// A rating column: its heading and the record byte it shows.
struct RatingColumn {
    std::string_view code;
    std::uint8_t byte;
};

// Index 1..15 (skaters) and 1..11 (goalies); entry 0 is unused so that k
// counts from 1 as the screen's columns do.
inline constexpr std::array<RatingColumn, 16> kSkaterColumns = {{
    {"", 0},
    {"SH", 0},
    {"SP", 1},
    {"AG", 2},
    {"WT", 3},
    {"PW", 4},
    {"CH", 5},
    {"HA", 6},
    {"AC", 7},
    {"PA", 9},
    {"OA", 10},
    {"DA", 11},
    {"AR", 12},
    {"EN", 13},
    {"BI", 14},
    {"FO", 19},
}};
inline constexpr std::array<RatingColumn, 12> kGoalieColumns = {{
    {"", 0},
    {"GH", 0},
    {"GL", 1},
    {"GR", 2},
    {"SL", 3},
    {"SR", 4},
    {"PC", 5},
    {"SP", 6},
    {"AG", 7},
    {"WT", 8},
    {"OA", 10},
    {"DA", 11},
}};
inline constexpr int kSkaterColumnCount = 15;
inline constexpr int kGoalieColumnCount = 11;

// The rating scale: raw 0..15 stand for 25, 30, ..., 100.
constexpr int ratingFromRaw(int raw) {
    return raw * 5 + 25;
}
constexpr int rawFromRating(int value) {
    if (value == 0) {
        value = 100;
    }
    if (value < 25) {
        value = 25;
    }
    return (value - 25) / 5;
}

}  // namespace rink
