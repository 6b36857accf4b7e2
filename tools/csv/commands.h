#pragma once
// The commands of rinkwrt-csv about CSV and the files' contents, a file each
// (export_command.cpp ...). `args` are the arguments after the command's name.
#include <ostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink::tool {

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops);
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops);
int runDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileOps& ops);
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             FileOps& ops);

}  // namespace rink::tool
