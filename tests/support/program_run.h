#pragma once
// Runs one of the built programs as a shell script would: standard input
// from /dev/null (no terminal), standard output and error captured apart.
#include <string>
#include <vector>

namespace rink::test {

struct ProgramRun {
    int exitCode = -1;  // -1: the program did not end by itself, or did not start (`err` says so)
    std::string out;
    std::string err;
};

// args[0] is the program's path and its argv[0]; it runs in `workingDir`
// when that is not empty.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& workingDir = "");

}  // namespace rink::test
