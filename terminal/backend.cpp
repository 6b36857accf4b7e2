#include "terminal/backend.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "console/plain_text.h"
#include "cp437/cp437.h"
#include "terminal/caps.h"
#include "terminal/description.h"
#include "terminal/fallback_glyphs.h"
#include "terminal/last_words.h"
#include "terminal/restore.h"
#include "terminal/signals.h"

namespace rink {

namespace {

constexpr mmask_t kMouseEvents =
    BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED | REPORT_MOUSE_POSITION;

// The library switches on button reports (1000), and SGR coordinates (1006)
// where the description names them; button-event tracking (1002) adds the
// motion while a button is held. SGR coordinates are asked for everywhere:
// a terminal without them ignores the request, and with them no release is
// lost to a cell too far out for the one byte of the older form.
constexpr const char* kDragReportsOn = "\033[?1002h\033[?1006h";
constexpr const char* kDragReportsOff = "\033[?1002l\033[?1006l";
constexpr const char* kXtermMouseReportsOn = "\033[?1000h\033[?1002h\033[?1006h";
// Bracketed paste, asked for on every terminal (one without it ignores the
// request): a paste then comes marked, and is never taken for typing.
constexpr const char* kPasteOn = "\033[?2004h";
// Whether the terminal knows left and right margins (a mode request); the
// answer comes back as input.
constexpr const char* kAskLeftRightMargins = "\033[?69$p";
constexpr const char* kPasteOff = "\033[?2004l";
// Button reports, which the library takes off where it switched them on.
constexpr const char* kBuiltInMouseOff = "\033[?1000l";

// One read of up to 4 KiB a millisecond at most (4 MB/s, more than any
// paste brings): what a paste has sent beyond it waits in the terminal, so
// that the program's queues stay short.
constexpr std::size_t kReadChunk = 4096;

// Only the character set matters to the screen; number formats and the
// like stay as the program found them.
void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// Without the library nothing else catches a resize, and an ignored signal
// would not end the wait: this one only ends it.
extern "C" void wakeOnResize(int /*sig*/) {}

// $TERM as typed, less anything that could act on the terminal.
std::string shownTermName() {
    std::string name;
    for (const char* c = std::getenv("TERM"); c != nullptr && *c != '\0'; ++c) {
        name.push_back(*c > ' ' && *c < 0x7F ? *c : '?');
    }
    return name;
}

// A TERM that says the terminal cannot place the cursor, or none at all:
// no description, built-in or not, fits it.
bool terminalRefused() {
    const std::string name = shownTermName();
    return name.empty() || name == "dumb";
}

// Where the missing description of a terminal comes from on Debian.
std::string packageOfDescription(const std::string& name) {
    if (name == "xterm-kitty") {
        return "kitty-terminfo";
    }
    if (name == "foot" || name.starts_with("foot-")) {
        return "foot-terminfo";
    }
    return "ncurses-term";
}

}  // namespace

TerminalBackend::~TerminalBackend() {
    endScreen();
}

// A terminal that can place the cursor counts as one with a mouse even when
// its description names none: most report one all the same (tmux does for
// any TERM), and the keyboard alone can do everything.
bool TerminalBackend::mousePresent() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return false;
    }
    if (inScreen()) {
        return caps_.mouse || !caps_.cup.empty();
    }
    const DescriptionFacts facts = lookUpTerminalDescription();
    // A missing description is made up for by the built-in one, which has both.
    return facts.mouse || facts.addressesCursor || (!facts.found && !terminalRefused());
}

std::string TerminalBackend::displayRefusal() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return {};
    }
    const std::string name = shownTermName();
    if (name.empty()) {
        return "TERM is empty; the editor needs one that can place the cursor, as xterm";
    }
    const DescriptionFacts facts = lookUpTerminalDescription();
    if (!terminalRefused() && (!facts.found || facts.addressesCursor)) {
        return {};
    }
    return "TERM=" + name + " cannot place the cursor; the editor needs one that can, as xterm";
}

