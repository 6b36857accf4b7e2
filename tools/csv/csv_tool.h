#pragma once
// rinkwrt-csv: the rosters of ATT.DB and KEY.DB as CSV, out and back in.
#include <ostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

inline constexpr int kCsvExitOk = 0;
inline constexpr int kCsvExitFailed = 1;  // bad input, or the files could not be written
inline constexpr int kCsvExitBadUsage = 2;

// `args` are the command-line arguments after the program name. The database
// files are read and written through `ops`.
int runCsvTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops);

}  // namespace rink
