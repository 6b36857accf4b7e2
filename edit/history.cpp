#include "edit/history.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>

namespace rink {

namespace {

// The bytes of one record, writable or not as the database is.
template <typename Db>
auto bytesOf(Db& db, RecordRef r)
    -> std::span<std::conditional_t<std::is_const_v<Db>, const std::uint8_t, std::uint8_t>> {
    switch (r.table) {
        case RecordTable::key:
            return db.key(r.slot).bytes;
        case RecordTable::skater:
            return db.skater(r.slot).bytes;
        case RecordTable::goalie:
            break;
    }
    return db.goalie(r.slot).bytes;
}

template <std::size_t N>
void copyInto(std::array<std::uint8_t, N>& to, std::span<const std::uint8_t> from) {
    std::copy(from.begin(), from.end(), to.begin());
}

void putBytes(RosterDatabase& db, const RecordChange& c,
              const std::array<std::uint8_t, KeyRecord::size>& bytes) {
    const std::span<std::uint8_t> to = bytesOf(db, c.record);
    std::copy_n(bytes.begin(), to.size(), to.begin());
}

template <std::size_t N, std::size_t M>
bool sameRecords(const std::array<Record<N>, M>& a, const std::array<Record<N>, M>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](const Record<N>& x, const Record<N>& y) {
        return x.byteCount == y.byteCount && x.bytes == y.bytes;
    });
}

}  // namespace

Change openChange(const RosterDatabase& db, int keySlot, std::initializer_list<RecordRef> records) {
    Change change;
    change.keySlot = keySlot;
    for (const RecordRef& r : records) {
        RecordChange c{r, {}, {}};
        copyInto(c.before, bytesOf(db, r));
        change.records.push_back(c);
    }
    return change;
}

bool recordChange(History& history, const RosterDatabase& db, Change change) {
    bool changed = false;
    for (RecordChange& c : change.records) {
        copyInto(c.after, bytesOf(db, c.record));
        changed = changed || c.after != c.before;
    }
    if (!changed) {
        return false;
    }
    history.done.push_back(std::move(change));
    history.undone.clear();
    return true;
}

namespace {

// Takes the last change of `from`, puts its bytes back (undo) or forward
// (redo), and keeps it on `to` for the other direction.
int moveChange(std::vector<Change>& from, std::vector<Change>& to, RosterDatabase& db, bool back) {
    if (from.empty()) {
        return 0;
    }
    Change change = std::move(from.back());
    from.pop_back();
    if (back) {
        // In reverse order, so that a record named twice ends as it first was.
        for (auto c = change.records.rbegin(); c != change.records.rend(); ++c) {
            putBytes(db, *c, c->before);
        }
    } else {
        for (const RecordChange& c : change.records) {
            putBytes(db, c, c.after);
        }
    }
    const int keySlot = change.keySlot;
    to.push_back(std::move(change));
    return keySlot;
}

}  // namespace

int undoChange(History& history, RosterDatabase& db) {
    return moveChange(history.done, history.undone, db, true);
}

int redoChange(History& history, RosterDatabase& db) {
    return moveChange(history.undone, history.done, db, false);
}

void markSaved(History& history, const RosterDatabase& db) {
    history.saved = db;
}

bool differsFromSaved(const History& history, const RosterDatabase& db) {
    const RosterDatabase& s = history.saved;
    return !sameRecords(s.keys, db.keys) || !sameRecords(s.skaters, db.skaters) ||
           !sameRecords(s.goalies, db.goalies);
}

}  // namespace rink
