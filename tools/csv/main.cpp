// rinkwrt-csv export DIR [-o FILE] | import DIR FILE [--dry-run]
#include <iostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "tools/csv/csv_tool.h"
#include "tools/tool_arguments.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args = rink::toolArguments(argc, argv);
    return rink::runCsvTool(args, std::cout, std::cerr, rink::systemFileOps());
}
