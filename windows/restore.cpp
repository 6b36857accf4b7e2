#include "windows/restore.h"

#include <cstdint>
#include <string>

#include "console/last_words.h"

namespace rink {

namespace {

// The handler runs on a thread of its own that the system starts. `lock`
// keeps it from restoring while the session is being armed or disarmed;
// `hold` is taken by the program's thread for as long as a hold is on, so
// that the handler waits for it.
struct RestoreData {
    SRWLOCK lock = SRWLOCK_INIT;
    SRWLOCK hold = SRWLOCK_INIT;
    int holds = 0;  // the program's thread only
    HANDLE input = INVALID_HANDLE_VALUE;
    DWORD inputMode = 0;
    HANDLE previous = INVALID_HANDLE_VALUE;
    bool armed = false;
    bool installed = false;
};

RestoreData gRestore;

std::wstring wide(const char* utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), size);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

// Whether the words' directory is still the one loaded, not another moved
// into its place.
bool stillHome(const LastWords& words) {
    if (!words.homeKnown) {
        return true;
    }
    std::wstring directory =
        words.directory[0] == '\0' ? std::wstring(L".") : wide(words.directory.data());
    if (!directory.empty() && directory.back() == L':') {
        directory.push_back(L'\\');  // "C:" alone is the drive's current directory
    }
    HANDLE h =
        CreateFileW(directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    const std::uint64_t index =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return known && info.dwVolumeSerialNumber == words.homeDevice && index == words.homeInode;
}

// The unsaved changes, kept before the console goes: written whole under
// the part name, flushed, then moved over the older recovery file.
void writeLastWords() {
    const LastWords* words = takeLastWordsForGood();
    if (words == nullptr) {
        return;
    }
    const std::wstring part = wide(words->partPath.data());
    const std::wstring path = wide(words->path.data());
    if (part.empty() || path.empty() || !stillHome(*words)) {
        return;
    }
    DeleteFileW(part.c_str());
    HANDLE h = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD done = 0;
    const bool written = WriteFile(h, words->bytes.data(), static_cast<DWORD>(words->bytes.size()),
                                   &done, nullptr) != 0 &&
                         done == words->bytes.size() && FlushFileBuffers(h) != 0;
    CloseHandle(h);
    if (!written || MoveFileExW(part.c_str(), path.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        DeleteFileW(part.c_str());
    }
}

BOOL WINAPI restoreConsoleAndEnd(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    // Whatever is being written under a hold is finished first.
    AcquireSRWLockExclusive(&gRestore.hold);
    AcquireSRWLockExclusive(&gRestore.lock);
    if (gRestore.armed) {
        writeLastWords();
        SetConsoleActiveScreenBuffer(gRestore.previous);
        // Quick edit and insert mode are only set back with the extended flags.
        SetConsoleMode(gRestore.input, gRestore.inputMode | ENABLE_EXTENDED_FLAGS);
        // The exit code of a console program that Ctrl-C ended.
        ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    }
    ReleaseSRWLockExclusive(&gRestore.lock);
    ReleaseSRWLockExclusive(&gRestore.hold);
    // The system's own action: the process ends.
    return FALSE;
}

// Once installed the handler stays: outside a session and a hold it leaves
// every event to the system.
void install() {
    if (!gRestore.installed) {
        gRestore.installed = SetConsoleCtrlHandler(restoreConsoleAndEnd, TRUE) != 0;
    }
}

}  // namespace

void armConsoleRestore(HANDLE input, DWORD inputMode, HANDLE previousBuffer) {
    AcquireSRWLockExclusive(&gRestore.lock);
    gRestore.input = input;
    gRestore.inputMode = inputMode;
    gRestore.previous = previousBuffer;
    gRestore.armed = true;
    ReleaseSRWLockExclusive(&gRestore.lock);
    install();
}

void disarmConsoleRestore() {
    AcquireSRWLockExclusive(&gRestore.lock);
    gRestore.armed = false;
    ReleaseSRWLockExclusive(&gRestore.lock);
}

void holdConsoleEvents() {
    install();
    if (gRestore.holds++ == 0) {
        AcquireSRWLockExclusive(&gRestore.hold);
    }
}

void releaseConsoleEvents() {
    if (gRestore.holds > 0 && --gRestore.holds == 0) {
        ReleaseSRWLockExclusive(&gRestore.hold);
    }
}

}  // namespace rink
