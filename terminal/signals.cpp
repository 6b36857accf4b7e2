#include "terminal/signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

#include "terminal/last_words.h"
#include "terminal/restore.h"

namespace rink {

namespace {

// The signals whose default action does not end the process: it ignores
// them, stops or continues. They are left to the system (the stop and the
// continue get handlers of their own below).
constexpr int kNotEnding[] = {
    SIGCHLD, SIGURG, SIGWINCH, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU,
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || \
    defined(__DragonFly__)
    SIGIO,  // ignored by default there, where SIGINFO also is
#endif
#ifdef SIGINFO
    SIGINFO,
#endif
#ifdef SIGTHR
    SIGTHR,
#endif
};

// No handler can catch these two; a file-size limit is ignored instead (the
// write fails and the save says so).
constexpr int kUncatchable[] = {SIGKILL, SIGSTOP};
constexpr int kIgnoredByUs = SIGXFSZ;

// The ones a fault raises in the process itself: they cannot wait for a save.
constexpr int kRaisedByFaults[] = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE,
#ifdef SIGEMT
    SIGEMT,
#endif
};

// The three a user sends to end a program end it with 128 + the signal, as a
// shell reports them; every other one goes on to its own default action.
bool endsWithExitCode(int sig) {
    return sig == SIGINT || sig == SIGTERM || sig == SIGHUP;
}

template <std::size_t N>
bool listed(const int (&table)[N], int sig) {
    return std::find(std::begin(table), std::end(table), sig) != std::end(table);
}

// The highest signal number there is, the real-time ones included.
int lastSignal() {
#ifdef SIGRTMAX
    return SIGRTMAX;
#else
    return SIGSYS > SIGUSR2 ? SIGSYS : SIGUSR2;
#endif
}

constexpr int kMaxSignals = 128;

// A signal handler can reach nothing but static storage, so everything it
// needs is prepared here beforehand.
struct SignalData {
    // Every signal whose default action ends the process (from 1 to the last
    // real-time one, less the tables above, less those the system keeps to
    // itself), and those of them that a save holds.
    sigset_t caught{};
    sigset_t held{};
    bool setsKnown = false;
    std::array<struct sigaction, kMaxSignals> previous{};
    std::array<bool, kMaxSignals> replaced{};
    struct sigaction previousFileSize {};
    bool armed = false;
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    volatile std::sig_atomic_t continued = 0;
    int holds = 0;
    sigset_t beforeHold{};
};

SignalData gSignals;

void knowEndingSignals() {
    if (gSignals.setsKnown) {
        return;
    }
    sigemptyset(&gSignals.caught);
    sigemptyset(&gSignals.held);
    for (int sig = 1; sig <= lastSignal() && sig < kMaxSignals; ++sig) {
        if (listed(kNotEnding, sig) || listed(kUncatchable, sig) || sig == kIgnoredByUs) {
            continue;
        }
        // Numbers the system keeps for itself (the threads library's) are refused.
        if (sigaddset(&gSignals.caught, sig) != 0) {
            continue;
        }
        if (!listed(kRaisedByFaults, sig)) {
            sigaddset(&gSignals.held, sig);
        }
    }
    gSignals.setsKnown = true;
}

extern "C" void restoreTerminalAndEnd(int sig) {
    const int savedErrno = errno;
    // The unsaved changes first: they are the user's, the terminal's modes
    // are only the terminal's.
    writeLastWordsNow();
    restoreTerminalNow();
    if (endsWithExitCode(sig)) {
        ::_exit(128 + sig);
    }
    // The signal keeps its default action (the core dump, the exit status):
    // the handler is reset to it and the signal, blocked while we run, fires
    // again as soon as we return.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = savedErrno;
}

extern "C" void markContinued(int /*sig*/) {
    gSignals.continued = 1;
}

// A stop leaves the terminal as the shell had it, and a continue takes the
// program's modes back; the full-screen modes and the screen itself come
// back from the main program, which finds the mark at its next wait.
extern "C" void suspendTerminal(int sig) {
    const int savedErrno = errno;
    const bool haveProgramModes = keepProgramModes();
    restoreTerminalNow();
    struct sigaction ours {};
    ::sigaction(sig, nullptr, &ours);
    ::signal(sig, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    // Stops here; a process group without a shell to continue it is not
    // stopped (the system drops the signal) and carries straight on.
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(sig);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    ::sigaction(sig, &ours, nullptr);
    if (haveProgramModes) {
        putBackProgramModes();
    }
    gSignals.continued = 1;
    errno = savedErrno;
}

}  // namespace

void armTerminalRestore(int ttyFd) {
    if (gSignals.armed) {
        return;
    }
    knowEndingSignals();
    keepTerminalModes(ttyFd);
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndEnd;
    action.sa_mask = gSignals.caught;
    for (int sig = 1; sig <= lastSignal() && sig < kMaxSignals; ++sig) {
        const auto i = static_cast<std::size_t>(sig);
        gSignals.replaced[i] = sigismember(&gSignals.caught, sig) == 1 &&
                               ::sigaction(sig, &action, &gSignals.previous[i]) == 0;
        // A signal the user's shell had ignored (nohup) stays ignored.
        if (gSignals.replaced[i] && gSignals.previous[i].sa_handler == SIG_IGN) {
            ::sigaction(sig, &gSignals.previous[i], nullptr);
            gSignals.replaced[i] = false;
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(kIgnoredByUs, &ignore, &gSignals.previousFileSize);
    struct sigaction stop = action;
    stop.sa_handler = suspendTerminal;
    ::sigaction(SIGTSTP, &stop, &gSignals.previousStop);
    if (gSignals.previousStop.sa_handler == SIG_IGN) {
        ::sigaction(SIGTSTP, &gSignals.previousStop, nullptr);
    }
    struct sigaction resume {};
    resume.sa_handler = markContinued;
    sigemptyset(&resume.sa_mask);
    ::sigaction(SIGCONT, &resume, &gSignals.previousContinue);
    gSignals.continued = 0;
    gSignals.armed = true;
}

void disarmTerminalRestore() {
    if (!gSignals.armed) {
        return;
    }
    for (std::size_t i = 0; i < gSignals.replaced.size(); ++i) {
        if (gSignals.replaced[i]) {
            ::sigaction(static_cast<int>(i), &gSignals.previous[i], nullptr);
            gSignals.replaced[i] = false;
        }
    }
    ::sigaction(kIgnoredByUs, &gSignals.previousFileSize, nullptr);
    ::sigaction(SIGTSTP, &gSignals.previousStop, nullptr);
    ::sigaction(SIGCONT, &gSignals.previousContinue, nullptr);
    forgetTerminalRestore();
    gSignals.armed = false;
}

bool takeContinued() {
    if (gSignals.continued == 0) {
        return false;
    }
    gSignals.continued = 0;
    return true;
}

void holdEndingSignals() {
    if (gSignals.holds++ > 0) {
        return;
    }
    knowEndingSignals();
    ::sigprocmask(SIG_BLOCK, &gSignals.held, &gSignals.beforeHold);
}

void releaseEndingSignals() {
    if (gSignals.holds == 0 || --gSignals.holds > 0) {
        return;
    }
    // A signal that came meanwhile acts here, before this returns.
    ::sigprocmask(SIG_SETMASK, &gSignals.beforeHold, nullptr);
}

}  // namespace rink
