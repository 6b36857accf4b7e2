#pragma once
// The last step of a forked child: become the program, args[0] being its
// path and its argv[0].
#include <unistd.h>

#include <string>
#include <vector>

namespace rink::test {

[[noreturn]] inline void execProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace rink::test
