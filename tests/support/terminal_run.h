#pragma once
// Runs a built program on a pseudo-terminal of its own, 80 x 25, as from a
// shell, and ends it if it outlives a time limit.
#include <chrono>
#include <string>
#include <vector>

namespace rink::test {

struct TerminalRun {
    int code = -1;          // the exit code; -1 when the program did not exit by itself
    int signal = 0;         // the signal that ended it, 0 for none
    bool timedOut = false;  // killed at the time limit
    std::string output;     // all it wrote to the terminal, without carriage returns
};

// args[0] is the program's path and its argv[0]. `input` is typed once the
// output holds `when` (nothing is typed when `input` is empty).
TerminalRun runOnTerminal(const std::vector<std::string>& args, const std::string& when = "",
                          const std::string& input = "",
                          std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace rink::test
