#include "windows/restore.h"

namespace rink {

namespace {

// The handler runs on a thread of its own that the system starts; the lock
// keeps it from restoring while the session is being armed or disarmed.
struct RestoreData {
    SRWLOCK lock = SRWLOCK_INIT;
    HANDLE input = INVALID_HANDLE_VALUE;
    DWORD inputMode = 0;
    HANDLE previous = INVALID_HANDLE_VALUE;
    bool armed = false;
};

RestoreData gRestore;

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
    AcquireSRWLockExclusive(&gRestore.lock);
    if (!gRestore.armed) {
        ReleaseSRWLockExclusive(&gRestore.lock);
        return FALSE;
    }
    SetConsoleActiveScreenBuffer(gRestore.previous);
    // Quick edit and insert mode are only set back with the extended flags.
    SetConsoleMode(gRestore.input, gRestore.inputMode | ENABLE_EXTENDED_FLAGS);
    // The exit code of a console program that Ctrl-C ended.
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void armConsoleRestore(HANDLE input, DWORD inputMode, HANDLE previousBuffer) {
    AcquireSRWLockExclusive(&gRestore.lock);
    gRestore.input = input;
    gRestore.inputMode = inputMode;
    gRestore.previous = previousBuffer;
    const bool first = !gRestore.armed;
    gRestore.armed = true;
    ReleaseSRWLockExclusive(&gRestore.lock);
    if (first) {
        SetConsoleCtrlHandler(restoreConsoleAndEnd, TRUE);
    }
}

void disarmConsoleRestore() {
    AcquireSRWLockExclusive(&gRestore.lock);
    const bool was = gRestore.armed;
    gRestore.armed = false;
    ReleaseSRWLockExclusive(&gRestore.lock);
    if (was) {
        SetConsoleCtrlHandler(restoreConsoleAndEnd, FALSE);
    }
}

}  // namespace rink
