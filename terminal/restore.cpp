#include "terminal/restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>

#include "terminal/description.h"

namespace rink {

namespace {

enum class Ending : unsigned char {
    exitCode,       // exit with 128 + the signal
    defaultAction,  // the signal's own end, raised again after the restore
};

struct CaughtSignal {
    int sig;
    Ending ending;
    bool held;  // sent from outside, so it can wait for a save to finish
};

// Every signal whose default action ends the process, as far as the system
// has it. The ones a fault raises in the process itself cannot wait.
constexpr CaughtSignal kCaughtSignals[] = {
    {SIGINT, Ending::exitCode, true},         {SIGTERM, Ending::exitCode, true},
    {SIGHUP, Ending::exitCode, true},         {SIGQUIT, Ending::defaultAction, true},
    {SIGUSR1, Ending::defaultAction, true},   {SIGUSR2, Ending::defaultAction, true},
    {SIGALRM, Ending::defaultAction, true},   {SIGVTALRM, Ending::defaultAction, true},
    {SIGPROF, Ending::defaultAction, true},   {SIGXCPU, Ending::defaultAction, true},
    {SIGPIPE, Ending::defaultAction, false},  {SIGTRAP, Ending::defaultAction, false},
    {SIGSYS, Ending::defaultAction, false},
#ifdef SIGPWR
    {SIGPWR, Ending::defaultAction, true},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Ending::defaultAction, true},
#endif
#ifdef SIGEMT
    {SIGEMT, Ending::defaultAction, false},
#endif
#ifdef SIGLOST
    {SIGLOST, Ending::defaultAction, true},
#endif
    {SIGSEGV, Ending::defaultAction, false},  {SIGBUS, Ending::defaultAction, false},
    {SIGFPE, Ending::defaultAction, false},   {SIGILL, Ending::defaultAction, false},
    {SIGABRT, Ending::defaultAction, false},
};
constexpr std::size_t kCaughtCount = std::size(kCaughtSignals);

// Cancels a control sequence the terminal may be in the middle of, when the
// signal landed inside a write of the screen, so that the restore bytes are
// read as sequences of their own. Alone until the session's bytes are known.
constexpr char kCancel = '\030';

// A signal handler can reach nothing but static storage, and may only use
// async-signal-safe calls, so everything it needs is prepared here beforehand.
struct RestoreData {
    std::array<char, 512> bytes{};
    volatile std::sig_atomic_t size = 0;
    termios modes{};
    volatile std::sig_atomic_t haveModes = 0;
    int ttyFd = -1;
    std::array<struct sigaction, kCaughtCount> previous{};
    struct sigaction previousFileSize {};
    bool armed = false;
    termios programModes{};
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    volatile std::sig_atomic_t continued = 0;
    int holds = 0;
    sigset_t beforeHold{};
};

RestoreData gRestore;

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

extern "C" void restoreTerminalAndEnd(int sig) {
    const int savedErrno = errno;
    writeAll(STDOUT_FILENO, gRestore.bytes.data(), static_cast<std::size_t>(gRestore.size));
    if (gRestore.haveModes != 0) {
        ::tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.modes);
    }
    for (const CaughtSignal& caught : kCaughtSignals) {
        if (caught.sig == sig && caught.ending == Ending::exitCode) {
            ::_exit(128 + sig);
        }
    }
    // The signal keeps its default action (the core dump, the exit status):
    // the handler is reset to it and the signal, blocked while we run, fires
    // again as soon as we return.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = savedErrno;
}

extern "C" void markContinued(int /*sig*/) {
    gRestore.continued = 1;
}

// A stop leaves the terminal as the shell had it, and a continue takes the
// program's modes back; the full-screen modes and the screen itself come
// back from the main program, which finds the mark at its next wait.
extern "C" void suspendTerminal(int sig) {
    const int savedErrno = errno;
    const bool haveProgramModes = ::tcgetattr(gRestore.ttyFd, &gRestore.programModes) == 0;
    writeAll(STDOUT_FILENO, gRestore.bytes.data(), static_cast<std::size_t>(gRestore.size));
    if (gRestore.haveModes != 0) {
        ::tcsetattr(gRestore.ttyFd, TCSADRAIN, &gRestore.modes);
    }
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
        ::tcsetattr(gRestore.ttyFd, TCSADRAIN, &gRestore.programModes);
    }
    gRestore.continued = 1;
    errno = savedErrno;
}

}  // namespace

