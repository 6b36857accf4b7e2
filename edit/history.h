#pragma once
// Undo and redo: every command that changes the database keeps the bytes it
// changed, before and after, so that both can be put back exactly; and the
// database as last loaded or saved, with a count of the bytes that differ
// from it, so that `modified` can say that something differs without a
// comparison of the whole database.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <span>
#include <vector>

#include "roster/database.h"

namespace rink {

enum class RecordTable : std::uint8_t { key, skater, goalie };

struct RecordRef {
    RecordTable table;
    int slot;
};

struct Change {
    // While the command runs, the records it named as they were: the table,
    // the slot (two bytes, low first), the record's size and its bytes. Once
    // kept, only the bytes that changed, in runs: the table, the slot, the
    // offset in the record and the length, then the bytes before and the
    // bytes after.
    std::vector<std::uint8_t> runs;
    int keySlot = 0;  // the player shown and selected when the change is undone or redone
};

struct History {
    std::deque<Change> done;    // oldest first; undo takes the last
    std::deque<Change> undone;  // redo takes the last
    RosterDatabase saved;       // as last loaded or saved
    // The database the count follows (the one last marked saved), and how
    // many of its bytes differ from `saved`, kept by every change, undo and
    // redo made to it here.
    const RosterDatabase* counted = nullptr;
    std::size_t differing = 0;
    // Every change kept, undone or redone counts one: whoever keeps a copy
    // of the database knows by it, without a comparison, that it moved on.
    std::uint64_t changeCount = 0;
};

// Notes the bytes of `records` before a command changes them.
Change openChange(const RosterDatabase& db, int keySlot, std::initializer_list<RecordRef> records);
// The same for a number of records known only as the command runs.
Change openChange(const RosterDatabase& db, int keySlot, std::span<const RecordRef> records);
// Keeps the change when the command changed any of its bytes, and then
// empties the redo list; true when kept.
bool recordChange(History& history, const RosterDatabase& db, Change change);
// Put the bytes back or forward; the key slot of the player the change
// concerns, 0 when there is nothing to undo or redo.
int undoChange(History& history, RosterDatabase& db);
int redoChange(History& history, RosterDatabase& db);

void markSaved(History& history, const RosterDatabase& db);
// Whether `db` differs from the database as last loaded or saved: at once
// while the count says bytes differ, by comparison otherwise.
bool differsFromSaved(const History& history, const RosterDatabase& db);

}  // namespace rink
