#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "roster/database.h"
#include "roster/file_ops.h"
#include "roster/generations.h"
#include "roster/load.h"

namespace rink {

enum class SaveResult : std::uint8_t {
    saved,           // both files written and on the disk
    writeFailed,     // an open, a read, a write, a flush or a close failed
    changedOnDisk,   // a file is not as loaded (or last saved): nothing written
    backupFailed,    // the generation could not be kept: nothing written
    journalRefused,  // the directory takes no journal: nothing written, the next save goes without
    journalFailed,   // the journal could not be written (a full disk): nothing written
    directoryMoved,  // the directory is no longer the one loaded: nothing written
};

// Both files as a save found them on the disk: the same files (not only
// the same names) with the same bytes are the same state.
struct DiskState {
    FileIdentity att;
    FileIdentity key;
    std::vector<std::uint8_t> attBytes;
    std::vector<std::uint8_t> keyBytes;
    bool operator==(const DiskState& other) const {
        return att.sameFile(other.att) && key.sameFile(other.key) && attBytes == other.attBytes &&
               keyBytes == other.keyBytes;
    }
};

// What the last changedOnDisk was about.
struct ChangedFiles {
    bool att = false;
    bool key = false;
    // False for a file that no save writes over: a link where there was
    // none, a link that now leads to another file, a file far too long to
    // be a database.
    bool writable = true;
};

// What the saves of one run keep between them.
struct SaveSession {
    bool makeBackups = true;  // off with --no-backup: no generations
    MadeBy madeBy = MadeBy::editor;
    int keep = kDefaultKeep;      // numbered generations kept besides the original
    bool generationKept = false;  // by the first save of the run that changed bytes
    bool oldPartsCleared = false;
    // Set by a save that could not keep the generation: the next save is
    // the user's answer, and goes without them for the rest of the run.
    bool goWithoutBackups = false;
    // The files as they stood when a save found them changed on disk: the
    // next save is the user's answer and writes over exactly these
    // contents, but over nothing that changed again since.
    std::optional<DiskState> warnedAbout{};
    ChangedFiles changed{};
    // The user has been told that this directory takes no journal: saves
    // then go on without one.
    bool journalRefusalTold = false;
    // Set by a save whose write failed and whose old bytes could not be put
    // back: the files are half written until a save or a start-up mends
    // them. Cleared only by a save that writes both.
    bool pairTorn = false;
};

// Writes the team blocks of ATT.DB and all KEY.DB records in place, one
// write per record, after checking that both files still hold what was
// loaded (or last saved). The first save of a session that changes a byte
// first keeps the files as they were as a generation; a journal beside the files lets
// the next start-up finish a save that was cut short. On success `files`
// holds the identities and bytes the save left.
// What a save writes: the team blocks of ATT.DB (12,376 bytes) and all of
// KEY.DB (35,048), from byte 0 of each; and their bytes put back into the
// records (the sizes must be those).
std::vector<std::uint8_t> attWritten(const RosterDatabase& db);
std::vector<std::uint8_t> keyWritten(const RosterDatabase& db);
void putWritten(RosterDatabase& db, const std::vector<std::uint8_t>& att,
                const std::vector<std::uint8_t>& key);

SaveResult writeDatabase(const RosterDatabase& db, DataFiles& files, SaveSession& session,
                         FileOps& ops);

}  // namespace rink
