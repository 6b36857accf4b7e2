#pragma once
#include <cstdint>

#include "roster/database.h"
#include "roster/file_ops.h"
#include "roster/load.h"

namespace rink {

enum class SaveResult : std::uint8_t {
    saved,          // both files written and on the disk
    writeFailed,    // an open, a write, a flush or a close failed
    changedOnDisk,  // a file is not the one loaded (or last saved): nothing written
    backupFailed,   // the backups could not be made: nothing written
};

// What the saves of one run keep between them.
struct SaveSession {
    bool makeBackups = true;   // off with --no-backup
    bool backupsMade = false;  // by the first successful save of the run
    // Set by a save that found a file changed on disk or could not make the
    // backups: the next save is the user's answer, and writes anyway (over
    // the changed file, or without backups for the rest of the run).
    bool writeOverChanges = false;
    bool goWithoutBackups = false;
};

// The names of the backups beside the files.
inline constexpr std::string_view kAttBackupName = "ATT.BAK";
inline constexpr std::string_view kKeyBackupName = "KEY.BAK";

// Writes the team blocks of ATT.DB and all KEY.DB records in place, one
// write per record, after checking that both files are still the ones
// loaded. The first save of a session first copies the files as loaded to
// ATT.BAK and KEY.BAK; a journal beside the files (when the directory takes
// one) lets the next start-up finish a save that was cut short. On success
// `files` holds the identities the save left.
SaveResult writeDatabase(const RosterDatabase& db, DataFiles& files, SaveSession& session,
                         FileOps& ops);

}  // namespace rink
