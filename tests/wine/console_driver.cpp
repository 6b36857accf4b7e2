// A test helper for Windows consoles that pass no mouse (wine's terminal
// console among them): starts a program in its own console and, whenever a
// command file appears, writes the mouse records it lists into that
// console's input, as the console itself would for a real mouse.
//
//   rinkwrt_console_driver COMMAND_FILE PROGRAM [ARGUMENTS...]
//
// Each line of the command file: "press|release|move COLUMN ROW [BUTTON]",
// cells from 1, button 0 left or 1 right; "wheel COLUMN ROW NOTCHES", positive
// towards the user; "resize COLUMNS ROWS", which gives the window of the
// buffer shown that size, as a user's drag of its frame; or "dump FILE", which writes the
// 80 x 25 cells the console shows now into FILE, a line per row, each cell
// as four hex digits of its character and two of its attribute. The command
// file is removed once its lines are done.
//
// Before the program starts, the driver writes a few lines in colours of
// their own into the console, as a user's console would hold. The exit code
// is the program's, unless the program left the console otherwise than it
// found it: 90 when the input or output modes differ, 91 when the screen
// buffer shown does not hold those lines cell for cell, in their colours (it
// is another buffer, or they were written over), 92 when that buffer's size,
// text colour or cursor shape differ.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/windows_text.h"

namespace {

constexpr DWORD kPollMs = 20;

// The buttons held after each record, as the console reports them.
DWORD gButtons = 0;

bool mouseRecord(const std::string& line, INPUT_RECORD& record) {
    std::istringstream in(line);
    std::string action;
    int column = 0;
    int row = 0;
    int button = 0;
    if (!(in >> action >> column >> row)) {
        return false;
    }
    in >> button;
    if (action == "wheel") {
        // `button` is the notches here, positive towards the user: the
        // console counts the turn the other way, 120 a notch.
        record = INPUT_RECORD{};
        record.EventType = MOUSE_EVENT;
        record.Event.MouseEvent.dwMousePosition = {static_cast<SHORT>(column - 1),
                                                   static_cast<SHORT>(row - 1)};
        const auto turn = static_cast<WORD>(static_cast<SHORT>(-button * 120));
        record.Event.MouseEvent.dwButtonState = (static_cast<DWORD>(turn) << 16) | gButtons;
        record.Event.MouseEvent.dwEventFlags = MOUSE_WHEELED;
        return true;
    }
    const DWORD mask = button == 0 ? FROM_LEFT_1ST_BUTTON_PRESSED : RIGHTMOST_BUTTON_PRESSED;
    DWORD flags = 0;
    if (action == "press") {
        gButtons |= mask;
    } else if (action == "release") {
        gButtons &= ~mask;
    } else if (action == "move") {
        flags = MOUSE_MOVED;
    } else {
        return false;
    }
    record = INPUT_RECORD{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = {static_cast<SHORT>(column - 1),
                                               static_cast<SHORT>(row - 1)};
    record.Event.MouseEvent.dwButtonState = gButtons;
    record.Event.MouseEvent.dwEventFlags = flags;
    return true;
}

// The active screen buffer's top left 80 x 25 cells; written to a new name
// first, so that the file never shows half.
void dumpScreen(const std::string& path) {
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<CHAR_INFO> cells(80 * 25);
    SMALL_RECT region{0, 0, 79, 24};
    const bool read = screen != INVALID_HANDLE_VALUE &&
                      ReadConsoleOutputW(screen, cells.data(), {80, 25}, {0, 0}, &region) != 0;
    if (screen != INVALID_HANDLE_VALUE) {
        CloseHandle(screen);
    }
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial.c_str());
        for (int row = 0; read && row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                const CHAR_INFO& c = cells[static_cast<std::size_t>(row * 80 + column)];
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X%02X",
                              static_cast<unsigned>(c.Char.UnicodeChar),
                              static_cast<unsigned>(c.Attributes & 0xFF));
                out << hex;
            }
            out << '\n';
        }
    }
    MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

BOOL WINAPI ignoreEvent(DWORD /*event*/) {
    return TRUE;
}

// What the shown screen buffer holds above the cursor, and what it is.
struct BufferState {
    std::vector<wchar_t> text;
    std::vector<WORD> colours;
    COORD size{};
    WORD attribute = 0;
    DWORD cursorSize = 0;
    BOOL cursorVisible = FALSE;
};

