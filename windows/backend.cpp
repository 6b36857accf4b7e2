#include "windows/backend.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "console/plain_text.h"
#include "console/size_notice.h"
#include "cp437/cp437.h"
#include "windows/native_records.h"
#include "windows/restore.h"

namespace rink {

namespace {

constexpr DWORD kCursorSize = 20;  // percent of the cell: the underline of a text screen
constexpr DWORD kRecordsAtOnce = 64;
constexpr DWORD kSizeCheckMs = 250;  // how often a waiting editor measures the window

// The screen's attribute bytes are the console's own: foreground in the low
// four bits, background above. Bit 7 is blink on a text screen and a bright
// background here; it is left out so that colours stay those of the screen.
constexpr WORD kAttributeBits = 0x7F;

bool isConsole(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

CHAR_INFO cellInfo(std::uint8_t ch, std::uint8_t attribute) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = static_cast<WCHAR>(kCp437ToUnicode[ch]);
    cell.Attributes = static_cast<WORD>(attribute & kAttributeBits);
    return cell;
}

// The session's screen buffer as the mirror writes it: a moved rectangle
// with one ScrollConsoleScreenBuffer, a row's cells with one WriteConsoleOutputW.
class BufferCalls : public ConsoleCalls {
public:
    explicit BufferCalls(HANDLE buffer) : buffer_(buffer) {}

    bool scroll(const ScrollHint& h, ShownCell fill) override {
        const SMALL_RECT rect{static_cast<SHORT>(h.x1 - 1), static_cast<SHORT>(h.y1 - 1),
                              static_cast<SHORT>(h.x2 - 1), static_cast<SHORT>(h.y2 - 1)};
        const COORD to{rect.Left, static_cast<SHORT>(rect.Top - h.lines)};
        const CHAR_INFO blank = cellInfo(fill.code, fill.attribute);
        return ScrollConsoleScreenBufferW(buffer_, &rect, &rect, to, &blank) != 0;
    }

    bool writeRow(int column, int row, std::span<const ShownCell> cells) override {
        std::array<CHAR_INFO, kScreenColumns> out{};
        const std::size_t n = std::min(cells.size(), out.size());
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = cellInfo(cells[i].code, cells[i].attribute);
        }
        SMALL_RECT region{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1),
                          static_cast<SHORT>(column - 2 + static_cast<int>(n)),
                          static_cast<SHORT>(row - 1)};
        return WriteConsoleOutputW(buffer_, out.data(), {static_cast<SHORT>(n), 1}, {0, 0},
                                   &region) != 0;
    }

private:
    HANDLE buffer_;
};

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(wide, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
    return out;
}

void writeAll(HANDLE h, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
        if (WriteFile(h, bytes.data() + done, chunk, &n, nullptr) == 0 || n == 0) {
            return;
        }
        done += n;
    }
}

}  // namespace

WindowsBackend::WindowsBackend()
    : in_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)) {}

WindowsBackend::~WindowsBackend() {
    endScreen();
}

bool WindowsBackend::consoles() const {
    return isConsole(in_) && isConsole(out_);
}

bool WindowsBackend::mousePresent() {
    DWORD buttons = 0;
    return consoles() && GetNumberOfConsoleMouseButtons(&buttons) != 0 && buttons >= 1;
}

void WindowsBackend::beginScreen() {
    if (inScreen() || !consoles() || GetConsoleMode(in_, &inputMode_) == 0) {
        return;
    }
    // The buffer shown now, which need not be the one standard output names.
    previous_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (previous_ == INVALID_HANDLE_VALUE) {
        return;
    }
    buffer_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE) {
        CloseHandle(previous_);
        previous_ = INVALID_HANDLE_VALUE;
        return;
    }
    armConsoleRestore(in_, inputMode_, previous_);
    sizeBuffer();
    SetConsoleActiveScreenBuffer(buffer_);
    // Mouse and resize records, no line editing or echo; Ctrl-C is a key as
    // on a terminal; quick edit off, or the console would take the mouse.
    SetConsoleMode(in_, ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    cursorShown_ = true;
    // Nothing is drawn yet: the first present paints the screen the program
    // has drawn by then.
    startOver();
}

