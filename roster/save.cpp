#include "roster/save.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "roster/file_names.h"
#include "roster/generations.h"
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

enum class Check : std::uint8_t {
    same,     // as loaded or last saved
    changed,  // another program's bytes or file: written over only when the user says so
    refused,  // never written over (see ChangedFiles::writable)
    failed,
};

// A file as the save found it: through the handle it then writes.
struct Found {
    FileIdentity identity;
    Bytes content;
};

// Opens a file for the save, reads it whole through the same handle, and
// tells whether it is still as we loaded or last wrote it. A name that was
// no link at load is never followed now, and a link is followed only to
// the file it led to at load: a link put in its place or turned elsewhere
// is a change that no save writes through.
Check openChecked(FileOps& ops, const std::string& path, const FileState& state, OpenHandle& handle,
                  Found& now) {
    if (!state.link && ops.isLink(path)) {
        return Check::refused;
    }
    handle.reset(state.link ? ops.dosOpen(path, OpenMode::readWrite)
                            : ops.openNoFollow(path, OpenMode::readWrite));
    if (!handle.isOpen() || !ops.identify(handle.get(), now.identity)) {
        return Check::failed;
    }
    if (state.link && !now.identity.sameFile(state.identity)) {
        return Check::refused;
    }
    if (!readToEnd(ops, handle.get(), kLongestDataFile, now.content)) {
        return Check::failed;
    }
    if (now.content.size() > kLongestDataFile) {
        return Check::refused;
    }
    // The bytes decide, with the file's own identity: a same-sized change
    // within the file system's timestamp step leaves size and time as they
    // were, and a rewrite of the same bytes loses nothing.
    return now.identity.sameFile(state.identity) && now.content == state.onDisk ? Check::same
                                                                                : Check::changed;
}

// The part names under which an earlier version wrote its backups before
// renaming them: one that a crash left behind is nobody's.
void removeOldBackupParts(FileOps& ops, const std::string& dataDir) {
    for (const std::string_view name : {"ATT.BA~", "KEY.BA~"}) {
        const std::string path = resolveDataFile(dataDir, name, ops);
        if (ops.exists(path)) {
            ops.removeFile(path);
        }
    }
}

// A file as a save leaves it: its new bytes from byte 0, the rest as it was.
Bytes afterSave(const FileImage& image, const Bytes& before) {
    Bytes after = image.bytes;
    if (before.size() > after.size()) {
        after.insert(after.end(), before.begin() + static_cast<std::ptrdiff_t>(after.size()),
                     before.end());
    }
    return after;
}

enum class JournalWrite : std::uint8_t { written, refused, failed };

// The journal, on the disk before the first in-place write: written whole
// under its part name, flushed, and renamed into place, so that the name
// RINKWRT.JNL only ever holds a whole journal. Refused when the directory
// takes no new name there (no permission, a read-only file system, a
// directory of the journal's name); failed on any other fault (a full disk,
// a file-size limit, an I/O error), which must stop the save.
JournalWrite writeJournal(FileOps& ops, const std::string& path, const std::string& part,
                          const std::string& dataDir, const Bytes& journal) {
    // An older journal of that name was reported at start-up and matches no
    // file here any more; this save's own takes its place. A part or a mark
    // left behind is ours too.
    if (!ops.removeFile(path) || !ops.removeFile(part) ||
        !ops.removeFile(resolveDataFile(dataDir, kTornMarkName, ops))) {
        return JournalWrite::refused;
    }
    OpenHandle handle(ops, ops.createNew(part));
    if (!handle.isOpen()) {
        return ops.createRefused() ? JournalWrite::refused : JournalWrite::failed;
    }
    const bool written =
        ops.dosWrite(handle.get(), journal.data(), static_cast<int>(journal.size())) &&
        ops.dosFlush(handle.get());
    if (!handle.close() || !written || !ops.renameFile(part, path) ||
        !ops.flushDirectory(dataDir)) {
        ops.removeFile(part);
        ops.removeFile(path);
        return JournalWrite::failed;
    }
    return JournalWrite::written;
}

