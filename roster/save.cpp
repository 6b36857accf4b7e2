#include "roster/save.h"

#include <algorithm>

#include "roster/teams.h"

namespace rink {
namespace {

template <std::size_t N>
bool writeRecord(FileOps& ops, int handle, const Record<N>& slot) {
    return ops.dosWrite(handle, slot.bytes.data(), static_cast<int>(N));
}

// A record that the file held only in part goes back whole, with zeros where
// the file had no bytes: a short KEY.DB grows to its full length.
bool writeKeyRecord(FileOps& ops, int handle, const KeyRecord& slot) {
    if (slot.byteCount == 0 || slot.byteCount >= KeyRecord::size) {
        return writeRecord(ops, handle, slot);
    }
    KeyRecord full;
    std::copy_n(slot.bytes.begin(), slot.byteCount, full.bytes.begin());
    return writeRecord(ops, handle, full);
}

// The team blocks in file order, each team's skaters then its goalies; the
// trailer is the game's and stays as it is.
bool writeTeamBlocks(const RosterDatabase& db, FileOps& ops, int handle) {
    int skater = 0;
    int goalie = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= skaterCount(t); ++p) {
            if (!writeRecord(ops, handle, db.skater(++skater))) {
                return false;
            }
        }
        for (int p = 1; p <= goalieCount(t); ++p) {
            if (!writeRecord(ops, handle, db.goalie(++goalie))) {
                return false;
            }
        }
    }
    return true;
}

bool writeKeyRecords(const RosterDatabase& db, FileOps& ops, int handle) {
    for (int k = 1; k <= kKeyRecordsInFile; ++k) {
        if (!writeKeyRecord(ops, handle, db.key(k))) {
            return false;
        }
    }
    return true;
}

// Opens one file for writing, writes it, and reports success only when the
// data is on the disk and the file closed cleanly.
template <typename Writer>
bool rewriteFile(const std::string& path, FileOps& ops, Writer write) {
    const int handle = ops.dosOpen(path, OpenMode::writeOnly);
    if (handle < 0) {
        return false;
    }
    const bool written = write(handle) && ops.dosFlush(handle);
    const bool closed = ops.dosClose(handle);
    return written && closed;
}

}  // namespace

bool writeDatabase(const RosterDatabase& db, const DataFiles& files, FileOps& ops) {
    // An exchange moves ratings in ATT.DB and the identity in KEY.DB; a new
    // ATT.DB beside an old KEY.DB would give players the wrong ratings. So
    // nothing is written unless KEY.DB will open too.
    const int probe = ops.dosOpen(files.keyPath, OpenMode::writeOnly);
    if (probe < 0) {
        return false;
    }
    if (!ops.dosClose(probe)) {
        return false;
    }
    if (!rewriteFile(files.attPath, ops,
                     [&](int handle) { return writeTeamBlocks(db, ops, handle); })) {
        return false;
    }
    return rewriteFile(files.keyPath, ops,
                       [&](int handle) { return writeKeyRecords(db, ops, handle); });
}

}  // namespace rink
