#include "roster/save.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "roster/file_names.h"
#include "roster/journal.h"
#include "roster/open_handle.h"
#include "roster/teams.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What a save writes into one file from byte 0 on, and the size of each of
// its records: one write per record.
struct FileImage {
    Bytes bytes;
    std::vector<int> recordSizes;

    template <std::size_t N>
    void add(const Record<N>& slot) {
        bytes.insert(bytes.end(), slot.bytes.begin(), slot.bytes.end());
        recordSizes.push_back(static_cast<int>(N));
    }
};

// The team blocks in file order, each team's skaters then its goalies; the
// trailer is the game's and stays as it is.
FileImage attImage(const RosterDatabase& db) {
    FileImage image;
    image.bytes.reserve(kTeamBlocksBytes);
    int skater = 0;
    int goalie = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= skaterCount(t); ++p) {
            image.add(db.skater(++skater));
        }
        for (int p = 1; p <= goalieCount(t); ++p) {
            image.add(db.goalie(++goalie));
        }
    }
    return image;
}

// A record that the file held only in part goes back whole, with zeros where
// the file had no bytes: a short KEY.DB grows to its full length.
FileImage keyImage(const RosterDatabase& db) {
    FileImage image;
    image.bytes.reserve(kKeyFileBytes);
    for (int k = 1; k <= kKeyRecordsInFile; ++k) {
        const KeyRecord& slot = db.key(k);
        if (slot.byteCount == 0 || slot.byteCount >= KeyRecord::size) {
            image.add(slot);
        } else {
            KeyRecord full;
            std::copy_n(slot.bytes.begin(), slot.byteCount, full.bytes.begin());
            image.add(full);
        }
    }
    return image;
}

bool writeRecords(FileOps& ops, int handle, const FileImage& image) {
    const std::uint8_t* next = image.bytes.data();
    for (const int size : image.recordSizes) {
        if (!ops.dosWrite(handle, next, size)) {
            return false;
        }
        next += size;
    }
    return true;
}

enum class Check : std::uint8_t { same, changed, failed };

// Opens a file for the save and tells whether it is the one we loaded or
// last wrote. A name that was no link at load is never followed now: a link
// put in its place is a change, and its target is left alone.
Check openChecked(FileOps& ops, const std::string& path, const FileState& state, OpenHandle& handle,
                  FileIdentity& now) {
    if (!state.link && ops.isLink(path)) {
        return Check::changed;
    }
    handle.reset(state.link ? ops.dosOpen(path, OpenMode::writeOnly)
                            : ops.openNoFollow(path, OpenMode::writeOnly));
    if (!handle.isOpen() || !ops.identify(handle.get(), now)) {
        return Check::failed;
    }
    return now == state.identity ? Check::same : Check::changed;
}

// The name a backup is written under before it takes its own: ATT.BA~, a
// name DOS takes, and no game file.
std::string backupPart(const std::string& dataDir, std::string_view name) {
    std::string partName(name);
    partName.back() = '~';
    return resolveDataFile(dataDir, partName);
}

// One backup, written whole under its part name, ready to be renamed over
// the older one: whatever cuts it short, the backup's name holds a whole
// copy, old or new; a torn one would mislead whoever restores it.
bool writeBackupPart(FileOps& ops, const std::string& part, const Bytes& bytes) {
    if (!ops.removeFile(part)) {
        return false;
    }
    OpenHandle backup(ops, ops.createNew(part));
    if (!backup.isOpen()) {
        return false;
    }
    const bool written = ops.dosWrite(backup.get(), bytes.data(), static_cast<int>(bytes.size())) &&
                         ops.dosFlush(backup.get());
    if (!backup.close() || !written) {
        ops.removeFile(part);
        return false;
    }
    return true;
}

// Both parts are written before either is renamed, so that a backup that
// cannot be written (a full disk) leaves the older pair as it was, never a
// new ATT.BAK beside an older KEY.BAK.
bool writeBackups(FileOps& ops, const DataFiles& files) {
    const std::string attPart = backupPart(files.dataDir, kAttBackupName);
    const std::string keyPart = backupPart(files.dataDir, kKeyBackupName);
    const bool written = writeBackupPart(ops, attPart, files.att.loaded) &&
                         writeBackupPart(ops, keyPart, files.key.loaded) &&
                         ops.renameFile(attPart, resolveDataFile(files.dataDir, kAttBackupName)) &&
                         ops.renameFile(keyPart, resolveDataFile(files.dataDir, kKeyBackupName));
    if (!written) {
        ops.removeFile(attPart);
        ops.removeFile(keyPart);
        return false;
    }
    return ops.flushDirectory(files.dataDir);
}

