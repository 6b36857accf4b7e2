#pragma once
// Puts the user's console back when Ctrl-Break, closing the window, logging
// off or a shutdown ends the process in the middle of the full-screen
// session: the screen buffer that was active and the input modes.
#include <windows.h>

namespace rink {

// From here on an ending console event makes the previous buffer active
// again, restores the input modes and ends the process.
void armConsoleRestore(HANDLE input, DWORD inputMode, HANDLE previousBuffer);

// The session has ended normally: the events act as before it.
void disarmConsoleRestore();

// An ending event waits from holdConsoleEvents until the matching
// releaseConsoleEvents, and acts then. Holds nest; only the thread that runs
// the program takes them.
void holdConsoleEvents();
void releaseConsoleEvents();

}  // namespace rink
