// rinkwrt-demo DIR [--seed N] [--force]: writes an invented ATT.DB and KEY.DB into DIR.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_names.h"
#include "tools/demo/demo_database.h"
#include "tools/tool_arguments.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

constexpr std::string_view kUsage =
    "Usage: rinkwrt-demo DIR [--seed N] [--force]\n"
    "       rinkwrt-demo --help | --version\n"
    "\n"
    "Writes an invented database, ATT.DB and KEY.DB, into DIR (created when\n"
    "missing), to try the editor without game files. The same seed N (a\n"
    "number, 1 unless given) always gives the same files. Existing files are\n"
    "left alone unless --force is given.\n";

constexpr std::string_view kVersion = "rinkwrt-demo (Rinkwright) 2.00\n";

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

// Standard output that cannot be written (a full disk, a closed pipe) is a failure.
int print(std::string_view text) {
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!ok) {
        std::fprintf(stderr, "rinkwrt-demo: cannot write to standard output\n");
    }
    return ok ? 0 : 1;
}

int usage(std::string_view what) {
    std::fprintf(stderr, "rinkwrt-demo: %.*s\n\n%.*s", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = rink::toolArguments(argc, argv);
    for (const std::string& arg : args) {
        if (arg == "--help") {
            return print(kUsage);
        }
        if (arg == "--version") {
            return print(kVersion);
        }
    }
    std::string dir;
    std::uint32_t seed = 1;
    bool force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--seed") {
            if (i + 1 == args.size()) {
                return usage("--seed needs a number");
            }
            const std::string& text = args[++i];
            char* end = nullptr;
            errno = 0;
            const unsigned long value = std::strtoul(text.c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || text.empty() || text[0] == '-' ||
                value > UINT32_MAX) {
                return usage("--seed needs a number from 0 to 4294967295");
            }
            seed = static_cast<std::uint32_t>(value);
        } else if (arg == "--force") {
            force = true;
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            return usage("unexpected argument");
        }
    }
    if (dir.empty()) {
        return usage("the directory DIR is missing");
    }
    std::error_code error;
    std::filesystem::create_directories(rink::pathFromUtf8(dir), error);
    if (error || !std::filesystem::is_directory(rink::pathFromUtf8(dir))) {
        std::fprintf(
            stderr, "rinkwrt-demo: cannot make the directory %s: %s\n", dir.c_str(),
            (error ? error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
        return 1;
    }
    if (dir.back() != '/' && dir.back() != kSeparator) {
        dir += kSeparator;
    }
    if (!force) {
        for (const char* name : {"ATT.DB", "KEY.DB"}) {
            if (std::filesystem::exists(
                    std::filesystem::symlink_status(rink::pathFromUtf8(dir + name)))) {
                std::fprintf(stderr,
                             "rinkwrt-demo: %s%s exists; it is left alone (--force writes over "
                             "it)\n",
                             dir.c_str(), name);
                return 1;
            }
        }
    }
    const rink::demo::DemoFiles files = rink::demo::makeDemoDatabase(seed);
    if (!writeFile(dir + "ATT.DB", files.att) || !writeFile(dir + "KEY.DB", files.key)) {
        return 1;
    }
    return 0;
}