void TerminalBackend::beginScreen() {
    if (inScreen() || isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return;
    }
    // The terminal's own encoding, before the program's reading switches to UTF-8.
    const bool utf8 = userLocaleIsUtf8();
    useUtf8Locale();
    std::fflush(stdout);
    armTerminalRestore(STDOUT_FILENO);
    if (lookUpTerminalDescription().found) {
        screen_ = newterm(nullptr, stdout, stdin);
    }
    if (screen_ != nullptr) {
        set_term(screen_);
        caps_ = readTermCaps();
        raw();
        noecho();
        nonl();
        switchOnMouse();
        // The library's own output (the alternate screen and the mouse modes)
        // goes out with this one refresh of an empty window; after it the
        // window is never touched, so no read refreshes it, and the screen is
        // drawn here.
        wrefresh(stdscr);
        rows_ = LINES;
        columns_ = COLS;
    } else if (terminalRefused() || !beginBuiltIn()) {
        disarmTerminalRestore();
        return;
    }
    active_ = true;
    caps_.utf8 = utf8;
    parser_ = InputParser(caps_.keys, escapeDelayFrom(std::getenv("ESCDELAY")), caps_.utf8);
    // The terminal's application keys, which the parser knows by the
    // description's key strings.
    sendRaw(withoutPadding(caps_.smkx).c_str());
    termios modes{};
    const bool newlineKeepsColumn =
        tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & ONLCR) == 0;
    painter_.setTerminalRows(rows_);
    painter_.begin(caps_, newlineKeepsColumn);

    setTerminalRestoreBytes(restoreBytesFor(caps_, painter_.regionReset(), xtermMouse_));
    enterBytes_ = withoutPadding(caps_.smcup) + withoutPadding(caps_.smkx) +
                  (caps_.utf8 ? std::string() : withoutPadding(caps_.enacs)) + kPasteOn;
    if (xtermMouse_) {
        enterBytes_ += kXtermMouseReportsOn;
    }

    // A resize, a stop and a continue may only interrupt the wait, so that
    // none lands between the last look for it and the sleep: the library's
    // own handler takes a resize and the next read finds the new size; a
    // continue is found right after the wait.
    sigset_t waitOnly;
    sigemptyset(&waitOnly);
    for (const int sig : {SIGWINCH, SIGTSTP, SIGCONT}) {
        sigaddset(&waitOnly, sig);
    }
    sigprocmask(SIG_BLOCK, &waitOnly, &outsideMask_);
    waitMask_ = outsideMask_;
    for (const int sig : {SIGWINCH, SIGTSTP, SIGCONT}) {
        sigdelset(&waitMask_, sig);
    }

    // Nothing is drawn yet: the first present paints the screen that the
    // program has drawn by then, once, instead of a blank one before it.
    startOver();
    // After the library's own mouse modes, since the last tracking mode set wins.
    if (xtermMouse_) {
        sendRaw(kDragReportsOn);
    }
    sendRaw(kPasteOn);
    if (painter_.marginsNamed()) {
        sendRaw(kAskLeftRightMargins);
        parser_.awaitModeReport(kLeftRightMarginMode, monotonicMs());
    }
}

void TerminalBackend::switchOnMouse() {
    xtermMouse_ = false;
    // A description without a mouse gets xterm's reports asked for: a
    // terminal that has them (tmux, whatever TERM says) reports, one without
    // them ignores the request.
    if (!caps_.mouse) {
        xtermMouse_ = true;
        return;
    }
    if (mousemask(kMouseEvents, nullptr) == 0) {
        return;
    }
    // xterm-style reports open with CSI and need one more mode for drags.
    xtermMouse_ = caps_.xtermMouse;
}

// The terminal's line settings as the library's raw(), noecho() and nonl()
// make them, and the modes that it would send, by hand: this system has no
// description of the terminal, and the library cannot start without one.
bool TerminalBackend::beginBuiltIn() {
    if (tcgetattr(STDIN_FILENO, &builtInOutside_) != 0) {
        return false;
    }
    termios modes = builtInOutside_;
    modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0) {
        return false;
    }
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    } else {
        rows_ = kScreenRows;
        columns_ = kScreenColumns;
    }
    struct sigaction resize {};
    resize.sa_handler = wakeOnResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &builtInResize_);
    caps_ = builtInTermCaps();
    missingTerm_ = shownTermName();
    xtermMouse_ = true;
    sendRaw(withoutPadding(caps_.smcup).c_str());
    sendRaw(kXtermMouseReportsOn);
    return true;
}

