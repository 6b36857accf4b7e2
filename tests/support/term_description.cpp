#include "support/term_description.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace rink::test {

Description::Description(const char* name) {
    int error = 0;
    previous_ = cur_term;
    loaded_ = setupterm(name, STDERR_FILENO, &error) == OK;
}

Description::~Description() {
    if (loaded_) {
        del_curterm(set_curterm(static_cast<TERMINAL*>(previous_)));
    }
}

}  // namespace rink::test
