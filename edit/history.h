#pragma once
// Undo and redo: every command that changes the database keeps the bytes of
// the records it touched, before and after, so that both can be put back
// exactly; and the database as last loaded or saved, so that `modified` can
// say whether anything differs from it.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "roster/database.h"

namespace rink {

enum class RecordTable : std::uint8_t { key, skater, goalie };

struct RecordRef {
    RecordTable table;
    int slot;
};

struct RecordChange {
    RecordRef record;
    std::array<std::uint8_t, KeyRecord::size> before{};  // the record's bytes, the rest zero
    std::array<std::uint8_t, KeyRecord::size> after{};
};

struct Change {
    std::vector<RecordChange> records;
    int keySlot = 0;  // the player shown and selected when the change is undone or redone
};

struct History {
    std::vector<Change> done;    // oldest first; undo takes the last
    std::vector<Change> undone;  // redo takes the last
    RosterDatabase saved;        // as last loaded or saved
};

// Notes the bytes of `records` before a command changes them.
Change openChange(const RosterDatabase& db, int keySlot, std::initializer_list<RecordRef> records);
// Keeps the change when the command changed any of its bytes, and then
// empties the redo list; true when kept.
bool recordChange(History& history, const RosterDatabase& db, Change change);
// Put the bytes back or forward; the key slot of the player the change
// concerns, 0 when there is nothing to undo or redo.
int undoChange(History& history, RosterDatabase& db);
int redoChange(History& history, RosterDatabase& db);

void markSaved(History& history, const RosterDatabase& db);
bool differsFromSaved(const History& history, const RosterDatabase& db);

}  // namespace rink
