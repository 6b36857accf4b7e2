#include "console/terminal_description.h"

// term.h defines a macro for every capability name; it is kept to this file.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>

namespace rink {

bool terminalDescriptionHasMouse() {
    TERMINAL* const previous = cur_term;
    int error = 0;
    // With an error pointer setupterm reports a missing or unknown $TERM
    // instead of ending the process.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        set_curterm(previous);
        return false;
    }
    const char* const report = tigetstr("kmous");
    const bool hasMouse =
        report != nullptr && reinterpret_cast<std::intptr_t>(report) != -1 && *report != '\0';
    TERMINAL* const looked = set_curterm(previous);
    del_curterm(looked);
    return hasMouse;
}

}  // namespace rink