// Writes one file in place from byte 0 through the handle it was read by,
// then notes the identity and bytes the write left, so that the next save
// knows the file as ours, even after a write that failed part-way (then
// read back, since no one can say how far it got). True when the data is
// on the disk and the file closed cleanly.
bool rewrite(FileOps& ops, OpenHandle& handle, const FileImage& image, const Bytes& before,
             FileState& state) {
    const bool written = ops.dosSeek(handle.get(), 0) && writeRecords(ops, handle.get(), image) &&
                         ops.dosFlush(handle.get());
    FileIdentity after;
    bool noted = ops.identify(handle.get(), after);
    Bytes now;
    if (written) {
        now = afterSave(image, before);
    } else {
        noted = noted && ops.dosSeek(handle.get(), 0) &&
                readToEnd(ops, handle.get(), kLongestDataFile, now);
    }
    if (noted) {
        state.identity = after;
        state.onDisk = std::move(now);
    }
    return handle.close() && written && noted;
}

// Puts a file's old bytes back after a failed write: through a new handle
// to the very file the save wrote (the same identity), over bytes that are
// all the save's old or new ones, and read back after. The file keeps its
// length: a KEY.DB that the save made longer stays so (none is shortened).
bool putBack(FileOps& ops, const std::string& path, const JournalFile& part,
             const FileIdentity& wrote, FileState& state) {
    OpenHandle handle(ops, state.link ? ops.dosOpen(path, OpenMode::readWrite)
                                      : ops.openNoFollow(path, OpenMode::readWrite));
    FileIdentity now;
    Bytes content;
    if (!handle.isOpen() || !ops.identify(handle.get(), now) || !now.sameFile(wrote) ||
        !readToEnd(ops, handle.get(), kLongestDataFile, content) ||
        fitOf(content, part) == FileFit::foreign) {
        return false;
    }
    Bytes expected = part.oldBytes;
    expected.insert(expected.end(), content.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                    content.end());
    Bytes back;
    const bool written =
        ops.dosSeek(handle.get(), 0) &&
        ops.dosWrite(handle.get(), part.oldBytes.data(), static_cast<int>(part.oldBytes.size())) &&
        ops.dosFlush(handle.get()) && ops.dosSeek(handle.get(), 0) &&
        readToEnd(ops, handle.get(), kLongestDataFile, back) && ops.identify(handle.get(), now);
    if (written) {
        state.identity = now;
        state.onDisk = back;
    }
    return handle.close() && written && back == expected;
}

// Whether both files, read now, are as before the save or both as after it.
bool wholeNow(FileOps& ops, const DataFiles& files, const Journal& parts) {
    Bytes content[2];
    const std::string* paths[2] = {&files.attPath, &files.keyPath};
    for (int i = 0; i < 2; ++i) {
        const OpenHandle handle(ops, ops.dosOpen(*paths[i], OpenMode::readOnly));
        if (!handle.isOpen() || !readToEnd(ops, handle.get(), kLongestDataFile, content[i])) {
            return false;
        }
    }
    const auto saved = [](const Bytes& file, const JournalFile& part) {
        return fitOf(file, part) == FileFit::after;
    };
    return (content[0] == parts.att.oldBytes && content[1] == parts.key.oldBytes) ||
           (saved(content[0], parts.att) && saved(content[1], parts.key));
}

// The mark that tells the next start not to finish the save on its own.
void writeTornMark(FileOps& ops, const std::string& dataDir) {
    constexpr std::string_view kText =
        "A save of ATT.DB and KEY.DB failed and its old bytes could not be put back.\r\n"
        "RINKWRT.JNL holds both pairs: the editor asks which to keep.\r\n";
    OpenHandle handle(ops, ops.createNew(resolveDataFile(dataDir, kTornMarkName, ops)));
    if (handle.isOpen()) {
        ops.dosWrite(handle.get(), reinterpret_cast<const std::uint8_t*>(kText.data()),
                     static_cast<int>(kText.size()));
        ops.dosFlush(handle.get());
        handle.close();
        ops.flushDirectory(dataDir);
    }
}

