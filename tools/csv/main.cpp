// rinkwrt-csv export DIR [-o FILE] | import DIR FILE [--dry-run]
#include <iostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "tools/csv/csv_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return rink::runCsvTool(args, std::cout, std::cerr, rink::posixFileOps());
}
