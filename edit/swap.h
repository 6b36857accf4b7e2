#pragma once
#include <array>
#include <cstdint>

#include "edit/table_edit.h"

namespace rink {

// The KeyRecord bytes that travel with a player in a swap: number, position,
// names (1..33) and 40..51. Bytes 0 and 34..39 stay with the slot.
inline constexpr std::array<std::uint8_t, 45> kSwapByteTable = [] {
    std::array<std::uint8_t, 45> bytes{};
    std::size_t n = 0;
    for (std::uint8_t b = 1; b <= 33; ++b) {
        bytes[n++] = b;
    }
    for (std::uint8_t b = 40; b <= 51; ++b) {
        bytes[n++] = b;
    }
    return bytes;
}();

// The player marked by the first swap key: copies of his records as they
// were then, and their slots.
struct PendingSwap {
    KeyRecord keyCopy;        // byteCount 0: no swap pending
    SkaterRecord ratingCopy;  // a skater record, or a goalie record in its first 16 bytes
    int keyIndex = 0;
    int ratingIndex = 0;
};

inline bool swapPending(const PendingSwap& s) {
    return s.keyCopy.byteCount != 0;
}

// Both act on the selected player. A row whose position letter says the other
// kind than its place in the team is neither marked nor swapped: its letter
// would point the swap at another player's rating record.
// Marks him and shows the swap mark.
void markPlayer(Console& console, const RosterDatabase& db, const ViewState& view,
                PendingSwap& swap);
// Exchanges him with the marked player; true when it did, and the caller
// then draws the table again (the swap mark goes with it).
bool completeSwap(TableEdit& edit, PendingSwap& swap);

}  // namespace rink
