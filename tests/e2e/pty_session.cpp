#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "cp437/cp437.h"

namespace rink::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// What `stty -a` says of the terminal whose master or slave side is `fd`.
std::string sttyOf(int fd) {
    const std::string command = "stty -a <&" + std::to_string(fd) + " 2>&1";
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "popen failed";
    }
    std::string out;
    std::array<char, 512> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        out.append(chunk.data(), n);
    }
    ::pclose(pipe);
    return out;
}

// Terminal colour n (red-first) as the text screen's palette number (blue-first).
constexpr std::array<int, 8> kPaletteOfTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

std::string cellText(const VTermScreenCell& c) {
    if (c.chars[0] == 0) {
        return " ";
    }
    std::string out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
        appendUtf8(out, static_cast<char32_t>(c.chars[i]));
    }
    return out;
}

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                pollfd out{fd, POLLOUT, 0};
                ::poll(&out, 1, 100);
                continue;
            }
            return;  // the program has gone
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

PtySession::PtySession(const SessionOptions& options)
    : answersRequests_(options.answersRequests), rows_(options.rows), columns_(options.columns) {
    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &PtySession::onTermProp;
    callbacks_.sb_pushline = &PtySession::onPushLine;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);

    std::vector<std::string> argvText;
    argvText.push_back(options.program);
    argvText.insert(argvText.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    argv.reserve(argvText.size() + 1);
    for (std::string& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (pid_ == 0) {
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        // The size comes from the terminal alone, as in a real session.
        for (const char* name : {"LINES", "COLUMNS", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"}) {
            ::unsetenv(name);
        }
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        for (const auto& [name, value] : options.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
    vterm_free(vt_);
}

int PtySession::onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtySession*>(user);
    switch (prop) {
        case VTERM_PROP_ALTSCREEN:
            self->altScreen_ = value->boolean != 0;
            break;
        case VTERM_PROP_CURSORVISIBLE:
            self->cursorVisible_ = value->boolean != 0;
            break;
        case VTERM_PROP_MOUSE:
            self->mouseMode_ = value->number;
            break;
        case VTERM_PROP_TITLE:
            self->titles_.emplace_back(value->string != nullptr ? value->string : "");
            break;
        default:
            break;
    }
    return 1;
}

int PtySession::onPushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<PtySession*>(user);
    std::string line;
    for (int i = 0; i < cols; ++i) {
        line += cellText(cells[i]);
    }
    self->scrolledOff_.push_back(line);
    return 1;
}

bool PtySession::readAvailable() {
    bool any = false;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            any = true;
            bytes_ += static_cast<std::uint64_t>(n);
            transcript_.append(buffer.data(), static_cast<std::size_t>(n));
            vterm_input_write(vt_, buffer.data(), static_cast<std::size_t>(n));
            // The emulator's answers to the program's requests go back at
            // once, as a terminal's do.
            if (answersRequests_) {
                sendEmulatorOutput();
            } else {
                takeEmulatorOutput();
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || errno != EAGAIN) {
            eof_ = true;  // EIO: the program's side has closed
        }
        break;
    }
    // Answers to the program's queries go back as a terminal would send them.
    sendEmulatorOutput();
    return any;
}

void PtySession::pump(int timeoutMs) {
    if (eof_) {
        return;
    }
    pollfd in{master_, POLLIN, 0};
    if (::poll(&in, 1, timeoutMs) > 0) {
        readAvailable();
    }
}

bool PtySession::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const int left = msLeft(deadline);
        if (left == 0 || eof_) {
            return done();
        }
        pump(std::min(left, 50));
    }
    return true;
}

bool PtySession::waitForText(int row, std::string_view text, int timeoutMs) {
    return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, timeoutMs);
}

void PtySession::waitForQuiet(int quietMs, int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!eof_ && msLeft(deadline) > 0) {
        pollfd in{master_, POLLIN, 0};
        if (::poll(&in, 1, std::min(quietMs, msLeft(deadline))) <= 0) {
            return;
        }
        readAvailable();
    }
}

std::string PtySession::takeEmulatorOutput() {
    std::string out;
    std::array<char, 256> buffer{};
    for (;;) {
        const std::size_t n = vterm_output_read(vt_, buffer.data(), buffer.size());
        if (n == 0) {
            return out;
        }
        out.append(buffer.data(), n);
    }
}

void PtySession::sendEmulatorOutput() {
    const std::string bytes = takeEmulatorOutput();
    if (!bytes.empty() && master_ >= 0 && !eof_) {
        writeAll(master_, bytes);
    }
}

void PtySession::pressKey(VTermKey key, VTermModifier mod) {
    vterm_keyboard_key(vt_, key, mod);
    sendEmulatorOutput();
}

void PtySession::typeChar(char32_t ch, VTermModifier mod) {
    vterm_keyboard_unichar(vt_, static_cast<std::uint32_t>(ch), mod);
    sendEmulatorOutput();
}

void PtySession::typeText(std::string_view ascii) {
    for (const char c : ascii) {
        typeChar(static_cast<unsigned char>(c));
    }
}

void PtySession::mouseMove(int column, int row) {
    vterm_mouse_move(vt_, row - 1, column - 1, VTERM_MOD_NONE);
    sendEmulatorOutput();
}

void PtySession::mouseButton(int button, bool pressed) {
    vterm_mouse_button(vt_, button, pressed, VTERM_MOD_NONE);
    sendEmulatorOutput();
}

