#include "terminal/backend.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/plain_text.h"
#include "terminal/description.h"
#include "terminal/input.h"
#include "terminal/restore.h"

namespace rink {

namespace {

// Long enough for the rest of a cursor-key sequence to arrive, short enough
// that a lone Esc feels immediate.
constexpr int kEscapeDelayMs = 25;

constexpr mmask_t kMouseEvents =
    BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED | REPORT_MOUSE_POSITION;

// The library switches on button reports (1000) and SGR coordinates (1006);
// button-event tracking (1002) adds the motion while a button is held.
constexpr const char* kDragReportsOn = "\033[?1002h";
constexpr const char* kDragReportsOff = "\033[?1002l";
constexpr const char* kAllMouseReportsOff = "\033[?1002l\033[?1006l\033[?1000l";

constexpr int kPlainWaitMs = 1000;

constexpr const char* kSizeNotice = "Rinkwright needs a terminal of at least 80 x 25.";

// Only the character set matters to the screen; number formats and the
// like stay as the program found them.
void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

}  // namespace

TerminalBackend::~TerminalBackend() {
    endScreen();
}

bool TerminalBackend::mousePresent() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return false;
    }
    return inScreen() ? describesMouse() : terminalDescriptionHasMouse();
}

void TerminalBackend::beginScreen() {
    if (inScreen() || isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return;
    }
    useUtf8Locale();
    std::fflush(stdout);
    armTerminalRestore(STDOUT_FILENO);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        disarmTerminalRestore();
        return;
    }
    set_term(screen_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Lets the library move lines with the terminal's scroll region.
    idlok(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    setUpColours();
    switchOnMouse();
    // The library's own output (the alternate screen, keypad and mouse modes)
    // goes out with this one refresh of an empty window; after it the window
    // is never touched, so no read refreshes it, and the screen is drawn here.
    wrefresh(stdscr);
    termios modes{};
    const bool newlineKeepsColumn =
        tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & ONLCR) == 0;
    painter_.begin(depth_, newlineKeepsColumn);

    std::string restore = painter_.regionReset();
    restore += xtermMouse_ ? kAllMouseReportsOff : "";
    for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
        if (const char* s = stringCapability(name)) {
            restore += withoutPadding(s);
        }
    }
    setTerminalRestoreBytes(restore);

    // A resize may only interrupt the wait: the library's own handler flags it
    // and the next read returns KEY_RESIZE.
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &outsideMask_);
    waitMask_ = outsideMask_;
    sigdelset(&waitMask_, SIGWINCH);

    // Nothing is drawn yet: the first present paints the screen that the
    // program has drawn by then, once, instead of a blank one before it.
    startOver();
    // After the library's own mouse modes, since the last tracking mode set wins.
    if (xtermMouse_) {
        sendRaw(kDragReportsOn);
    }
}

void TerminalBackend::setUpColours() {
    if (has_colors()) {
        start_color();
        // Every cell names its own colours; the terminal's own are only left
        // beside the 80 x 25 screen.
        use_default_colors();
    }
    depth_ = colourDepthFor(has_colors(), COLORS, COLOR_PAIRS);
}

void TerminalBackend::switchOnMouse() {
    xtermMouse_ = false;
    mouseinterval(0);
    if (mousemask(kMouseEvents, nullptr) == 0) {
        return;
    }
    // xterm-style reports open with CSI; other mice (GPM on the Linux
    // console) report drags through the library without further modes.
    const char* report = stringCapability("kmous");
    xtermMouse_ = report != nullptr && std::strncmp(report, "\033[", 2) == 0;
}

