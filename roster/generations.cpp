#include "roster/generations.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <sstream>

#include "roster/file_names.h"
#include "roster/open_handle.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kOriginal = "ORIGINAL";
constexpr std::string_view kNumbered = "GEN";
constexpr std::string_view kBeingMade = "NEW~";
constexpr std::string_view kBeingRemoved = "DEL";
constexpr std::string_view kInfo = "INFO";
constexpr std::string_view kInfoMagic = "RINKGEN 1";
constexpr int kNumberDigits = 5;
constexpr std::size_t kLongestInfo = 256;

char separatorOf(const std::string& dataDir) {
    if (!dataDir.empty()) {
        return dataDir.back();
    }
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

// A directory beside the files, or within another: its path with a
// separator at the end.
std::string within(const std::string& dir, std::string_view name, char separator) {
    return dir + std::string(name) + separator;
}

std::string withoutSeparator(const std::string& dir) {
    return dir.empty() ? dir : dir.substr(0, dir.size() - 1);
}

// The number of a name GEN00001..GEN99999; 0 for ORIGINAL; -1 for others.
int numberOf(std::string_view name) {
    if (name == kOriginal) {
        return 0;
    }
    if (name.size() != kNumbered.size() + kNumberDigits || !name.starts_with(kNumbered)) {
        return -1;
    }
    int n = 0;
    const char* digits = name.data() + kNumbered.size();
    const auto [end, error] = std::from_chars(digits, name.data() + name.size(), n);
    return error == std::errc() && end == name.data() + name.size() && n > 0 ? n : -1;
}

// GEN00001, or DEL00001 for one on its way out.
std::string numberedName(std::string_view prefix, int number) {
    std::string digits = std::to_string(number);
    while (digits.size() < kNumberDigits) {
        digits.insert(digits.begin(), '0');
    }
    return std::string(prefix) + digits;
}

// The directory of the generations beside the files, found in any case.
std::string homeOf(const std::string& dataDir, FileOps& ops) {
    return resolveDataFile(dataDir, kGenerationsName, ops) + separatorOf(dataDir);
}

bool writeWhole(FileOps& ops, const std::string& path, const Bytes& bytes) {
    OpenHandle file(ops, ops.createNew(path));
    if (!file.isOpen()) {
        return false;
    }
    const bool written =
        (bytes.empty() || ops.dosWrite(file.get(), bytes.data(), static_cast<int>(bytes.size()))) &&
        ops.dosFlush(file.get());
    return file.close() && written;
}

// Empties a directory of the files a generation holds, then removes it.
bool removeWhole(FileOps& ops, const std::string& dir) {
    std::vector<std::string> names;
    if (!ops.listDirectory(withoutSeparator(dir), names)) {
        return false;
    }
    bool removed = true;
    for (const std::string& name : names) {
        removed = ops.removeFile(dir + name) && removed;
    }
    return removed && ops.removeDirectory(withoutSeparator(dir));
}

MadeBy madeByOf(std::string_view word) {
    return word == "import" ? MadeBy::import : word == "restore" ? MadeBy::restore : MadeBy::editor;
}

// What made a generation and when, from its INFO; unknown parts stay as
// they are.
void readInfo(FileOps& ops, const std::string& dir, Generation& generation) {
    const OpenHandle file(ops, ops.openNoFollow(dir + std::string(kInfo), OpenMode::readOnly));
    Bytes bytes;
    if (!file.isOpen() || !readToEnd(ops, file.get(), kLongestInfo, bytes)) {
        return;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    std::string word;
    std::int64_t time = 0;
    if (std::getline(in, magic) && magic == kInfoMagic && in >> word >> time) {
        generation.madeBy = madeByOf(word);
        generation.time = time;
    }
}

}  // namespace

std::string_view madeByText(MadeBy madeBy) {
    switch (madeBy) {
        case MadeBy::editor:
            break;
        case MadeBy::import:
            return "import";
        case MadeBy::restore:
            return "restore";
    }
    return "editor";
}

std::string timeText(std::int64_t seconds, std::string_view unknown) {
    const auto t = static_cast<std::time_t>(seconds);
    const std::tm* local = seconds > 0 ? std::localtime(&t) : nullptr;
    char text[32] = {};
    if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local) == 0) {
        return std::string(unknown);
    }
    return text;
}