void PtySession::sendRawInput(std::string_view bytes) {
    sendEmulatorOutput();
    writeAll(master_, bytes);
}

void PtySession::pasteText(std::string_view text) {
    sendEmulatorOutput();
    vterm_keyboard_start_paste(vt_);
    std::string bytes = takeEmulatorOutput();
    bytes += text;
    vterm_keyboard_end_paste(vt_);
    bytes += takeEmulatorOutput();
    writeAll(master_, bytes);
}

void PtySession::paste(std::string_view bytes) {
    sendEmulatorOutput();
    while (!bytes.empty() && !eof_) {
        const ssize_t n = ::write(master_, bytes.data(), std::min<std::size_t>(bytes.size(), 4096));
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;  // the program has gone
        }
        pollfd fd{master_, POLLIN | POLLOUT, 0};
        if (::poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN) != 0) {
            readAvailable();
        }
    }
}

std::string PtySession::bytesForKey(VTermKey key) {
    sendEmulatorOutput();
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
    return takeEmulatorOutput();
}

ScreenCell PtySession::cell(int column, int row) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    ScreenCell out;
    out.text = cellText(c);
    out.bold = c.attrs.bold != 0;
    out.blink = c.attrs.blink != 0;
    out.reverse = c.attrs.reverse != 0;
    const auto palette = [this](const VTermColor& colour) {
        if (VTERM_COLOR_IS_INDEXED(&colour)) {
            const int index = colour.indexed.idx;
            return index < 16 ? kPaletteOfTerminalColour[index & 7] + (index & 8) : -1;
        }
        // An RGB colour counts when it is one of the first 16 of the palette.
        VTermState* state = vterm_obtain_state(vt_);
        for (int index = 0; index < 16; ++index) {
            VTermColor entry;
            vterm_state_get_palette_color(state, index, &entry);
            vterm_state_convert_color_to_rgb(state, &entry);
            if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
                entry.rgb.blue == colour.rgb.blue) {
                return kPaletteOfTerminalColour[index & 7] + (index & 8);
            }
        }
        return -1;
    };
    out.foreground = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? -1 : palette(c.fg);
    out.background = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? -1 : palette(c.bg);
    return out;
}

int PtySession::attributeAt(int column, int row) const {
    const ScreenCell c = cell(column, row);
    if (c.foreground < 0 || c.background < 0 || c.background > 7) {
        return -1;
    }
    return c.foreground | c.background << 4 | (c.blink ? 0x80 : 0);
}

std::string PtySession::rowText(int row) const {
    std::string out;
    for (int column = 1; column <= columns_; ++column) {
        out += cell(column, row).text;
    }
    return out;
}

std::string PtySession::screenText() const {
    std::ostringstream out;
    for (const std::string& line : scrolledOff_) {
        out << line << '\n';
    }
    for (int row = 1; row <= rows_; ++row) {
        out << rowText(row) << '\n';
    }
    return out.str();
}

std::optional<bool> PtySession::privateMode(int mode) const {
    std::optional<bool> state;
    const std::string_view text = transcript_;
    for (std::size_t at = text.find("\x1b[?"); at != std::string_view::npos;
         at = text.find("\x1b[?", at + 1)) {
        std::vector<int> modes;
        std::size_t i = at + 3;
        int value = -1;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            } else if (c == ';') {
                modes.push_back(value);
                value = -1;
            } else {
                break;
            }
        }
        if (i == text.size() || (text[i] != 'h' && text[i] != 'l')) {
            continue;
        }
        modes.push_back(value);
        if (std::find(modes.begin(), modes.end(), mode) != modes.end()) {
            state = text[i] == 'h';
        }
    }
    return state;
}

EmulatorCursor PtySession::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1, cursorVisible_};
}

void PtySession::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

std::string PtySession::lineSettings() const {
    return sttyOf(master_);
}

void PtySession::writeAsAnotherProgram(std::string_view bytes) {
    const char* const name = ::ptsname(master_);
    const int fd = name == nullptr ? -1 : ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open the terminal's other side");
    }
    writeAll(fd, bytes);
    ::close(fd);
}

void PtySession::hangUp() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    eof_ = true;
}

std::string freshLineSettings(int rows, int columns) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        return "openpty failed";
    }
    std::string settings = sttyOf(master);
    ::close(slave);
    ::close(master);
    return settings;
}

void PtySession::sendSignal(int sig) {
    if (!reaped_) {
        ::kill(pid_, sig);
    }
}

bool PtySession::reap() {
    int status = 0;
    if (reaped_ || ::waitpid(pid_, &status, WNOHANG) != pid_) {
        return reaped_;
    }
    reaped_ = true;
    if (WIFEXITED(status)) {
        exit_ = {true, WEXITSTATUS(status), 0};
    } else if (WIFSIGNALED(status)) {
        exit_ = {false, -1, WTERMSIG(status)};
    }
    return true;
}

ExitStatus PtySession::waitForExitUnread(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reap()) {
        if (msLeft(deadline) == 0) {
            return {};
        }
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
    }
    return exit_;
}

ExitStatus PtySession::waitForExit(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reap()) {
        if (msLeft(deadline) == 0) {
            return {};
        }
        if (eof_) {
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 10);
        } else {
            pump(10);
        }
    }
    // Whatever the program wrote last is still in the pseudo-terminal.
    while (!eof_ && readAvailable()) {
    }
    return exit_;
}

double PtySession::cpuMs() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            utime = std::stod(field);
        } else if (index == 15) {
            stime = std::stod(field);
        }
    }
    return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace rink::e2e
