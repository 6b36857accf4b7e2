#pragma once
#include <array>
#include <cstdint>

#include "edit/edit_session.h"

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

// Both act on the selected player. A row whose position letter says the other
// kind than its place in the team is neither marked nor swapped: its letter
// would point the swap at another player's rating record.
void markPlayer(EditSession& session);
void completeSwap(EditSession& session);

}  // namespace rink
