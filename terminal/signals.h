#pragma once
// The signals of the full-screen session: those that end the process put the
// user's terminal back first (restore.h) and keep the unsaved changes; a stop
// gives the terminal back and a continue takes it again; a save holds the
// ending ones off until it is done.

namespace rink {

// Keeps the line settings of `ttyFd` and catches every signal whose default
// ends the process, SIGIO and the real-time ones included: SIGINT, SIGTERM
// and SIGHUP end it with exit code 128 + the signal; the others (SIGQUIT,
// SIGUSR1, SIGRTMIN, the crashes, ...) go on to their default action
// afterwards, so that a core dump or the signal's exit status is kept.
// SIGXFSZ is ignored, so that a file-size limit fails the write instead of
// ending the program. Called before the terminal library sets up, so that
// it leaves those signals alone.
void armTerminalRestore(int ttyFd);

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
