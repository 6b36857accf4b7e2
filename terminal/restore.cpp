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
#include <string>

#include "terminal/description.h"

namespace rink {

namespace {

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
    termios programModes{};
};

RestoreData gRestore;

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

}  // namespace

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

void keepTerminalModes(int ttyFd) {
    gRestore.bytes[0] = kCancel;
    gRestore.size = 1;
    gRestore.ttyFd = ttyFd;
    gRestore.haveModes = ::tcgetattr(ttyFd, &gRestore.modes) == 0 ? 1 : 0;
}

void forgetTerminalRestore() {
    gRestore.size = 0;
    gRestore.haveModes = 0;
}

void restoreTerminalNow() {
    // What the terminal has not taken yet (redraws queued behind a stalled
    // reader) is dropped first, so that the restore bytes are not stuck
    // behind it and fit in the freed buffer within the time bound.
    ::tcflush(STDOUT_FILENO, TCOFLUSH);
    writeBounded(STDOUT_FILENO, gRestore.bytes.data(), static_cast<std::size_t>(gRestore.size));
    // Right away: waiting for the output to drain could wait for ever.
    if (gRestore.haveModes != 0) {
        ::tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.modes);
    }
}

bool keepProgramModes() {
    return ::tcgetattr(gRestore.ttyFd, &gRestore.programModes) == 0;
}

void putBackProgramModes() {
    ::tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.programModes);
}

}  // namespace rink
