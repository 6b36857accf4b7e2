// rinkwrt-demo DIR [--seed N]: writes an invented ATT.DB and KEY.DB into DIR.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "roster/file_names.h"
#include "tools/demo/demo_database.h"
#ifdef _WIN32
#include "windows/command_line.h"
#endif

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(rink::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "rinkwrt-demo: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

int usage(const char* program) {
    std::fprintf(stderr, "Usage: %s DIR [--seed N]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The directory is kept as UTF-8, whatever the ANSI code page holds.
    const std::vector<std::string> args = rink::utf8CommandLine();
    (void)argc;
    (void)argv;
#else
    const std::vector<std::string> args(argv, argv + argc);
#endif
    const char* program = args.empty() ? "rinkwrt-demo" : args[0].c_str();
    std::string dir;
    std::uint32_t seed = 1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--seed" && i + 1 < args.size()) {
            const std::string& number = args[++i];
            char* end = nullptr;
            errno = 0;
            const unsigned long value = std::strtoul(number.c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || end == number.c_str() || value > UINT32_MAX) {
                return usage(program);
            }
            seed = static_cast<std::uint32_t>(value);
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            return usage(program);
        }
    }
    if (dir.empty()) {
        return usage(program);
    }
    if (dir.back() != '/' && dir.back() != kSeparator) {
        dir += kSeparator;
    }
    const rink::demo::DemoFiles files = rink::demo::makeDemoDatabase(seed);
    if (!writeFile(dir + "ATT.DB", files.att) || !writeFile(dir + "KEY.DB", files.key)) {
        return 1;
    }
    return 0;
}
