#include "terminal/description.h"

// term.h defines a macro for every capability name; it is kept to this file.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>

namespace rink {

// tigetstr answers -1, cast to a pointer, for a name that is not a string capability.
const char* stringCapability(const char* name) {
    const char* s = tigetstr(name);
    return reinterpret_cast<std::intptr_t>(s) == -1 ? nullptr : s;
}

std::string withoutPadding(std::string_view capability) {
    std::string out;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
            const std::size_t close = capability.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out.push_back(capability[i]);
    }
    return out;
}

bool describesMouse() {
    const char* const report = stringCapability("kmous");
    return report != nullptr && *report != '\0';
}

bool terminalDescriptionHasMouse() {
    TERMINAL* const previous = cur_term;
    int error = 0;
    // With an error pointer setupterm reports a missing or unknown $TERM
    // instead of ending the process.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        set_curterm(previous);
        return false;
    }
    const bool hasMouse = describesMouse();
    TERMINAL* const looked = set_curterm(previous);
    del_curterm(looked);
    return hasMouse;
}

}  // namespace rink