// Straight to the terminal, behind what the library has sent: its own output
// is flushed at every refresh.
void TerminalBackend::sendRaw(const char* bytes) {
    std::fflush(stdout);
    const std::size_t size = std::strlen(bytes);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void TerminalBackend::endScreen() {
    if (!inScreen()) {
        return;
    }
    painter_.leave();
    painter_.showCursor(true);
    painter_.flush();
    if (xtermMouse_) {
        sendRaw(kDragReportsOff);
    }
    mousemask(0, nullptr);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    queue_.clear();
    sigprocmask(SIG_SETMASK, &outsideMask_, nullptr);
    disarmTerminalRestore();
}

bool TerminalBackend::fitsScreen() const {
    return LINES >= kScreenRows && COLS >= kScreenColumns;
}

void TerminalBackend::present(const VideoBuffer& video, CursorState cursor,
                              std::span<const ScrollHint> scrolls) {
    target_ = video;
    cursor_ = cursor;
    if (!inScreen() || tooSmall_) {
        return;
    }
    for (const ScrollHint& hint : scrolls) {
        painter_.scroll(hint, target_);
    }
    drawScreen();
}

// A cursor to hide goes before the cells are drawn, a cursor to show comes
// once it stands at its place.
void TerminalBackend::drawScreen() {
    const bool visible = cursor_.column >= 1 && cursor_.column <= kScreenColumns &&
                         cursor_.row >= 1 && cursor_.row <= kScreenRows;
    if (!visible) {
        painter_.showCursor(false);
    }
    painter_.draw(target_);
    if (visible) {
        painter_.placeCursor(cursor_.column, cursor_.row);
        painter_.showCursor(true);
    }
    painter_.flush();
}

// Nothing on the terminal is known (at the start, after a resize); a terminal
// too small gets the notice. True when the screen can be drawn.
bool TerminalBackend::startOver() {
    painter_.forget();
    tooSmall_ = !fitsScreen();
    if (tooSmall_) {
        painter_.notice(kSizeNotice);
        painter_.flush();
    }
    return !tooSmall_;
}

void TerminalBackend::repaint() {
    if (startOver()) {
        drawScreen();
    }
}

// Reports that arrive together come with one KEY_MOUSE, and the library
// hands them out newest first.
void TerminalBackend::queueMouseEvents() {
    std::vector<MEVENT> reports;
    MEVENT report{};
    while (getmouse(&report) == OK) {
        reports.push_back(report);
    }
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
        for (const InputEvent& e : mouseEventsFromTerminal(it->bstate, it->x, it->y)) {
            queue_.push_back(e);
        }
    }
}

void TerminalBackend::drainInput() {
    if (!inScreen()) {
        return;
    }
    for (;;) {
        wint_t ch = 0;
        const int status = wget_wch(stdscr, &ch);
        if (status == ERR) {
            if (const auto held = sequenceFilter_.settle()) {
                takeCode(*held);
            }
            return;
        }
        for (const TerminalCode& code :
             sequenceFilter_.feed({status == KEY_CODE_YES, static_cast<std::uint32_t>(ch)})) {
            takeCode(code);
        }
    }
}

void TerminalBackend::takeCode(const TerminalCode& code) {
    if (code.isKeyCode && code.ch == KEY_RESIZE) {
        // The library marks its window changed after a resize; taking the
        // mark off keeps the next read from drawing that empty window.
        wnoutrefresh(stdscr);
        repaint();
    } else if (code.isKeyCode && code.ch == KEY_MOUSE) {
        queueMouseEvents();
    } else if (const auto event = keyEventFromTerminal(code.isKeyCode, code.ch)) {
        queue_.push_back(*event);
    }
}

bool TerminalBackend::readInput(InputEvent& event) {
    if (queue_.empty()) {
        drainInput();
    }
    if (queue_.empty()) {
        return false;
    }
    event = queue_.front();
    queue_.pop_front();
    return true;
}

void TerminalBackend::waitForInput(int timeoutMs) {
    if (!inScreen()) {
        // No input can arrive without the screen; a wait without limit must
        // still not spin.
        const int sleepMs = timeoutMs < 0 ? kPlainWaitMs : timeoutMs;
        const timespec pause{sleepMs / 1000, (sleepMs % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
        return;
    }
    drainInput();
    if (!queue_.empty()) {
        return;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    timespec limit{};
    timespec* limitPtr = nullptr;
    if (timeoutMs >= 0) {
        limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        limitPtr = &limit;
    }
    // Interrupted by a resize: the caller's next read sees KEY_RESIZE.
    const int ready = ppoll(&input, 1, limitPtr, &waitMask_);
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // The terminal has gone away: end as a hang-up does.
        raise(SIGHUP);
    }
}

std::int64_t TerminalBackend::monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TerminalBackend::holdEndingSignals() {
    rink::holdEndingSignals();
}

void TerminalBackend::releaseEndingSignals() {
    rink::releaseEndingSignals();
}

void TerminalBackend::bell() {
    if (inScreen()) {
        painter_.bell();
    } else {
        writePlain("\a");
    }
}

void TerminalBackend::writePlain(std::string_view cp437Text) {
    const std::string text = terminalTextFromCp437(cp437Text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace rink
