#include "terminal/restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace rink {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 8> kCaughtSignals = {SIGINT, SIGTERM, SIGHUP, SIGSEGV,
                                               SIGBUS, SIGFPE,  SIGILL, SIGABRT};

// A signal handler can reach nothing but static storage, and may only use
// async-signal-safe calls, so everything it needs is prepared here beforehand.
struct RestoreData {
    std::array<char, 512> bytes{};
    volatile std::sig_atomic_t size = 0;
    termios modes{};
    volatile std::sig_atomic_t haveModes = 0;
    int ttyFd = -1;
    std::array<struct sigaction, kCaughtSignals.size()> previous{};
    bool armed = false;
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
    if (std::find(kEndingSignals.begin(), kEndingSignals.end(), sig) != kEndingSignals.end()) {
        ::_exit(128 + sig);
    }
    // A crash keeps its default action (the core dump, the exit status): the
    // handler is reset to it and the signal, blocked while we run, fires again
    // as soon as we return.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = savedErrno;
}

}  // namespace

void armTerminalRestore(int ttyFd) {
    if (gRestore.armed) {
        return;
    }
    gRestore.size = 0;
    gRestore.ttyFd = ttyFd;
    gRestore.haveModes = ::tcgetattr(ttyFd, &gRestore.modes) == 0 ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int sig : kCaughtSignals) {
        sigaddset(&action.sa_mask, sig);
    }
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
        ::sigaction(kCaughtSignals[i], &action, &gRestore.previous[i]);
    }
    gRestore.armed = true;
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
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
        ::sigaction(kCaughtSignals[i], &gRestore.previous[i], nullptr);
    }
    gRestore.size = 0;
    gRestore.haveModes = 0;
    gRestore.armed = false;
}

}  // namespace rink