// 80 x 25 with the window over all of it. A buffer cannot be smaller than
// its window, so a larger window shrinks first; a smaller one is left as the
// user made it, and gets the size notice until it is made larger.
void WindowsBackend::sizeBuffer() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer_, &info) == 0) {
        return;
    }
    const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    SMALL_RECT smaller{0, 0, static_cast<SHORT>(std::min<SHORT>(width, kScreenColumns) - 1),
                       static_cast<SHORT>(std::min<SHORT>(height, kScreenRows) - 1)};
    SetConsoleWindowInfo(buffer_, TRUE, &smaller);
    SetConsoleScreenBufferSize(buffer_, {kScreenColumns, kScreenRows});
}

void WindowsBackend::endScreen() {
    if (!inScreen()) {
        return;
    }
    SetConsoleActiveScreenBuffer(previous_);
    SetConsoleMode(in_, inputMode_ | ENABLE_EXTENDED_FLAGS);
    disarmConsoleRestore();
    CloseHandle(buffer_);
    CloseHandle(previous_);
    buffer_ = previous_ = INVALID_HANDLE_VALUE;
    input_.clear();
    mirror_.forget();
}

// The window's size now, in cells.
DisplaySize WindowsBackend::measure() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer_, &info) == 0) {
        return {0, 0};
    }
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
}

// Nothing in the buffer is known (at the start, after a resize): it is
// cleared, with the window over its top left corner, where the screen and the
// size notice are drawn; the next present or notice draws everything.
void WindowsBackend::startOver() {
    mirror_.forget();
    noticeDrawn_ = false;
    cursorAt_ = {0, 0};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer_, &info) == 0) {
        size_ = {0, 0};
        return;
    }
    size_ = measure();
    if (info.srWindow.Left != 0 || info.srWindow.Top != 0) {
        SMALL_RECT home{0, 0, static_cast<SHORT>(size_.columns - 1),
                        static_cast<SHORT>(size_.rows - 1)};
        SetConsoleWindowInfo(buffer_, TRUE, &home);
    }
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, {0, 0}, &written);
    FillConsoleOutputAttribute(buffer_, 0x07, cells, {0, 0}, &written);
}

DisplaySize WindowsBackend::displaySize() {
    return inScreen() ? size_ : DisplaySize{};
}

// Each line over the blank buffer from the top left corner, the cursor hidden.
void WindowsBackend::showNotice(std::span<const std::string> lines) {
    if (!inScreen() ||
        (noticeDrawn_ && std::equal(lines.begin(), lines.end(), notice_.begin(), notice_.end()))) {
        return;
    }
    startOver();
    const CONSOLE_CURSOR_INFO hidden{kCursorSize, FALSE};
    SetConsoleCursorInfo(buffer_, &hidden);
    cursorShown_ = false;
    SHORT row = 0;
    for (const std::string& line : lines) {
        const std::wstring text(line.begin(), line.end());  // the notice is ASCII
        DWORD written = 0;
        WriteConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(text.size()),
                                     {0, row++}, &written);
    }
    notice_.assign(lines.begin(), lines.end());
    noticeDrawn_ = true;
    mirror_.forget();
}

// Every part of a frame first clears away a notice the buffer shows.
bool WindowsBackend::frameReady() {
    if (!inScreen()) {
        return false;
    }
    if (noticeDrawn_) {
        startOver();  // the notice's cells go
    }
    return true;
}

void WindowsBackend::scrollRegion(const ScrollHint& hint, const VideoBuffer& /*target*/) {
    if (frameReady()) {
        BufferCalls calls(buffer_);
        mirror_.scroll(hint, calls);
    }
}

void WindowsBackend::writeChanges(const VideoBuffer& target) {
    if (frameReady()) {
        BufferCalls calls(buffer_);
        mirror_.draw(target, calls);
    }
}