// Both files are open and checked before either is written: an exchange
// moves ratings in ATT.DB and the identity in KEY.DB, so a new ATT.DB
// beside an old KEY.DB would give players the wrong ratings. `differs`
// tells whether either is other than loaded or last saved; the result is
// the save's when it stops here.
std::optional<SaveResult> openBothChecked(DataFiles& files, SaveSession& session,
                                          const std::optional<DiskState>& accepted, FileOps& ops,
                                          OpenHandle& att, OpenHandle& key, Found& attNow,
                                          Found& keyNow, bool& differs) {
    const Check attCheck = openChecked(ops, files.attPath, files.att, att, attNow);
    if (attCheck == Check::failed) {
        return SaveResult::writeFailed;
    }
    const Check keyCheck = openChecked(ops, files.keyPath, files.key, key, keyNow);
    if (keyCheck == Check::failed) {
        return SaveResult::writeFailed;
    }
    differs = attCheck != Check::same || keyCheck != Check::same;
    if (differs) {
        session.changed = {attCheck != Check::same, keyCheck != Check::same,
                           attCheck != Check::refused && keyCheck != Check::refused};
        DiskState now{attNow.identity, keyNow.identity, std::move(attNow.content),
                      std::move(keyNow.content)};
        if (!session.changed.writable) {
            return SaveResult::changedOnDisk;
        }
        if (accepted != now) {
            session.warnedAbout = std::move(now);
            return SaveResult::changedOnDisk;
        }
        attNow.content = std::move(now.attBytes);
        keyNow.content = std::move(now.keyBytes);
    }
    return std::nullopt;
}

// The files as they were, kept as a generation before the first save of
// the run that changes a byte of them: what the disk holds now, which is
// what was loaded unless the user wrote over another program's change.
// False when they could not be kept.
bool keepFirstGeneration(const DataFiles& files, SaveSession& session, const FileImage& attBytes,
                         const FileImage& keyBytes, const Found& attNow, const Found& keyNow,
                         FileOps& ops) {
    const bool changesBytes = afterSave(attBytes, attNow.content) != attNow.content ||
                              afterSave(keyBytes, keyNow.content) != keyNow.content;
    if (session.makeBackups && !session.generationKept && changesBytes) {
        if (!keepGeneration(files.dataDir, attNow.content, keyNow.content, session.madeBy,
                            static_cast<std::int64_t>(std::time(nullptr)), session.keep, ops)) {
            session.goWithoutBackups = true;
            return false;
        }
        session.generationKept = true;
    }
    return true;
}

// The journal of the save, before either file is written. `journaled`
// tells whether there is one; the result is the save's when it stops here.
std::optional<SaveResult> journalTheSave(const DataFiles& files, SaveSession& session,
                                         const std::string& journal, const Journal& parts,
                                         FileOps& ops, bool& journaled) {
    switch (writeJournal(ops, journal, resolveDataFile(files.dataDir, kJournalPartName, ops),
                         files.dataDir, encodeJournal(parts))) {
        case JournalWrite::written:
            journaled = true;
            break;
        case JournalWrite::refused:
            // Without a journal a save cut short can leave the pair out of
            // step: the user is told once, and the next save goes on.
            if (!std::exchange(session.journalRefusalTold, true)) {
                return SaveResult::journalRefused;
            }
            break;
        case JournalWrite::failed:
            return SaveResult::journalFailed;
    }
    return std::nullopt;
}

// A rewrite that failed (ATT.DB's unless `attDone`): the old bytes go back
// at once, while the journal still covers both, after the mark.
SaveResult putBackAfterFailure(DataFiles& files, SaveSession& session, const Journal& parts,
                               const Found& attNow, const Found& keyNow, bool attDone,
                               bool journaled, const std::string& journal, FileOps& ops) {
    if (journaled) {
        writeTornMark(ops, files.dataDir);
    }
    const bool attBack = putBack(ops, files.attPath, parts.att, attNow.identity, files.att);
    const bool keyBack =
        !attDone || putBack(ops, files.keyPath, parts.key, keyNow.identity, files.key);
    // Old bytes that would not go back may still leave a whole pair:
    // a write that failed after the last changed record. Files that were
    // half saved before this save stay so, whatever went back: its
    // journal and mark then stay for the next start to ask.
    session.pairTorn = session.pairTorn || ((!attBack || !keyBack) && !wholeNow(ops, files, parts));
    if (!session.pairTorn && journaled && ops.removeFile(journal)) {
        ops.removeFile(resolveDataFile(files.dataDir, kTornMarkName, ops));
        ops.flushDirectory(files.dataDir);
    }
    return SaveResult::writeFailed;
}

}  // namespace

