#pragma once
#include <string>
#include <vector>

#include "roster/database.h"
#include "roster/file_ops.h"

namespace rink {

enum class LoadResult : std::uint8_t {
    loaded,
    attNotFound,
    attCorrupted,
    keyNotFound,
    keyCorrupted,
    attTwice,  // two names for ATT.DB that differ only in case (see caseTwins)
    keyTwice,
};

// What loading found of one file, and what saving checks against it.
struct FileState {
    // As loaded, then as our own last write left it: a save writes only
    // while the file on disk is still this one and holds these bytes.
    FileIdentity identity;
    std::vector<std::uint8_t> onDisk;
    bool link = false;  // the path was a symbolic link at load, to be followed
    // The file's bytes as loaded, for the backup of the first save.
    std::vector<std::uint8_t> loaded;
};

// The two files, as found by loading; saving writes to these.
struct DataFiles {
    std::string attPath;
    std::string keyPath;
    std::string dataDir;  // where the journal and the backups go
    FileState att;
    FileState key;
    // The directory as loaded, when the primitives can tell: what a session
    // writes beside the files (the saves, the journal, the generations, the
    // recovery file) goes into this one only, never into another put under
    // its name.
    FileIdentity directory;
    bool directoryKnown = false;
};

// False when the directory at `files.dataDir` is another than the one the
// files were loaded from: moved away and another put under its name, or
// the name made to lead elsewhere. One that cannot be identified now (gone)
// passes: nothing can be written into it.
bool sameDirectoryAsLoaded(const DataFiles& files, FileOps& ops);

LoadResult loadDatabase(RosterDatabase& db, DataFiles& files, const std::string& dataDir,
                        FileOps& ops);

// Whether the file at `path` (followed when a link) holds what loading takes
// as an ATT.DB or as a KEY.DB: some game's file, whatever its name.
bool loadsAsDataFile(const std::string& path, FileOps& ops);

}  // namespace rink