// Once, after the session: which description was missing and where it comes from.
void TerminalBackend::noteMissingDescription() {
    if (missingTerm_.empty()) {
        return;
    }
    const std::string name = std::exchange(missingTerm_, {});
    writeOut("No terminal description for TERM=" + name +
             " on this system; the editor used its own.\n"
             "To install it: apt install " +
             packageOfDescription(name) +
             ", or copy it from the machine the terminal\n"
             "runs on: infocmp -x " +
             name + " | ssh THIS-HOST tic -x -\n");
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
    sendRaw(kPasteOff);
    if (screen_ != nullptr) {
        mousemask(0, nullptr);
        // Which also takes the application keys off, as the terminal's reset does.
        endwin();
    } else {
        sendRaw(kBuiltInMouseOff);
        sendRaw(withoutPadding(caps_.rmkx).c_str());
        sendRaw(withoutPadding(caps_.rmcup).c_str());
        tcsetattr(STDIN_FILENO, TCSADRAIN, &builtInOutside_);
        sigaction(SIGWINCH, &builtInResize_, nullptr);
    }
    // Also where there is no alternate screen to leave (or it is switched
    // off), the exit lines stand alone on the terminal; the library has put
    // the cursor on the last line by now.
    painter_.clearScreen();
    painter_.flush();
    if (screen_ != nullptr) {
        delscreen(screen_);
        screen_ = nullptr;
    }
    active_ = false;
    noteMissingDescription();
    input_.clear();
    parser_ = InputParser();
    sigprocmask(SIG_SETMASK, &outsideMask_, nullptr);
    disarmTerminalRestore();
}

std::string TerminalBackend::sizeAdvice(DisplaySize size) const {
    const char* tmux = std::getenv("TMUX");
    if (tmux != nullptr && *tmux != '\0' && size.rows < kCompactScreenRows) {
        return "In tmux its status line takes a row: tmux set status off gives it back.";
    }
    return "The README's table under Terminal size says how to make a terminal larger.";
}

DisplaySize TerminalBackend::displaySize() {
    return inScreen() ? DisplaySize{columns_, rows_} : DisplaySize{};
}

// After a stop the terminal shows the shell's screen in the shell's modes;
// the next present or notice draws all of it again.
void TerminalBackend::resumeIfContinued() {
    if (!inScreen() || !takeContinued()) {
        return;
    }
    sendRaw(enterBytes_.c_str());
    painter_.forgetAll();
    noticeDrawn_ = false;
}

// Every part of a frame first takes the terminal back after a stop.
bool TerminalBackend::frameReady() {
    resumeIfContinued();
    return inScreen();
}

void TerminalBackend::scrollRegion(const ScrollHint& hint, const VideoBuffer& target) {
    if (frameReady()) {
        painter_.scroll(hint, target);
    }
}

void TerminalBackend::writeChanges(const VideoBuffer& target) {
    if (frameReady()) {
        noticeDrawn_ = false;
        painter_.draw(target);
    }
}

void TerminalBackend::setCursor(CursorState cursor) {
    if (!frameReady()) {
        return;
    }
    if (cursor.column >= 1 && cursor.column <= kScreenColumns && cursor.row >= 1 &&
        cursor.row <= kScreenRows) {
        painter_.placeCursor(cursor.column, cursor.row);
        painter_.showCursor(true);
    } else {
        painter_.showCursor(false);
    }
}

void TerminalBackend::flush() {
    if (frameReady()) {
        painter_.flush();
    }
}

// Nothing on the terminal is known (at the start, after a resize): the next
// present or notice draws everything.
void TerminalBackend::startOver() {
    painter_.setTerminalRows(rows_);
    painter_.forget();
    noticeDrawn_ = false;
}

