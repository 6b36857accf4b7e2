#pragma once
// The commands of rinkwrt-csv that lead back to files that were: the kept
// generations listed, one put back, a save cut short finished or undone; a
// file each. `args` are the arguments after the command's name.
#include <ostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink::tool {

int runBackups(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops);
int runRestore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops);
int runRecover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops);

}  // namespace rink::tool
