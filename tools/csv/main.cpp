// rinkwrt-csv export DIR [-o FILE] | import DIR FILE [--dry-run]
#include <iostream>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "tools/csv/csv_tool.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "windows/command_line.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // The CSV goes to standard output byte for byte, as into a file with -o,
    // and the messages end their lines as on other systems.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args = rink::utf8CommandLine();
    if (!args.empty()) {
        args.erase(args.begin());
    }
    (void)argc;
    (void)argv;
#else
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    return rink::runCsvTool(args, std::cout, std::cerr, rink::systemFileOps());
}