void TerminalBackend::showNotice(std::span<const std::string> lines) {
    resumeIfContinued();
    if (!inScreen() ||
        (noticeDrawn_ && std::equal(lines.begin(), lines.end(), notice_.begin(), notice_.end()))) {
        return;
    }
    notice_.assign(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\r\n") + line;
    }
    painter_.notice(text.c_str());
    painter_.flush();
    noticeDrawn_ = true;
}

// What the terminal has sent, a chunk at a time, through the parser; then
// the parser learns that nothing more has come by now.
void TerminalBackend::drainInput(InputQueue& queue) {
    if (!inScreen()) {
        return;
    }
    const std::int64_t now = monotonicMs();
    if (now == lastDrainMs_) {
        // The loops read once per pass, several times for each key of a
        // paste: the terminal is asked once a millisecond at most (and at
        // every wait), since a poll for each would cost more than the keys.
        return;
    }
    lastDrainMs_ = now;
    parsed_.clear();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
        std::array<std::uint8_t, kReadChunk> chunk{};
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (n > 0) {
            parser_.feed(std::span(chunk.data(), static_cast<std::size_t>(n)), now, parsed_);
        }
    }
    parser_.tick(now, parsed_);
    for (const ModeReport& answer : parser_.takeModeReports()) {
        if (answer.mode == kLeftRightMarginMode) {
            painter_.confirmMargins(modeCanBeSet(answer.state));
        }
    }
    queue.insert(queue.end(), parsed_.begin(), parsed_.end());
}

// The library hears of a new size only in its own reads, which it no longer
// makes: the terminal is asked directly, whenever a wait ends without input
// (a resize ends it so).
void TerminalBackend::followResize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0 ||
        (size.ws_row == rows_ && size.ws_col == columns_)) {
        return;
    }
    if (screen_ != nullptr) {
        resizeterm(size.ws_row, size.ws_col);
    }
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    startOver();
}

void TerminalBackend::waitForDevice(InputQueue& queue, int timeoutMs) {
    resumeIfContinued();
    lastDrainMs_ = kNever;  // a wait looks at the terminal in any case
    drainInput(queue);
    if (!queue.empty()) {
        return;
    }
    // An open sequence has a time limit (a lone ESC a short one): the wait
    // ends by then so that the parser can act on it.
    if (const auto due = parser_.deadline()) {
        const std::int64_t left = std::max<std::int64_t>(0, *due - monotonicMs() + 1);
        if (timeoutMs < 0 || left < timeoutMs) {
            timeoutMs = static_cast<int>(left);
        }
    }
    timespec limit{};
    timespec* limitPtr = nullptr;
    if (timeoutMs >= 0) {
        limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        limitPtr = &limit;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    // Interrupted by a resize: the caller's next read finds the new size.
    const int ready = pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, limitPtr, &waitMask_);
    if (ready <= 0) {
        followResize();
    } else {
        // A terminal that has gone away reads as ready for ever: end as a
        // hang-up does instead of waking again at once.
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            raise(SIGHUP);
            // Ignored (nohup): an editor without its terminal still cannot go
            // on, but its unsaved changes are kept first, as a hang-up keeps them.
            writeLastWordsNow();
            restoreTerminalNow();
            std::_Exit(128 + SIGHUP);
        }
    }
    resumeIfContinued();
}

std::int64_t TerminalBackend::monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TerminalBackend::holdEndingSignals() {
    rink::holdEndingSignals();
}

std::uint32_t TerminalBackend::processId() {
    return static_cast<std::uint32_t>(::getpid());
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

// A line that cannot be written (a full disk, a closed pipe) is reported at
// the end, in the exit code.
void TerminalBackend::writeOut(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        plainTextLost_ = true;
    }
}

void TerminalBackend::writePlain(std::string_view cp437Text) {
    std::string text;
    if (userLocaleIsUtf8()) {
        text = terminalTextFromCp437(cp437Text);
    } else {
        for (const char c : cp437Text) {
            text.push_back(c == '\n' || c == '\a' ? c
                                                  : kCp437ToAscii[static_cast<unsigned char>(c)]);
        }
    }
    writeOut(text);
}

void TerminalBackend::writePlainBytes(std::string_view bytes) {
    writeOut(terminalTextFromSystem(bytes, userLocaleIsUtf8()));
}

}  // namespace rink
