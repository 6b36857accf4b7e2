// rinkwrt-demo DIR [--seed N] [--force]: writes an invented ATT.DB and KEY.DB into DIR.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "roster/file_names.h"
#include "roster/file_ops.h"
#include "roster/game_lock.h"
#include "roster/generations.h"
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
    "left alone unless --force is given; then they, and an interrupted save's\n"
    "RINKWRT.JNL, are kept first as a generation in DIR/RINKBAK.\n";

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

struct Kept {
    bool ok = true;
    bool journal = false;  // a journal was kept, to be removed beside the new files
    std::string where;     // the generation's directory
};

// With --force, the files about to be replaced and a pending journal
// (RINKWRT.JNL) are kept first, byte for byte, as a generation in RINKBAK,
// so that a game's files written over by mistake can be restored.
Kept keepWhatIsReplaced(const std::string& dir, const std::string& att, const std::string& key,
                        const std::string& journal, rink::FileOps& ops) {
    Kept kept;
    const std::pair<std::string_view, const std::string*> sources[] = {
        {"ATT.DB", &att}, {"KEY.DB", &key}, {rink::kJournalName, &journal}};
    std::vector<std::uint8_t> bytes[3];
    std::vector<rink::GenerationFile> files;
    for (std::size_t i = 0; i < 3; ++i) {
        switch (rink::readRaw(ops, *sources[i].second, bytes[i])) {
            case rink::RawRead::missing:
                break;
            case rink::RawRead::read:
                files.push_back({sources[i].first, &bytes[i]});
                kept.journal = kept.journal || i == 2;
                break;
            case rink::RawRead::failed:
                std::fprintf(stderr,
                             "rinkwrt-demo: %s cannot be read to be kept; nothing written\n",
                             sources[i].second->c_str());
                kept.ok = false;
                return kept;
        }
    }
    if (files.empty()) {
        return kept;
    }
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    if (!rink::keepGenerationOf(dir, files, rink::MadeBy::demo, now, rink::kDefaultKeep, ops)) {
        std::fprintf(stderr,
                     "rinkwrt-demo: the files in %s could not be kept as a generation in %s; "
                     "nothing written\n",
                     dir.c_str(), std::string(rink::kGenerationsName).c_str());
        kept.ok = false;
        return kept;
    }
    const std::vector<rink::Generation> generations = rink::listGenerations(dir, ops);
    kept.where = generations.empty() ? dir : generations.front().directory;
    std::fprintf(stderr, "rinkwrt-demo: the files replaced%s are kept in %s\n",
                 kept.journal ? " and RINKWRT.JNL" : "", kept.where.c_str());
    return kept;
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

struct Options {
    std::string dir;
    std::uint32_t seed = 1;
    bool force = false;
};

// The options and the directory; the exit status when the run ends here.
std::optional<int> readOptions(const std::vector<std::string>& args, Options& options) {
    for (const std::string& arg : args) {
        if (arg == "--help") {
            return print(kUsage);
        }
        if (arg == "--version") {
            return print(kVersion);
        }
    }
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
            options.seed = static_cast<std::uint32_t>(value);
        } else if (arg == "--force") {
            options.force = true;
        } else if (options.dir.empty() && !arg.empty() && arg[0] != '-') {
            options.dir = arg;
        } else {
            return usage("unexpected argument");
        }
    }
    if (options.dir.empty()) {
        return usage("the directory DIR is missing");
    }
    return std::nullopt;
}