BufferState shownBuffer(SHORT rows) {
    BufferState state;
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(screen, &info) == 0) {
        return state;
    }
    state.size = info.dwSize;
    state.attribute = info.wAttributes;
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(screen, &cursor);
    state.cursorSize = cursor.dwSize;
    state.cursorVisible = cursor.bVisible;
    const std::size_t cells =
        static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(rows);
    state.text.assign(cells, L'\0');
    state.colours.assign(cells, 0);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, state.text.data(), static_cast<DWORD>(cells), {0, 0},
                                &read);
    ReadConsoleOutputAttribute(screen, state.colours.data(), static_cast<DWORD>(cells), {0, 0},
                               &read);
    CloseHandle(screen);
    return state;
}

// The driver's own lines: its marker, then a line in each of a few colours,
// and the colour the console had for what follows.
SHORT writeOwnLines(HANDLE output, const std::wstring& marker) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    DWORD written = 0;
    WriteConsoleW(output, (marker + L"\r\n").c_str(), static_cast<DWORD>(marker.size() + 2),
                  &written, nullptr);
    constexpr WORD kColours[] = {0x1F, 0x4E, 0x2A, 0x70};
    for (const WORD colour : kColours) {
        SetConsoleTextAttribute(output, colour);
        const std::wstring line = L"a line in colour " + std::to_wstring(colour) + L"\r\n";
        WriteConsoleW(output, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    SetConsoleTextAttribute(output, info.wAttributes);
    GetConsoleScreenBufferInfo(output, &info);
    return info.dwCursorPosition.Y;
}

void resizeWindow(const std::string& line) {
    std::istringstream in(line);
    std::string action;
    int columns = 0;
    int rows = 0;
    if (!(in >> action >> columns >> rows) || columns < 1 || rows < 1) {
        return;
    }
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        return;
    }
    SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(screen, TRUE, &window);
    CloseHandle(screen);
}

void runCommands(const std::wstring& commandFile, HANDLE input) {
    std::ifstream in(commandFile.c_str());
    if (!in) {
        return;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    in.close();
    DeleteFileW(commandFile.c_str());
    for (const std::string& l : lines) {
        INPUT_RECORD r;
        if (l.rfind("dump ", 0) == 0) {
            dumpScreen(l.substr(5));
        } else if (l.rfind("resize ", 0) == 0) {
            resizeWindow(l);
        } else if (mouseRecord(l, r)) {
            DWORD written = 0;
            WriteConsoleInputW(input, &r, 1, &written);
            // A press and its release arrive apart, as from a hand.
            Sleep(50);
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return 2;
    }
    const std::wstring commandFile = argv[1];
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i) {
        commandLine += (i > 2 ? L" " : L"") + rink::test::quotedArgument(argv[i]);
    }
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        return 3;
    }
    // Lines to find again, as they were, in the buffer shown at the end.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::wstring marker = L"[console driver " + std::to_wstring(GetCurrentProcessId()) + L"]";
    const SHORT ownRows = writeOwnLines(output, marker);
    const BufferState before = shownBuffer(ownRows);
    if (std::wstring(before.text.begin(), before.text.end()).find(marker) == std::wstring::npos) {
        return 5;
    }
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    GetConsoleMode(input, &inputMode);
    GetConsoleMode(output, &outputMode);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        return 4;
    }
    // The program's Ctrl-C and Ctrl-Break are its own.
    SetConsoleCtrlHandler(ignoreEvent, TRUE);
    while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) {
        if (GetFileAttributesW(commandFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            runCommands(commandFile, input);
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    DWORD inputAfter = 0;
    DWORD outputAfter = 0;
    GetConsoleMode(input, &inputAfter);
    GetConsoleMode(output, &outputAfter);
    if (inputAfter != inputMode || outputAfter != outputMode) {
        return 90;
    }
    const BufferState after = shownBuffer(ownRows);
    if (after.text != before.text || after.colours != before.colours) {
        return 91;
    }
    if (after.size.X != before.size.X || after.size.Y != before.size.Y ||
        after.attribute != before.attribute || after.cursorSize != before.cursorSize ||
        after.cursorVisible != before.cursorVisible) {
        return 92;
    }
    return static_cast<int>(code);
}
