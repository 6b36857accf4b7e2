// runProgram on Windows: the program started with its standard input on NUL
// and its standard output and error on pipes that two threads drain.
#include <windows.h>

#include <string>
#include <thread>

#include "support/program_run.h"
#include "support/windows_text.h"

namespace rink::test {
namespace {

void drain(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0) {
        sink.append(buffer, n);
    }
    CloseHandle(pipe);
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& args, const std::string& workingDir) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE errRead = nullptr;
    HANDLE errWrite = nullptr;
    if (CreatePipe(&outRead, &outWrite, &inherit, 0) == 0) {
        return run;
    }
    if (CreatePipe(&errRead, &errWrite, &inherit, 0) == 0) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return run;
    }
    // The reading ends stay with us.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = wideCommandLine(args);
    const std::wstring dir = wideFromUtf8(workingDir);
    // No console of its own: like a program in a pipeline, it has none.
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, dir.empty() ? nullptr : dir.c_str(), &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (null != INVALID_HANDLE_VALUE) {
        CloseHandle(null);
    }
    if (started == 0) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        // Where a failed test shows it: a program that never ran is not one that lost its output.
        run.err = args[0] + " did not start (error " + std::to_string(startError) + ")\n";
        return run;
    }
    std::thread errReader(drain, errRead, std::ref(run.err));
    drain(outRead, run.out);
    errReader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code) != 0) {
        run.exitCode = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace rink::test
