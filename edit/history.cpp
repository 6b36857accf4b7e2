#include "edit/history.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>

namespace rink {

namespace {

constexpr std::size_t kRunHead = 5;   // table, slot low and high, offset, length
constexpr std::size_t kNoteHead = 4;  // table, slot low and high, size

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

template <std::size_t N, std::size_t M>
bool sameRecords(const std::array<Record<N>, M>& a, const std::array<Record<N>, M>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](const Record<N>& x, const Record<N>& y) {
        return x.byteCount == y.byteCount && x.bytes == y.bytes;
    });
}

// The count follows `db` only while every change to it goes through here.
bool counts(History& history, const RosterDatabase& db) {
    if (history.counted != &db) {
        history.counted = nullptr;
    }
    return history.counted != nullptr;
}

// One byte of a record goes from `from` to `to`: the count of bytes that
// differ from the saved database follows.
void countByte(History& history, RecordRef r, std::size_t at, std::uint8_t from, std::uint8_t to) {
    const std::uint8_t saved = bytesOf(history.saved, r)[at];
    history.differing += (to != saved ? 1 : 0);
    history.differing -= (from != saved ? 1 : 0);
}

// Appends the runs of bytes that differ between `before` and `after`.
void appendRuns(std::vector<std::uint8_t>& runs, RecordRef r, std::span<const std::uint8_t> before,
                std::span<const std::uint8_t> after) {
    std::size_t at = 0;
    while (at < after.size()) {
        if (before[at] == after[at]) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < after.size() && before[end] != after[end]) {
            ++end;
        }
        const auto slot = static_cast<unsigned>(r.slot);
        runs.insert(runs.end(),
                    {static_cast<std::uint8_t>(r.table), static_cast<std::uint8_t>(slot & 0xFF),
                     static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(at),
                     static_cast<std::uint8_t>(end - at)});
        runs.insert(runs.end(), before.begin() + static_cast<std::ptrdiff_t>(at),
                    before.begin() + static_cast<std::ptrdiff_t>(end));
        runs.insert(runs.end(), after.begin() + static_cast<std::ptrdiff_t>(at),
                    after.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
}

struct Run {
    RecordRef record;
    std::size_t offset;
    std::size_t length;
    std::size_t bytes;  // where its bytes before start in the runs; those after follow
};

std::vector<Run> runsOf(const std::vector<std::uint8_t>& runs) {
    std::vector<Run> out;
    std::size_t at = 0;
    while (at + kRunHead <= runs.size()) {
        const RecordRef r{static_cast<RecordTable>(runs[at]), runs[at + 1] | (runs[at + 2] << 8)};
        const std::size_t length = runs[at + 4];
        out.push_back({r, runs[at + 3], length, at + kRunHead});
        at += kRunHead + 2 * length;
    }
    return out;
}

}  // namespace

Change openChange(const RosterDatabase& db, int keySlot, std::initializer_list<RecordRef> records) {
    return openChange(db, keySlot, std::span<const RecordRef>(records.begin(), records.size()));
}

Change openChange(const RosterDatabase& db, int keySlot, std::span<const RecordRef> records) {
    Change change;
    change.keySlot = keySlot;
    for (const RecordRef& r : records) {
        const std::span<const std::uint8_t> bytes = bytesOf(db, r);
        const auto slot = static_cast<unsigned>(r.slot);
        change.runs.insert(
            change.runs.end(),
            {static_cast<std::uint8_t>(r.table), static_cast<std::uint8_t>(slot & 0xFF),
             static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(bytes.size())});
        change.runs.insert(change.runs.end(), bytes.begin(), bytes.end());
    }
    return change;
}

bool recordChange(History& history, const RosterDatabase& db, Change change) {
    std::vector<std::uint8_t> runs;
    std::vector<RecordRef> seen;
    for (std::size_t at = 0; at + kNoteHead <= change.runs.size();) {
        const RecordRef r{static_cast<RecordTable>(change.runs[at]),
                          change.runs[at + 1] | (change.runs[at + 2] << 8)};
        const std::size_t size = change.runs[at + 3];
        const std::span<const std::uint8_t> before(&change.runs[at + kNoteHead], size);
        at += kNoteHead + size;
        // A record named twice was noted twice as it was: it is kept once.
        const auto same = [&r](const RecordRef& e) {
            return e.table == r.table && e.slot == r.slot;
        };
        if (std::any_of(seen.begin(), seen.end(), same)) {
            continue;
        }
        seen.push_back(r);
        appendRuns(runs, r, before, bytesOf(db, r));
    }
    if (runs.empty()) {
        return false;
    }
    if (counts(history, db)) {
        for (const Run& run : runsOf(runs)) {
            for (std::size_t i = 0; i < run.length; ++i) {
                countByte(history, run.record, run.offset + i, runs[run.bytes + i],
                          runs[run.bytes + run.length + i]);
            }
        }
    }
    change.runs = std::move(runs);
    change.runs.shrink_to_fit();
    history.done.push_back(std::move(change));
    history.undone.clear();
    ++history.changeCount;
    return true;
}

namespace {

// Takes the last change of `from`, puts its bytes back (undo) or forward
// (redo), and keeps it on `to` for the other direction.
int moveChange(History& history, std::deque<Change>& from, std::deque<Change>& to,
               RosterDatabase& db, bool back) {
    if (from.empty()) {
        return 0;
    }
    Change change = std::move(from.back());
    from.pop_back();
    const bool counted = counts(history, db);
    std::vector<Run> runs = runsOf(change.runs);
    if (back) {
        std::reverse(runs.begin(), runs.end());
    }
    for (const Run& run : runs) {
        const std::size_t put = back ? run.bytes : run.bytes + run.length;
        const std::span<std::uint8_t> record = bytesOf(db, run.record);
        for (std::size_t i = 0; i < run.length; ++i) {
            const std::uint8_t value = change.runs[put + i];
            if (counted) {
                countByte(history, run.record, run.offset + i, record[run.offset + i], value);
            }
            record[run.offset + i] = value;
        }
    }
    const int keySlot = change.keySlot;
    to.push_back(std::move(change));
    ++history.changeCount;
    return keySlot;
}

}  // namespace

int undoChange(History& history, RosterDatabase& db) {
    return moveChange(history, history.done, history.undone, db, true);
}

int redoChange(History& history, RosterDatabase& db) {
    return moveChange(history, history.undone, history.done, db, false);
}

void markSaved(History& history, const RosterDatabase& db) {
    history.saved = db;
    history.counted = &db;
    history.differing = 0;
}

bool differsFromSaved(const History& history, const RosterDatabase& db) {
    // A count above zero is sure; at zero, the comparison makes sure that
    // nothing changed behind the history's back, so that a change is never
    // taken for none.
    if (history.counted == &db && history.differing != 0) {
        return true;
    }
    const RosterDatabase& s = history.saved;
    return !sameRecords(s.keys, db.keys) || !sameRecords(s.skaters, db.skaters) ||
           !sameRecords(s.goalies, db.goalies);
}

}  // namespace rink
