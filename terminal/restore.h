#pragma once
// Puts the user's terminal back when the process ends or stops in the middle
// of the full-screen session: main screen, cursor, mouse and keyboard modes,
// and the terminal's line settings. The signals that call for it are
// signals.h's.
#include <string>
#include <string_view>

#include "terminal/caps.h"

namespace rink {

// What gives the terminal back after a session on it: a cancel of any
// sequence a signal cut short, the full scroll region, mouse reports and
// bracketed paste off, the normal character set, keys and pen, a visible
// cursor and the main screen.
std::string restoreBytesFor(const TermCaps& caps, std::string_view regionReset, bool xtermMouse);

// The bytes that switch the full-screen modes off again, once they are known.
// Longer strings than the restore's fixed buffer are cut.
void setTerminalRestoreBytes(std::string_view bytes);

// Keeps the line settings of `ttyFd` as they are now, before the session
// changes them; until the session's bytes are known, the restore sends the
// cancel alone.
void keepTerminalModes(int ttyFd);

// The session has ended normally: nothing is left to restore.
void forgetTerminalRestore();

// The restore itself, with async-signal-safe calls only: it drops the output
// the terminal has not taken yet, then writes what the
// terminal takes within a fraction of a second, so that a terminal that
// reads nothing cannot keep the program alive, and puts the kept line
// settings back at once.
void restoreTerminalNow();

// Around a stop, async-signal-safe: the line settings the program runs with
// are taken before the restore and put back after the continue.
bool keepProgramModes();
void putBackProgramModes();

}  // namespace rink
