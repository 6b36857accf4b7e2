#pragma once
#include <string>

#include "roster/database.h"
#include "roster/file_ops.h"

namespace rink {

enum class LoadResult : std::uint8_t {
    loaded,
    attNotFound,
    attCorrupted,
    keyNotFound,
    keyCorrupted
};

// The paths of the two files, as found by loading; saving writes to these.
struct DataFiles {
    std::string attPath;
    std::string keyPath;
};

LoadResult loadDatabase(RosterDatabase& db, DataFiles& files, const std::string& dataDir,
                        FileOps& ops);

}  // namespace rink
