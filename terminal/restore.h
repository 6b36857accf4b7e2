#pragma once
// Puts the user's terminal back when a signal ends the process in the middle
// of the full-screen session: main screen, cursor, mouse and keyboard modes,
// and the terminal's line settings.
#include <string>
#include <string_view>

#include "terminal/caps.h"

namespace rink {

// Saves the line settings of `ttyFd` and catches every signal whose default
// ends the process, SIGIO and the real-time ones included: SIGINT, SIGTERM
// and SIGHUP end it with exit code 128 + the signal; the others (SIGQUIT,
// SIGUSR1, SIGRTMIN, the crashes, ...) go on to their default action
// afterwards, so that a core dump or the signal's exit status is kept. The
// restore writes what the terminal takes within a fraction of a second, so
// that a terminal that reads nothing cannot keep the program alive. SIGXFSZ
// is ignored, so that a file-size limit fails the write instead of ending
// the program. Called before the terminal library sets up, so that it leaves
// those signals alone.
void armTerminalRestore(int ttyFd);

// What gives the terminal back after a session on it: a cancel of any
// sequence a signal cut short, the full scroll region, mouse reports and
// bracketed paste off, the normal character set, keys and pen, a visible
// cursor and the main screen.
std::string restoreBytesFor(const TermCaps& caps, std::string_view regionReset, bool xtermMouse);

// The bytes that switch the full-screen modes off again, once they are known.
// Longer strings than the handler's fixed buffer are cut.
void setTerminalRestoreBytes(std::string_view bytes);

// SIGTSTP gives the terminal back as the restore does and stops the
// process; SIGCONT (after a stop of any kind) marks that the full-screen
// modes and the whole screen must be sent again. True once after each
// continue, for the main program to do that.
bool takeContinued();

// Puts the previous signal actions back once the session has ended normally.
void disarmTerminalRestore();

// Signals sent to end the process wait from holdEndingSignals until the
// matching releaseEndingSignals and act then. Holds nest; the crash signals,
// which the process raises itself, are never held.
void holdEndingSignals();
void releaseEndingSignals();

}  // namespace rink
