#include "windows/command_line.h"

#include <windows.h>
// The command-line splitter lives with the shell's functions.
#include <shellapi.h>

#include <climits>
#include <cwchar>

namespace rink {

namespace {

std::string utf8FromWide(const wchar_t* text) {
    const std::size_t length = std::wcslen(text);
    if (length == 0 || length > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace

std::vector<std::string> utf8CommandLine() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return args;
    }
    for (int i = 0; i < count; ++i) {
        args.push_back(utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return args;
}

std::vector<const char*> argvOf(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace rink