std::vector<Generation> listGenerations(const std::string& dataDir, FileOps& ops) {
    const char separator = separatorOf(dataDir);
    const std::string home = homeOf(dataDir, ops);
    std::vector<std::string> names;
    std::vector<Generation> out;
    if (!ops.listDirectory(withoutSeparator(home), names)) {
        return out;
    }
    for (const std::string& name : names) {
        const int number = numberOf(name);
        if (number < 0) {
            continue;  // one being made or removed, or nothing of ours
        }
        Generation g;
        g.number = number;
        g.directory = within(home, name, separator);
        readInfo(ops, g.directory, g);
        out.push_back(g);
    }
    // Newest first; the original, whatever its time, last.
    std::sort(out.begin(), out.end(), [](const Generation& a, const Generation& b) {
        return (a.number == 0) != (b.number == 0) ? b.number == 0 : a.number > b.number;
    });
    return out;
}

bool keepGeneration(const std::string& dataDir, const Bytes& att, const Bytes& key, MadeBy madeBy,
                    std::int64_t time, int keep, FileOps& ops) {
    const char separator = separatorOf(dataDir);
    const std::string home = homeOf(dataDir, ops);
    std::vector<std::string> names;
    const bool made = !ops.listDirectory(withoutSeparator(home), names);
    if (made && !ops.makeDirectory(withoutSeparator(home))) {
        return false;
    }
    // What a crash left half made or half removed is nobody's generation.
    for (const std::string& name : names) {
        if (name == kBeingMade || (name.starts_with(kBeingRemoved) &&
                                   name.size() == kBeingRemoved.size() + kNumberDigits)) {
            removeWhole(ops, within(home, name, separator));
        }
    }

    const std::string part = within(home, kBeingMade, separator);
    std::ostringstream info;
    info << kInfoMagic << '\n' << madeByText(madeBy) << '\n' << time << '\n';
    const std::string infoText = info.str();
    const bool written =
        ops.makeDirectory(withoutSeparator(part)) && writeWhole(ops, part + "ATT.DB", att) &&
        writeWhole(ops, part + "KEY.DB", key) &&
        writeWhole(ops, part + std::string(kInfo), Bytes(infoText.begin(), infoText.end())) &&
        ops.flushDirectory(part);

    // The first ever is the original; the others are numbered on from the newest.
    const std::vector<Generation> before = listGenerations(dataDir, ops);
    const bool first = before.empty();
    const int number = first ? 0 : std::max(before.front().number, 0) + 1;
    const std::string name = first ? std::string(kOriginal) : numberedName(kNumbered, number);
    // The directory of generations, when it is new, is a name in the data
    // directory that must last too.
    if (!written || !ops.renameDirectory(withoutSeparator(part), home + name) ||
        !ops.flushDirectory(home) || (made && !ops.flushDirectory(dataDir))) {
        removeWhole(ops, part);
        return false;
    }

    // The oldest numbered ones past the limit, each first renamed out of the
    // way so that none is ever seen half removed.
    int numbered = 0;
    bool removed = false;
    for (const Generation& g : listGenerations(dataDir, ops)) {
        if (g.number == 0 || ++numbered <= std::max(keep, 1)) {
            continue;
        }
        const std::string away = within(home, numberedName(kBeingRemoved, g.number), separator);
        if (ops.renameDirectory(withoutSeparator(g.directory), withoutSeparator(away))) {
            removeWhole(ops, away);
            removed = true;
        }
    }
    if (removed) {
        ops.flushDirectory(home);
    }
    return true;
}

}  // namespace rink
