#include "roster/load.h"

#include <memory>

#include "roster/file_names.h"
#include "roster/teams.h"

namespace rink {
namespace {

enum class ReadOutcome : std::uint8_t { bytes, end, error };

// One read of a whole record into its slot; the slot keeps what the read
// delivered and how much.
template <std::size_t N>
ReadOutcome readRecord(FileOps& ops, int handle, Record<N>& slot) {
    const int n = ops.dosRead(handle, slot.bytes.data(), static_cast<int>(N));
    if (n < 0) {
        return ReadOutcome::error;
    }
    slot.byteCount = static_cast<std::uint8_t>(n);
    return n == 0 ? ReadOutcome::end : ReadOutcome::bytes;
}

// The 16-byte read that must find the end of a complete ATT.DB: the team
// goalies, the trailer's four, then one more.
constexpr int kAttEndRead = kGoalieRecordsInFile + 1;
static_assert(kSkaterRecordsInFile <= kSkaterCapacity && kAttEndRead <= kGoalieCapacity);
constexpr int kKeyEndRead = kKeyRecordsInFile + 1;
static_assert(kKeyEndRead <= kKeyCapacity);

// Walks the fixed read sequence of ATT.DB until the first read that delivers
// nothing. True when that read is the one after the trailer's last record.
bool readAtt(RosterDatabase& db, FileOps& ops, int handle) {
    int skaterReads = 0;
    int goalieReads = 0;
    auto skaterRead = [&] { return readRecord(ops, handle, db.skater(++skaterReads)); };
    auto goalieRead = [&] { return readRecord(ops, handle, db.goalie(++goalieReads)); };
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int inKind = 0; inKind < skaterCount(t); ++inKind) {
            if (skaterRead() != ReadOutcome::bytes) {
                return false;
            }
        }
        for (int inKind = 0; inKind < goalieCount(t); ++inKind) {
            if (goalieRead() != ReadOutcome::bytes) {
                return false;
            }
        }
    }
    while (skaterReads < kSkaterRecordsInFile) {
        if (skaterRead() != ReadOutcome::bytes) {
            return false;
        }
    }
    while (goalieReads < kAttEndRead) {
        const ReadOutcome r = goalieRead();
        if (r != ReadOutcome::bytes) {
            return r == ReadOutcome::end && goalieReads == kAttEndRead;
        }
    }
    return false;  // the read after the trailer delivered bytes: too long
}

// KEY.DB holds 674 records when the 675th read is the first to find nothing.
bool readKey(RosterDatabase& db, FileOps& ops, int handle) {
    for (int slot = 1; slot <= kKeyEndRead; ++slot) {
        const ReadOutcome r = readRecord(ops, handle, db.key(slot));
        if (r != ReadOutcome::bytes) {
            return r == ReadOutcome::end && slot == kKeyEndRead;
        }
    }
    return false;
}

// The file as loading read it: every slot's bytes, in file order, up to the
// slot that found the end.
template <typename Table>
void appendSlots(std::vector<std::uint8_t>& out, const Table& table, int first, int last) {
    for (int slot = first; slot <= last; ++slot) {
        const auto& record = table[static_cast<std::size_t>(slot)];
        out.insert(out.end(), record.bytes.begin(), record.bytes.begin() + record.byteCount);
    }
}

std::vector<std::uint8_t> attAsLoaded(const RosterDatabase& db) {
    std::vector<std::uint8_t> out;
    out.reserve(kAttFileBytes);
    int skater = 0;
    int goalie = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        appendSlots(out, db.skaters, skater + 1, skater + skaterCount(t));
        appendSlots(out, db.goalies, goalie + 1, goalie + goalieCount(t));
        skater += skaterCount(t);
        goalie += goalieCount(t);
    }
    appendSlots(out, db.skaters, skater + 1, kSkaterRecordsInFile);
    appendSlots(out, db.goalies, goalie + 1, kGoalieRecordsInFile);
    return out;
}

