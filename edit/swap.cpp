#include "edit/swap.h"

#include <algorithm>
#include <utility>

#include "screen/status_row.h"

namespace rink {

namespace {

constexpr std::uint8_t kGoalieLetter = 'G';

bool isGoalieKind(const KeyRecord& key) {
    return key.bytes[kPositionByte] == kGoalieLetter;
}

// True when the selected player's letter and his place in the team agree on his kind.
bool kindMatchesPlace(const RosterDatabase& db, const ViewState& v) {
    return isGoalieKind(db.key(keySlotOf(v, v.selected))) != isSkaterPlace(v, v.selected);
}

// The rating slot of the selected player, by his (agreeing) place.
int selectedRatingSlot(const ViewState& v) {
    return isSkaterPlace(v, v.selected) ? skaterSlotOf(v, v.selected) : goalieSlotOf(v, v.selected);
}

// A goalie record travels in the first 16 bytes of the pending rating copy.
template <std::size_t N, std::size_t M>
void copyRecord(Record<N>& to, const Record<M>& from) {
    std::copy_n(from.bytes.begin(), std::min(N, M), to.bytes.begin());
    to.byteCount = from.byteCount;
}

}  // namespace

void markPlayer(Console& console, const RosterDatabase& db, const ViewState& v, PendingSwap& swap) {
    if (!kindMatchesPlace(db, v)) {
        return;
    }
    const int keySlot = keySlotOf(v, v.selected);
    const int ratingSlot = selectedRatingSlot(v);
    swap.keyCopy = db.key(keySlot);
    swap.ratingCopy = SkaterRecord{};
    if (isSkaterPlace(v, v.selected)) {
        swap.ratingCopy = db.skater(ratingSlot);
    } else {
        copyRecord(swap.ratingCopy, db.goalie(ratingSlot));
    }
    swap.keyIndex = keySlot;
    swap.ratingIndex = ratingSlot;
    drawSwapIndicator(console, true);
}

bool completeSwap(TableEdit& s, PendingSwap& swap) {
    const ViewState& v = s.view;
    const int keySlot = keySlotOf(v, v.selected);
    KeyRecord& selectedKey = s.db.key(keySlot);
    if (keySlot == swap.keyIndex || isGoalieKind(selectedKey) != isGoalieKind(swap.keyCopy) ||
        !kindMatchesPlace(s.db, v)) {
        return false;
    }

    const int ratingSlot = selectedRatingSlot(v);
    const RecordTable ratings =
        isSkaterPlace(v, v.selected) ? RecordTable::skater : RecordTable::goalie;
    // Undone and redone as one: both players at once.
    Change change = openChange(s.db, keySlot,
                               {{RecordTable::key, swap.keyIndex},
                                {RecordTable::key, keySlot},
                                {ratings, swap.ratingIndex},
                                {ratings, ratingSlot}});

    KeyRecord& markedKey = s.db.key(swap.keyIndex);
    for (std::uint8_t b : kSwapByteTable) {
        markedKey.bytes[b] = selectedKey.bytes[b];
        selectedKey.bytes[b] = swap.keyCopy.bytes[b];
    }

    if (isSkaterPlace(v, v.selected)) {
        SkaterRecord& selected = s.db.skater(ratingSlot);
        s.db.skater(swap.ratingIndex) = selected;
        selected = swap.ratingCopy;
    } else {
        GoalieRecord& selected = s.db.goalie(ratingSlot);
        s.db.goalie(swap.ratingIndex) = selected;
        copyRecord(selected, swap.ratingCopy);
    }

    swap = PendingSwap{};
    keepChange(s, std::move(change));
    return true;
}

}  // namespace rink