// The directory, made when missing, and its name ended by a separator;
// false, and said, when there is none.
bool makeDirectory(std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(rink::pathFromUtf8(dir), error);
    if (error || !std::filesystem::is_directory(rink::pathFromUtf8(dir))) {
        std::fprintf(
            stderr, "rinkwrt-demo: cannot make the directory %s: %s\n", dir.c_str(),
            (error ? error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
        return false;
    }
    if (dir.back() != '/' && dir.back() != kSeparator) {
        dir += kSeparator;
    }
    return true;
}

// Without --force, files of the game's names in any case are left alone;
// true, and each said, when there are some (or the directory cannot be read).
bool existingFilesLeft(const std::string& dir) {
    std::vector<std::string> found;
    for (const char* name : {"ATT.DB", "KEY.DB"}) {
        if (!findNamed(dir, name, found)) {
            std::fprintf(stderr, "rinkwrt-demo: cannot read the directory %s\n", dir.c_str());
            return true;
        }
    }
    for (const std::string& path : found) {
        std::fprintf(stderr, "rinkwrt-demo: %s exists; it is left alone (--force writes over it)\n",
                     path.c_str());
    }
    return !found.empty();
}

// Two names for one file: a new ATT.DB would stand beside both. True, and
// said, when there are.
bool caseTwinsThere(const std::string& dir, rink::FileOps& ops) {
    for (const std::string_view name : {"ATT.DB", "KEY.DB"}) {
        const std::vector<std::string> twins = rink::caseTwins(dir, name, ops);
        if (!twins.empty()) {
            std::fprintf(stderr, "rinkwrt-demo: %s in %s; nothing written\n",
                         rink::caseTwinsText(twins, name).c_str(), dir.c_str());
            return true;
        }
    }
    return false;
}

// Written over, files an editor or a tool holds would change under it:
// the game's lock is held for the write, as every writer holds it. False,
// and said, while another holds it.
bool lockForForce(const std::string& dir, rink::FileOps& ops, rink::GameLock& lock) {
    if (!rink::gameFilesIn(dir, ops)) {
        return true;
    }
    lock = rink::GameLock(ops, dir, rink::thisProcessAs("rinkwrt-demo"));
    if (lock.state() == rink::LockState::held) {
        const std::string held = rink::heldText(lock.holder(), rink::systemHostName(),
                                                static_cast<std::int64_t>(std::time(nullptr)));
        std::fprintf(stderr, "rinkwrt-demo: %s: %s; nothing written\n", dir.c_str(), held.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const std::optional<int> ended = readOptions(rink::toolArguments(argc, argv), options)) {
        return *ended;
    }
    std::string& dir = options.dir;
    const bool force = options.force;
    if (!makeDirectory(dir) || (!force && existingFilesLeft(dir))) {
        return 1;
    }
    // Over the names that are there, whatever their case, so that a new
    // ATT.DB never stands beside the user's att.db; each file is renamed
    // into place whole, which replaces a link at the name, never its target.
    rink::FileOps& ops = rink::systemFileOps();
    const rink::demo::DemoFiles files = rink::demo::makeDemoDatabase(options.seed);
    if (caseTwinsThere(dir, ops)) {
        return 1;
    }
    const std::string att = rink::resolveDataFile(dir, "ATT.DB", ops);
    const std::string key = rink::resolveDataFile(dir, "KEY.DB", ops);
    rink::GameLock lock;
    if (force && !lockForForce(dir, ops, lock)) {
        return 1;
    }
    const std::string journal = rink::journalPath(dir, ops);
    const Kept kept = force ? keepWhatIsReplaced(dir, att, key, journal, ops) : Kept{};
    if (!kept.ok) {
        return 1;
    }
    const rink::Replacement both[] = {{att, files.att}, {key, files.key}};
    if (!rink::replaceFiles(ops, both)) {
        std::fprintf(stderr, "rinkwrt-demo: cannot write %s and %s\n", att.c_str(), key.c_str());
        return 1;
    }
    // The journal, kept in the generation, goes only now that the files it
    // matched are replaced: finishing it would write their save over the
    // new ones. A crash before leaves a journal that matches no file.
    if (force && kept.journal) {
        if (!ops.removeFile(journal) || !ops.flushDirectory(dir)) {
            std::fprintf(stderr, "rinkwrt-demo: cannot remove %s (a copy is in %s)\n",
                         journal.c_str(), kept.where.c_str());
            return 1;
        }
    }
    return 0;
}
