#pragma once
// Puts the user's terminal back when a signal ends the process in the middle
// of the full-screen session: main screen, cursor, mouse and keyboard modes,
// and the terminal's line settings.
#include <string_view>

namespace rink {

// Saves the line settings of `ttyFd` and catches the ending signals: SIGINT,
// SIGTERM and SIGHUP end the process with exit code 128 + the signal; SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT go on to their default action afterwards.
// Called before the terminal library sets up, so that it leaves those signals alone.
void armTerminalRestore(int ttyFd);

// The bytes that switch the full-screen modes off again, once they are known.
// Longer strings than the handler's fixed buffer are cut.
void setTerminalRestoreBytes(std::string_view bytes);

// Puts the previous signal actions back once the session has ended normally.
void disarmTerminalRestore();

}  // namespace rink
