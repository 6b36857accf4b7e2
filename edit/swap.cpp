#include "edit/swap.h"

#include <algorithm>

#include "screen/cursor.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {

namespace {

constexpr std::uint8_t kGoalieLetter = 'G';

bool isGoalieKind(const KeyRecord& key) {
    return key.bytes[kPositionByte] == kGoalieLetter;
}

// True when the selected player's letter and his place in the team agree on his kind.
bool kindMatchesPlace(const EditorState& state) {
    const ViewState& v = state.view;
    return isGoalieKind(state.db.key(keySlotOf(v, v.selected))) != isSkaterPlace(v, v.selected);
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

void markPlayer(EditorState& state) {
    const ViewState& v = state.view;
    if (!kindMatchesPlace(state)) {
        return;
    }
    PendingSwap& swap = state.swap;
    const int keySlot = keySlotOf(v, v.selected);
    const int ratingSlot = selectedRatingSlot(v);
    swap.keyCopy = state.db.key(keySlot);
    swap.ratingCopy = SkaterRecord{};
    if (isSkaterPlace(v, v.selected)) {
        swap.ratingCopy = state.db.skater(ratingSlot);
    } else {
        copyRecord(swap.ratingCopy, state.db.goalie(ratingSlot));
    }
    swap.keyIndex = keySlot;
    swap.ratingIndex = ratingSlot;

    setCursor(state.console, kSwapIndicatorColumn, kStatusRow);
    setTextColour(state.console, kLightGrey);
    setBackground(state.console, kBlack);
    writeChar(state.console, 'P');
    hideCursor(state.console);
}

void completeSwap(EditorState& state) {
    const ViewState& v = state.view;
    PendingSwap& swap = state.swap;
    const int keySlot = keySlotOf(v, v.selected);
    KeyRecord& selectedKey = state.db.key(keySlot);
    if (keySlot == swap.keyIndex || isGoalieKind(selectedKey) != isGoalieKind(swap.keyCopy) ||
        !kindMatchesPlace(state)) {
        return;
    }

    KeyRecord& markedKey = state.db.key(swap.keyIndex);
    for (std::uint8_t b : kSwapByteTable) {
        markedKey.bytes[b] = selectedKey.bytes[b];
        selectedKey.bytes[b] = swap.keyCopy.bytes[b];
    }

    const int ratingSlot = selectedRatingSlot(v);
    if (isSkaterPlace(v, v.selected)) {
        SkaterRecord& selected = state.db.skater(ratingSlot);
        state.db.skater(swap.ratingIndex) = selected;
        selected = swap.ratingCopy;
    } else {
        GoalieRecord& selected = state.db.goalie(ratingSlot);
        state.db.goalie(swap.ratingIndex) = selected;
        copyRecord(selected, swap.ratingCopy);
    }

    swap = PendingSwap{};
    drawTable(state, v.keyBase + v.top);
    highlightSelected(state);
    state.flags.modified = true;
}

}  // namespace rink