std::vector<std::uint8_t> attWritten(const RosterDatabase& db) {
    return attImage(db).bytes;
}

std::vector<std::uint8_t> keyWritten(const RosterDatabase& db) {
    return keyImage(db).bytes;
}

void putWritten(RosterDatabase& db, const std::vector<std::uint8_t>& att,
                const std::vector<std::uint8_t>& key) {
    std::size_t at = 0;
    int skater = 0;
    int goalie = 0;
    const auto take = [&](auto& slot) {
        std::copy_n(att.begin() + static_cast<std::ptrdiff_t>(at), slot.bytes.size(),
                    slot.bytes.begin());
        at += slot.bytes.size();
    };
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= skaterCount(t); ++p) {
            take(db.skater(++skater));
        }
        for (int p = 1; p <= goalieCount(t); ++p) {
            take(db.goalie(++goalie));
        }
    }
    for (int k = 1; k <= kKeyRecordsInFile; ++k) {
        KeyRecord& slot = db.key(k);
        std::copy_n(key.begin() + static_cast<std::ptrdiff_t>((k - 1) * KeyRecord::size),
                    KeyRecord::size, slot.bytes.begin());
        slot.byteCount = KeyRecord::size;
    }
}

SaveResult writeDatabase(const RosterDatabase& db, DataFiles& files, SaveSession& session,
                         FileOps& ops) {
    // The answer to a warning is for the save right after it.
    std::optional<DiskState> accepted = std::exchange(session.warnedAbout, std::nullopt);
    // An answer to "Backup error!" holds even when this save stops at a
    // changed file, so that the user is never asked the same twice.
    if (std::exchange(session.goWithoutBackups, false)) {
        session.makeBackups = false;
    }

    // Another directory under the loaded one's name holds other files: the
    // saves, the generations and the journal never go into it.
    if (!sameDirectoryAsLoaded(files, ops)) {
        return SaveResult::directoryMoved;
    }

    OpenHandle att(ops);
    OpenHandle key(ops);
    Found attNow;
    Found keyNow;
    bool differs = false;
    if (const std::optional<SaveResult> stop =
            openBothChecked(files, session, accepted, ops, att, key, attNow, keyNow, differs)) {
        return *stop;
    }
    // What this save has not yet done holds for the next one.
    auto stopped = [&](SaveResult result) {
        if (differs) {
            session.warnedAbout = std::move(accepted);
        }
        return result;
    };

    const FileImage attBytes = attImage(db);
    const FileImage keyBytes = keyImage(db);
    if (!keepFirstGeneration(files, session, attBytes, keyBytes, attNow, keyNow, ops)) {
        return stopped(SaveResult::backupFailed);
    }
    if (!std::exchange(session.oldPartsCleared, true)) {
        removeOldBackupParts(ops, files.dataDir);
    }

    // Asked again before the next name is made beside the files.
    if (!sameDirectoryAsLoaded(files, ops)) {
        return stopped(SaveResult::directoryMoved);
    }
    const std::string journal = journalPath(files.dataDir, ops);
    const Journal parts{journalPart(attNow.identity, attNow.content, attBytes.bytes),
                        journalPart(keyNow.identity, keyNow.content, keyBytes.bytes)};
    bool journaled = false;
    if (const std::optional<SaveResult> stop =
            journalTheSave(files, session, journal, parts, ops, journaled)) {
        return stopped(*stop);
    }

    // A failure from here on may leave the pair half written, and a torn
    // pair is corrupted data: the old bytes go back at once, while the
    // journal still covers both. The mark goes first, so that a journal
    // left beside the files is never finished on its own once the user has
    // been told the save failed.
    const bool attDone = rewrite(ops, att, attBytes, attNow.content, files.att);
    const bool keyDone = attDone && rewrite(ops, key, keyBytes, keyNow.content, files.key);
    if (!attDone || !keyDone) {
        key.close();
        return putBackAfterFailure(files, session, parts, attNow, keyNow, attDone, journaled,
                                   journal, ops);
    }
    session.pairTorn = false;
    if (journaled && (!ops.removeFile(journal) || !ops.flushDirectory(files.dataDir))) {
        return SaveResult::writeFailed;
    }
    return SaveResult::saved;
}

}  // namespace rink
