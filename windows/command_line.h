#pragma once
// The program's arguments as the system holds them, in UTF-16, turned into
// the UTF-8 that every path inside the program is kept in: the narrow
// arguments would have lost what the ANSI code page cannot hold.
#include <string>
#include <vector>

namespace rink {

// The arguments, the program's own name first.
std::vector<std::string> utf8CommandLine();

// Pointers into `args` for an argv-style interface, with a null pointer at the end.
std::vector<const char*> argvOf(const std::vector<std::string>& args);

}  // namespace rink
