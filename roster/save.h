#pragma once
#include "roster/database.h"
#include "roster/file_ops.h"
#include "roster/load.h"

namespace rink {

// Writes the team blocks of ATT.DB and all KEY.DB records in place, one write
// per record. True when both files are written and on the disk.
bool writeDatabase(const RosterDatabase& db, const DataFiles& files, FileOps& ops);

}  // namespace rink
