#pragma once
// UTF-8 and UTF-16 for tests that start Windows programs and name their files.
#include <windows.h>

#include <climits>
#include <string>
#include <vector>

namespace rink::test {

inline std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide > 0 ? wide : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
    return out;
}

// One argument as the C runtime's parser reads it back: quoted when it holds
// a blank or a quote, with the backslashes before a quote doubled.
inline std::wstring quotedArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

inline std::wstring wideCommandLine(const std::vector<std::string>& args) {
    std::wstring line;
    for (const std::string& a : args) {
        if (!line.empty()) {
            line += L' ';
        }
        line += quotedArgument(wideFromUtf8(a));
    }
    return line;
}

}  // namespace rink::test
