#pragma once
// rinkwrt-csv: the rosters of ATT.DB and KEY.DB as CSV, out and back in, and
// the way back to a kept generation.
#include <ostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "tools/csv/command_common.h"

namespace rink {

// `args` are the command-line arguments after the program name. The database
// files are read and written through `ops`.
int runCsvTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops);

}  // namespace rink
