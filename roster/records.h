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

// Far above the length of either file; a longer one in their place is no
// database, and reading it whole would only cost time.
inline constexpr std::size_t kLongestDataFile = 1 << 20;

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

// The KeyRecord bytes that belong to the slot rather than to the player in
// it: a swap leaves them where they are, along with byte 0.
inline constexpr std::size_t kSlotBytesFirst = 34;
inline constexpr std::size_t kSlotBytesLast = 39;

// The KeyRecord bytes that travel with a player in a swap: number, position,
// names (1..33) and 40..51. Bytes 0 and 34..39 stay with the slot.
inline constexpr std::size_t kSwapByteCount =
    KeyRecord::size - 1 - (kSlotBytesLast - kSlotBytesFirst + 1);
inline constexpr std::array<std::uint8_t, kSwapByteCount> kSwapByteTable = [] {
    std::array<std::uint8_t, kSwapByteCount> bytes{};
    std::size_t n = 0;
    for (std::size_t b = kNumberByte; b < KeyRecord::size; ++b) {
        if (b < kSlotBytesFirst || b > kSlotBytesLast) {
            bytes[n++] = static_cast<std::uint8_t>(b);
        }
    }
    return bytes;
}();
static_assert(kSwapByteTable.size() == 45 && kSwapByteTable.front() == kNumberByte &&
              kSwapByteTable[kLastNameEnd - 1] == kLastNameEnd &&
              kSwapByteTable[kLastNameEnd] == kSlotBytesLast + 1 &&
              kSwapByteTable.back() == KeyRecord::size - 1);

// A rating column: its heading, what it rates (the HELP window's words) and
// the record byte it shows.
struct RatingColumn {
    std::string_view code;
    std::string_view meaning;
    std::uint8_t byte;
};

// Index 1..15 (skaters) and 1..11 (goalies); entry 0 is unused so that k
// counts from 1 as the screen's columns do. The frame's header rows, the HELP
// window, the goalie click range and the CSV columns are made from these.
inline constexpr std::array<RatingColumn, 16> kSkaterColumns = {{
    {"", "", 0},
    {"SH", "hand", 0},
    {"SP", "speed", 1},
    {"AG", "agility", 2},
    {"WT", "weight", 3},
    {"PW", "shot power", 4},
    {"CH", "checking", 5},
    {"HA", "stickhandling", 6},
    {"AC", "accuracy", 7},
    {"PA", "passing", 9},
    {"OA", "offensive awareness", 10},
    {"DA", "defensive awareness", 11},
    {"AR", "aggressiveness", 12},
    {"EN", "endurance", 13},
    {"BI", "shoot/pass bias", 14},
    {"FO", "faceoffs", 19},
}};
inline constexpr std::array<RatingColumn, 12> kGoalieColumns = {{
    {"", "", 0},
    {"GH", "hand", 0},
    {"GL", "glove left", 1},
    {"GR", "glove right", 2},
    {"SL", "stick left", 3},
    {"SR", "stick right", 4},
    {"PC", "puck control", 5},
    {"SP", "speed", 6},
    {"AG", "agility", 7},
    {"WT", "weight", 8},
    {"OA", "offensive awareness", 10},
    {"DA", "defensive awareness", 11},
}};
inline constexpr int kSkaterColumnCount = static_cast<int>(kSkaterColumns.size()) - 1;  // 15
inline constexpr int kGoalieColumnCount = static_cast<int>(kGoalieColumns.size()) - 1;  // 11

// What the screen, the HELP window and the CSV columns made from these tables
// take for granted: two capital letters to a code, the hand first, every
// code and byte once within its record, a byte inside the record, and a code
// that both kinds have rating the same thing.
template <std::size_t K>
constexpr bool ratingColumnsWellFormed(const std::array<RatingColumn, K>& columns,
                                       std::size_t recordSize) {
    if (columns[1].byte != kHandByte) {
        return false;
    }
    for (std::size_t k = 1; k < K; ++k) {
        const RatingColumn& c = columns[k];
        if (c.code.size() != 2 || c.meaning.empty() || c.byte >= recordSize) {
            return false;
        }
        for (const char ch : c.code) {
            if (ch < 'A' || ch > 'Z') {
                return false;
            }
        }
        for (std::size_t j = 1; j < k; ++j) {
            if (columns[j].code == c.code || columns[j].byte == c.byte) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ratingColumnsWellFormed(kSkaterColumns, SkaterRecord::size));
static_assert(ratingColumnsWellFormed(kGoalieColumns, GoalieRecord::size));
constexpr bool sharedCodesMeanTheSame() {
    for (std::size_t s = 2; s < kSkaterColumns.size(); ++s) {
        for (std::size_t g = 2; g < kGoalieColumns.size(); ++g) {
            if (kSkaterColumns[s].code == kGoalieColumns[g].code &&
                kSkaterColumns[s].meaning != kGoalieColumns[g].meaning) {
                return false;
            }
        }
    }
    return true;
}
static_assert(sharedCodesMeanTheSame());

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
