#pragma once

#include "edit/table_edit.h"
#include "roster/records.h"  // kSwapByteTable: what travels with a player

namespace rink {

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