// The journal, on the disk before the first in-place write. False when the
// directory would not take it: the save then goes on without one.
bool writeJournal(FileOps& ops, const std::string& path, const std::string& dataDir,
                  const Bytes& journal) {
    // An older journal of that name was reported at start-up and matches no
    // file here any more; this save's own takes its place.
    if (!ops.removeFile(path)) {
        return false;
    }
    OpenHandle handle(ops, ops.createNew(path));
    if (!handle.isOpen()) {
        return false;
    }
    const bool written =
        ops.dosWrite(handle.get(), journal.data(), static_cast<int>(journal.size())) &&
        ops.dosFlush(handle.get());
    if (!handle.close() || !written || !ops.flushDirectory(dataDir)) {
        ops.removeFile(path);
        return false;
    }
    return true;
}

// Writes one file in place from its open handle, then notes the identity
// the write left, so that the next save knows the file as ours. True when
// the data is on the disk and the file closed cleanly.
bool rewrite(FileOps& ops, OpenHandle& handle, const FileImage& image, FileState& state) {
    bool written = writeRecords(ops, handle.get(), image) && ops.dosFlush(handle.get());
    FileIdentity after;
    if (ops.identify(handle.get(), after)) {
        state.identity = after;
    } else {
        written = false;
    }
    return handle.close() && written;
}

JournalFile journalPart(const FileIdentity& before, const FileImage& image) {
    return {before, std::max<std::uint64_t>(before.size, image.bytes.size()), image.bytes};
}

}  // namespace

SaveResult writeDatabase(const RosterDatabase& db, DataFiles& files, SaveSession& session,
                         FileOps& ops) {
    const bool writeOverChanges = std::exchange(session.writeOverChanges, false);
    // An answer to "Backup error!" holds even when this save stops at a
    // changed file, so that the user is never asked the same twice.
    if (std::exchange(session.goWithoutBackups, false)) {
        session.makeBackups = false;
    }

    // Both files are open and checked before either is written: an exchange
    // moves ratings in ATT.DB and the identity in KEY.DB, so a new ATT.DB
    // beside an old KEY.DB would give players the wrong ratings.
    OpenHandle att(ops);
    OpenHandle key(ops);
    FileIdentity attNow;
    FileIdentity keyNow;
    const Check attCheck = openChecked(ops, files.attPath, files.att, att, attNow);
    if (attCheck == Check::failed) {
        return SaveResult::writeFailed;
    }
    const Check keyCheck = openChecked(ops, files.keyPath, files.key, key, keyNow);
    if (keyCheck == Check::failed) {
        return SaveResult::writeFailed;
    }
    if (attCheck == Check::changed || keyCheck == Check::changed) {
        // A link in a file's place cannot be opened without following it.
        if (!writeOverChanges || !att.isOpen() || !key.isOpen()) {
            session.writeOverChanges = true;
            return SaveResult::changedOnDisk;
        }
    }

    if (session.makeBackups && !session.backupsMade) {
        if (!writeBackups(ops, files)) {
            session.goWithoutBackups = true;
            session.writeOverChanges = writeOverChanges;
            return SaveResult::backupFailed;
        }
        session.backupsMade = true;
    }

    const FileImage attBytes = attImage(db);
    const FileImage keyBytes = keyImage(db);
    const std::string journal = journalPath(files.dataDir);
    const bool journaled =
        writeJournal(ops, journal, files.dataDir,
                     encodeJournal({journalPart(attNow, attBytes), journalPart(keyNow, keyBytes)}));

    // A failure from here on may leave the pair half written; the journal,
    // left in place, then lets the next start-up finish it.
    if (!rewrite(ops, att, attBytes, files.att) || !rewrite(ops, key, keyBytes, files.key)) {
        return SaveResult::writeFailed;
    }
    if (journaled && (!ops.removeFile(journal) || !ops.flushDirectory(files.dataDir))) {
        return SaveResult::writeFailed;
    }
    return SaveResult::saved;
}

}  // namespace rink
