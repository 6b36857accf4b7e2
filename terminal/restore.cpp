#include "terminal/restore.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <string>

#include "terminal/description.h"
#include "terminal/last_words.h"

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

// How long a restore may wait for the terminal to take its bytes.
constexpr std::int64_t kRestoreWriteMs = 200;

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
    termios programModes{};
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    volatile std::sig_atomic_t continued = 0;
    int holds = 0;
    sigset_t beforeHold{};
};

RestoreData gRestore;

void knowEndingSignals() {
    if (gRestore.setsKnown) {
        return;
    }
    sigemptyset(&gRestore.caught);
    sigemptyset(&gRestore.held);
    for (int sig = 1; sig <= lastSignal() && sig < kMaxSignals; ++sig) {
        if (listed(kNotEnding, sig) || listed(kUncatchable, sig) || sig == kIgnoredByUs) {
            continue;
        }
        // Numbers the system keeps for itself (the threads library's) are refused.
        if (sigaddset(&gRestore.caught, sig) != 0) {
            continue;
        }
        if (!listed(kRaisedByFaults, sig)) {
            sigaddset(&gRestore.held, sig);
        }
    }
    gRestore.setsKnown = true;
}

std::int64_t monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within kRestoreWriteMs and gives up on the
// rest: a terminal that reads nothing (a stalled pty, a frozen window) must
// not keep a signal from ending the program. The descriptor is shared with
// the shell, so it is blocking again afterwards. Async-signal-safe.
void writeBounded(int fd, const char* data, std::size_t size) {
    const int flags = ::fcntl(fd, F_GETFL);
    const bool madeNonBlocking =
        flags != -1 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    const std::int64_t until = monotonicMs() + kRestoreWriteMs;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        const std::int64_t left = until - monotonicMs();
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) {
            break;
        }
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(left));
    }
    if (madeNonBlocking) {
        ::fcntl(fd, F_SETFL, flags);
    }
}

void writeRestoreBytes() {
    writeBounded(STDOUT_FILENO, gRestore.bytes.data(), static_cast<std::size_t>(gRestore.size));
}

extern "C" void restoreTerminalAndEnd(int sig) {
    const int savedErrno = errno;
    // The unsaved changes first: they are the user's, the terminal's modes
    // are only the terminal's.
    writeLastWordsNow();
    writeRestoreBytes();
    // Right away: waiting for the output to drain could wait for ever.
    if (gRestore.haveModes != 0) {
        ::tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.modes);
    }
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
    gRestore.continued = 1;
}

// A stop leaves the terminal as the shell had it, and a continue takes the
// program's modes back; the full-screen modes and the screen itself come
// back from the main program, which finds the mark at its next wait.
extern "C" void suspendTerminal(int sig) {
    const int savedErrno = errno;
    const bool haveProgramModes = ::tcgetattr(gRestore.ttyFd, &gRestore.programModes) == 0;
    writeRestoreBytes();
    if (gRestore.haveModes != 0) {
        ::tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.modes);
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
        ::tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.programModes);
    }
    gRestore.continued = 1;
    errno = savedErrno;
}

}  // namespace

void armTerminalRestore(int ttyFd) {
    if (gRestore.armed) {
        return;
    }
    knowEndingSignals();
    gRestore.bytes[0] = kCancel;
    gRestore.size = 1;
    gRestore.ttyFd = ttyFd;
    gRestore.haveModes = ::tcgetattr(ttyFd, &gRestore.modes) == 0 ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndEnd;
    action.sa_mask = gRestore.caught;
    for (int sig = 1; sig <= lastSignal() && sig < kMaxSignals; ++sig) {
        const auto i = static_cast<std::size_t>(sig);
        gRestore.replaced[i] = sigismember(&gRestore.caught, sig) == 1 &&
                               ::sigaction(sig, &action, &gRestore.previous[i]) == 0;
        // A signal the user's shell had ignored (nohup) stays ignored.
        if (gRestore.replaced[i] && gRestore.previous[i].sa_handler == SIG_IGN) {
            ::sigaction(sig, &gRestore.previous[i], nullptr);
            gRestore.replaced[i] = false;
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(kIgnoredByUs, &ignore, &gRestore.previousFileSize);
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
    for (std::size_t i = 0; i < gRestore.replaced.size(); ++i) {
        if (gRestore.replaced[i]) {
            ::sigaction(static_cast<int>(i), &gRestore.previous[i], nullptr);
            gRestore.replaced[i] = false;
        }
    }
    ::sigaction(kIgnoredByUs, &gRestore.previousFileSize, nullptr);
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
    knowEndingSignals();
    ::sigprocmask(SIG_BLOCK, &gRestore.held, &gRestore.beforeHold);
}

void releaseEndingSignals() {
    if (gRestore.holds == 0 || --gRestore.holds > 0) {
        return;
    }
    // A signal that came meanwhile acts here, before this returns.
    ::sigprocmask(SIG_SETMASK, &gRestore.beforeHold, nullptr);
}

}  // namespace rink