void WindowsBackend::setCursor(CursorState cursor) {
    if (!frameReady()) {
        return;
    }
    const bool visible = cursor.column >= 1 && cursor.column <= kScreenColumns && cursor.row >= 1 &&
                         cursor.row <= kScreenRows;
    if (!visible) {
        if (cursorShown_) {
            const CONSOLE_CURSOR_INFO hidden{kCursorSize, FALSE};
            SetConsoleCursorInfo(buffer_, &hidden);
            cursorShown_ = false;
        }
        return;
    }
    if (cursorAt_.column != cursor.column || cursorAt_.row != cursor.row) {
        SetConsoleCursorPosition(
            buffer_, {static_cast<SHORT>(cursor.column - 1), static_cast<SHORT>(cursor.row - 1)});
        cursorAt_ = cursor;
    }
    if (!cursorShown_) {
        const CONSOLE_CURSOR_INFO shown{kCursorSize, TRUE};
        SetConsoleCursorInfo(buffer_, &shown);
        cursorShown_ = true;
    }
}

void WindowsBackend::drainInput(InputQueue& queue) {
    if (!inScreen()) {
        return;
    }
    for (;;) {
        DWORD waiting = 0;
        if (GetNumberOfConsoleInputEvents(in_, &waiting) == 0 || waiting == 0) {
            return;
        }
        std::array<INPUT_RECORD, kRecordsAtOnce> records{};
        DWORD read = 0;
        if (ReadConsoleInputW(in_, records.data(), std::min(waiting, kRecordsAtOnce), &read) == 0 ||
            read == 0) {
            return;
        }
        for (DWORD i = 0; i < read; ++i) {
            const ConsoleRecord record = consoleRecordOf(records[i]);
            if (record.kind == ConsoleRecord::Kind::size) {
                startOver();
                resized_ = true;
                continue;
            }
            for (const InputEvent& e : translator_.translate(record)) {
                queue.push_back(e);
            }
        }
    }
}

void WindowsBackend::waitForDevice(InputQueue& queue, int timeoutMs) {
    const std::int64_t until = timeoutMs < 0 ? -1 : monotonicMs() + timeoutMs;
    // Records that mean nothing (key releases, focus) wake the wait too:
    // they are read and the wait goes on for what is left of the time.
    resized_ = false;
    for (;;) {
        drainInput(queue);
        // A window made smaller or larger sends no record while the buffer
        // keeps its size: the window is measured again now and then.
        const DisplaySize now = measure();
        if (now.columns != size_.columns || now.rows != size_.rows) {
            startOver();
            resized_ = true;
        }
        // A new size ends the wait, so that the console shows what fits.
        if (!queue.empty() || resized_) {
            return;
        }
        DWORD wait = INFINITE;
        if (until >= 0) {
            const std::int64_t left = until - monotonicMs();
            if (left <= 0) {
                return;
            }
            wait = static_cast<DWORD>(left);
        }
        if (WaitForSingleObject(in_, std::min(wait, kSizeCheckMs)) == WAIT_FAILED) {
            return;
        }
    }
}

std::int64_t WindowsBackend::monotonicMs() {
    return static_cast<std::int64_t>(GetTickCount64());
}

// Ctrl-Break and closing the window are this system's ending signals.
void WindowsBackend::holdEndingSignals() {
    holdConsoleEvents();
}

std::uint32_t WindowsBackend::processId() {
    return GetCurrentProcessId();
}

void WindowsBackend::releaseEndingSignals() {
    releaseConsoleEvents();
}

void WindowsBackend::bell() {
    if (inScreen()) {
        DWORD written = 0;
        WriteConsoleW(buffer_, L"\a", 1, &written, nullptr);
    } else {
        writePlain("\a");
    }
}

// On a console the glyphs go out as characters, whatever its code page; a
// file or pipe gets the same UTF-8 text as on other systems.
void WindowsBackend::writePlain(std::string_view cp437Text) {
    writeUtf8(terminalTextFromCp437(cp437Text));
}

// What the system gave (the program's path) is UTF-8 here, from the wide
// command line.
void WindowsBackend::writePlainBytes(std::string_view bytes) {
    writeUtf8(terminalTextFromSystem(bytes, true));
}

void WindowsBackend::writeUtf8(const std::string& text) {
    if (!isConsole(out_)) {
        writeAll(out_, text);
        return;
    }
    std::wstring wide;
    for (const wchar_t ch : wideFromUtf8(text)) {
        // A console line end returns to the first column only with CR.
        if (ch == L'\n') {
            wide += L'\r';
        }
        wide += ch;
    }
    DWORD written = 0;
    WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace rink
