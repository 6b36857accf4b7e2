// rinkwrt-demo DIR [--seed N] [--force]: writes an invented ATT.DB and KEY.DB into DIR.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_names.h"
#include "roster/file_ops.h"
#include "roster/game_lock.h"
#include "roster/journal.h"
#include "roster/replace_file.h"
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

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The entries of dir that are `name` under any case of its letters: game
// directories copied from DOS media often hold att.db, which is the user's
// ATT.DB all the same.
bool findNamed(const std::string& dir, std::string_view name, std::vector<std::string>& found) {
    std::error_code error;
    std::filesystem::directory_iterator it(rink::pathFromUtf8(dir), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string text;
        try {
            const std::u8string entry = it->path().filename().u8string();
            text.assign(entry.begin(), entry.end());
        } catch (const std::exception&) {
            continue;  // a name that UTF-8 cannot hold is neither of ours
        }
        if (text.size() == name.size() &&
            std::equal(text.begin(), text.end(), name.begin(),
                       [](char a, char b) { return asciiLower(a) == asciiLower(b); })) {
            found.push_back(dir + text);
        }
    }
    return !error;
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(
        std::filesystem::symlink_status(rink::pathFromUtf8(path), ignored));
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
        std::vector<std::string> found;
        for (const char* name : {"ATT.DB", "KEY.DB"}) {
            if (!findNamed(dir, name, found)) {
                std::fprintf(stderr, "rinkwrt-demo: cannot read the directory %s\n", dir.c_str());
                return 1;
            }
        }
        for (const std::string& path : found) {
            std::fprintf(stderr,
                         "rinkwrt-demo: %s exists; it is left alone (--force writes over it)\n",
                         path.c_str());
        }
        if (!found.empty()) {
            return 1;
        }
    }
    // Over the names that are there, whatever their case, so that a new
    // ATT.DB never stands beside the user's att.db; each file is renamed
    // into place whole, which replaces a link at the name, never its target.
    rink::FileOps& ops = rink::systemFileOps();
    const rink::demo::DemoFiles files = rink::demo::makeDemoDatabase(seed);
    const std::string att = rink::resolveDataFile(dir, "ATT.DB", ops);
    const std::string key = rink::resolveDataFile(dir, "KEY.DB", ops);
    // Written over, files an editor or a tool holds would change under it:
    // the game's lock is held for the write, as every writer holds it.
    rink::GameLock lock;
    if (force && rink::gameFilesIn(dir, ops)) {
        lock = rink::GameLock(ops, dir, rink::thisProcessAs("rinkwrt-demo"));
        if (lock.state() == rink::LockState::held) {
            const std::string held = rink::heldText(lock.holder(), rink::systemHostName(),
                                                    static_cast<std::int64_t>(std::time(nullptr)));
            std::fprintf(stderr, "rinkwrt-demo: %s: %s; nothing written\n", dir.c_str(),
                         held.c_str());
            return 1;
        }
    }
    const rink::Replacement both[] = {{att, files.att}, {key, files.key}};
    if (!rink::replaceFiles(ops, both)) {
        std::fprintf(stderr, "rinkwrt-demo: cannot write %s and %s\n", att.c_str(), key.c_str());
        return 1;
    }
    // A journal here holds a save of the files just replaced: finishing it
    // would write that save over the new files. It goes only now, once they
    // are in place; a crash before leaves a journal that matches no file.
    const std::string journal = rink::journalPath(dir, ops);
    if (force && exists(journal)) {
        std::fprintf(stderr,
                     "rinkwrt-demo: %s held an interrupted save of the files replaced; removed\n",
                     journal.c_str());
        if (!ops.removeFile(journal) || !ops.flushDirectory(dir)) {
            std::fprintf(stderr, "rinkwrt-demo: cannot remove %s\n", journal.c_str());
            return 1;
        }
    }
    return 0;
}
