#pragma once
// The command-line arguments of a companion tool, its own name left out, and
// its standard streams set up alike on every system.
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "windows/command_line.h"
#endif

namespace rink {

inline std::vector<std::string> toolArguments([[maybe_unused]] int argc,
                                              [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // Output goes out byte for byte, with lines ended as on other systems,
    // and paths are kept as UTF-8, whatever the ANSI code page holds.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args = utf8CommandLine();
    if (!args.empty()) {
        args.erase(args.begin());
    }
    return args;
#else
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
#endif
}

}  // namespace rink