std::vector<std::uint8_t> keyAsLoaded(const RosterDatabase& db) {
    std::vector<std::uint8_t> out;
    out.reserve(kKeyFileBytes);
    appendSlots(out, db.keys, 1, kKeyRecordsInFile);
    return out;
}

// The identity of the file about to be read, and whether its name was a
// link. Taken before the read, so that a write by another program while we
// read shows as a change at the save instead of being written over.
bool noteFile(FileOps& ops, int handle, const std::string& path, FileState& state) {
    state.link = ops.isLink(path);
    return ops.identify(handle, state.identity);
}

// Opens for reading and closes again at once.
bool canOpen(FileOps& ops, const std::string& path) {
    const int handle = ops.dosOpen(path, OpenMode::readOnly);
    if (handle < 0) {
        return false;
    }
    ops.dosClose(handle);
    return true;
}

// The directory itself: "" is the current one, and a separator after the
// name is left off (but not from a root such as "/" or "C:\").
std::string directoryPathOf(const std::string& dataDir) {
    if (dataDir.empty()) {
        return ".";
    }
    std::string trimmed = dataDir.substr(0, dataDir.size() - 1);
    const bool separated = dataDir.back() == '/' || dataDir.back() == '\\';
    if (!separated || trimmed.empty() || trimmed.back() == ':') {
        return dataDir;
    }
    return trimmed;
}

}  // namespace

bool sameDirectoryAsLoaded(const DataFiles& files, FileOps& ops) {
    if (!files.directoryKnown) {
        return true;
    }
    // One that cannot be told now (gone, out of reach) takes no writes anyway.
    FileIdentity now;
    return !ops.identifyDirectory(directoryPathOf(files.dataDir), now) ||
           now.sameFile(files.directory);
}

LoadResult loadDatabase(RosterDatabase& db, DataFiles& files, const std::string& dataDir,
                        FileOps& ops) {
    files.dataDir = dataDir;
    files.directoryKnown = ops.identifyDirectory(directoryPathOf(dataDir), files.directory);
    if (!caseTwins(dataDir, "ATT.DB", ops).empty()) {
        return LoadResult::attTwice;
    }
    if (!caseTwins(dataDir, "KEY.DB", ops).empty()) {
        return LoadResult::keyTwice;
    }
    files.attPath = resolveDataFile(dataDir, "ATT.DB", ops);
    if (!canOpen(ops, files.attPath)) {
        return LoadResult::attNotFound;
    }
    int handle = ops.dosOpen(files.attPath, OpenMode::readOnly);
    if (handle < 0) {
        return LoadResult::attNotFound;
    }
    const bool attValid =
        noteFile(ops, handle, files.attPath, files.att) && readAtt(db, ops, handle);
    ops.dosClose(handle);
    if (!attValid) {
        return LoadResult::attCorrupted;
    }

    files.keyPath = resolveDataFile(dataDir, "KEY.DB", ops);
    if (!canOpen(ops, files.keyPath)) {
        return LoadResult::keyNotFound;
    }
    handle = ops.dosOpen(files.keyPath, OpenMode::readOnly);
    if (handle < 0) {
        return LoadResult::keyNotFound;
    }
    const bool keyValid =
        noteFile(ops, handle, files.keyPath, files.key) && readKey(db, ops, handle);
    ops.dosClose(handle);
    if (!keyValid) {
        return LoadResult::keyCorrupted;
    }
    files.att.loaded = attAsLoaded(db);
    files.key.loaded = keyAsLoaded(db);
    files.att.onDisk = files.att.loaded;
    files.key.onDisk = files.key.loaded;
    return LoadResult::loaded;
}

bool loadsAsDataFile(const std::string& path, FileOps& ops) {
    const int handle = ops.dosOpen(path, OpenMode::readOnly);
    if (handle < 0) {
        return false;
    }
    auto db = std::make_unique<RosterDatabase>();
    const bool att = readAtt(*db, ops, handle);
    const bool key = !att && ops.dosSeek(handle, 0) && readKey(*db, ops, handle);
    ops.dosClose(handle);
    return att || key;
}

}  // namespace rink