void armTerminalRestore(int ttyFd) {
    if (gRestore.armed) {
        return;
    }
    gRestore.bytes[0] = kCancel;
    gRestore.size = 1;
    gRestore.ttyFd = ttyFd;
    gRestore.haveModes = ::tcgetattr(ttyFd, &gRestore.modes) == 0 ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndEnd;
    sigemptyset(&action.sa_mask);
    for (const CaughtSignal& caught : kCaughtSignals) {
        sigaddset(&action.sa_mask, caught.sig);
    }
    for (std::size_t i = 0; i < kCaughtCount; ++i) {
        ::sigaction(kCaughtSignals[i].sig, &action, &gRestore.previous[i]);
        // A signal the user's shell had ignored (nohup) stays ignored.
        if (gRestore.previous[i].sa_handler == SIG_IGN) {
            ::sigaction(kCaughtSignals[i].sig, &gRestore.previous[i], nullptr);
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &gRestore.previousFileSize);
    struct sigaction stop = action;
    stop.sa_handler = suspendTerminal;
    ::sigaction(SIGTSTP, &stop, &gRestore.previousStop);
    if (gRestore.previousStop.sa_handler == SIG_IGN) {
        ::sigaction(SIGTSTP, &gRestore.previousStop, nullptr);
    }
    struct sigaction resume {};
    resume.sa_handler = markContinued;
    sigemptyset(&resume.sa_mask);
    ::sigaction(SIGCONT, &resume, &gRestore.previousContinue);
    gRestore.continued = 0;
    gRestore.armed = true;
}

std::string restoreBytesFor(const TermCaps& caps, std::string_view regionReset, bool xtermMouse) {
    std::string bytes(1, kCancel);
    bytes += regionReset;
    if (xtermMouse) {
        bytes += "\033[?1002l\033[?1006l\033[?1000l";
    }
    bytes += "\033[?2004l";  // bracketed paste, asked for on every terminal
    for (const std::string* s : {&caps.rmacs, &caps.rmkx, &caps.sgr0, &caps.cnorm, &caps.rmcup}) {
        bytes += withoutPadding(*s);
    }
    return bytes;
}

void setTerminalRestoreBytes(std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), gRestore.bytes.size());
    gRestore.size = 0;
    std::copy_n(bytes.begin(), n, gRestore.bytes.begin());
    gRestore.size = static_cast<std::sig_atomic_t>(n);
}

void disarmTerminalRestore() {
    if (!gRestore.armed) {
        return;
    }
    for (std::size_t i = 0; i < kCaughtCount; ++i) {
        ::sigaction(kCaughtSignals[i].sig, &gRestore.previous[i], nullptr);
    }
    ::sigaction(SIGXFSZ, &gRestore.previousFileSize, nullptr);
    ::sigaction(SIGTSTP, &gRestore.previousStop, nullptr);
    ::sigaction(SIGCONT, &gRestore.previousContinue, nullptr);
    gRestore.size = 0;
    gRestore.haveModes = 0;
    gRestore.armed = false;
}

bool takeContinued() {
    if (gRestore.continued == 0) {
        return false;
    }
    gRestore.continued = 0;
    return true;
}

void holdEndingSignals() {
    if (gRestore.holds++ > 0) {
        return;
    }
    sigset_t held;
    sigemptyset(&held);
    for (const CaughtSignal& caught : kCaughtSignals) {
        if (caught.held) {
            sigaddset(&held, caught.sig);
        }
    }
    ::sigprocmask(SIG_BLOCK, &held, &gRestore.beforeHold);
}

void releaseEndingSignals() {
    if (gRestore.holds == 0 || --gRestore.holds > 0) {
        return;
    }
    // A signal that came meanwhile acts here, before this returns.
    ::sigprocmask(SIG_SETMASK, &gRestore.beforeHold, nullptr);
}

}  // namespace rink
