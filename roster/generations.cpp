#include "roster/generations.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <sstream>

#include "roster/file_names.h"
#include "roster/open_handle.h"
#include "roster/recovery_file.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kOriginal = "ORIGINAL";
constexpr std::string_view kNumbered = "GEN";
constexpr std::string_view kBeingMade = "NEW~";
constexpr std::string_view kBeingRemoved = "DEL";
constexpr std::string_view kInfo = "INFO";
constexpr std::string_view kJournalCopy = "RINKWRT.JNL";
constexpr std::string_view kInfoMagic = "RINKGEN 1";
constexpr std::size_t kNumberDigits = 5;
constexpr int kLastNumber = 99999;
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

// The number of a name: five digits after a prefix (GEN00001..GEN99999,
// DEL00001..); -1 for any other name.
int numberAfter(std::string_view prefix, std::string_view name) {
    const int n = NumberedName{prefix, kNumberDigits}.numberOf(name);
    return n > 0 ? n : -1;
}

// The number of a name GEN00001..GEN99999; 0 for ORIGINAL; -1 for others.
int numberOf(std::string_view name) {
    return name == kOriginal ? 0 : numberAfter(kNumbered, name);
}

// GEN00001, or DEL00001 for one on its way out.
std::string numberedName(std::string_view prefix, int number) {
    return NumberedName{prefix, kNumberDigits}.withNumber(number);
}

// The names this program gives the directories in RINKBAK, and the files
// in them: nothing else there is ever removed or listed.
enum class Shape : std::uint8_t { generation, beingMade, beingRemoved, recovery, other };

Shape shapeOf(std::string_view name) {
    if (numberOf(name) >= 0) {
        return Shape::generation;
    }
    if (name == kBeingMade ||
        (name.size() == kBeingMade.size() + 1 && name.starts_with(kBeingMade) &&
         name.back() >= '1' && name.back() <= '9')) {
        return Shape::beingMade;
    }
    if (numberAfter(kBeingRemoved, name) > 0) {
        return Shape::beingRemoved;
    }
    // Recovery files moved aside: ours, but no generation, never removed here.
    return kSetAsideRecovery.numberOf(name) > 0 ? Shape::recovery : Shape::other;
}

bool fileOfOurs(std::string_view name) {
    return name == "ATT.DB" || name == "KEY.DB" || name == kInfo || name == kJournalCopy;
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

// A directory of ours: no link, and holding nothing but the files a
// generation holds, none of them a link. Anything else in RINKBAK is the
// user's, whatever its name.
bool ourDirectory(FileOps& ops, const std::string& dir, std::vector<std::string>& names) {
    if (ops.entryKind(withoutSeparator(dir)) != EntryKind::directory ||
        !ops.listDirectory(withoutSeparator(dir), names)) {
        return false;
    }
    return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        return fileOfOurs(name) && ops.entryKind(dir + name) == EntryKind::file;
    });
}

// Empties a directory of the files a generation holds, then removes it;
// one that is not ours (see ourDirectory) is left as it is.
bool removeWhole(FileOps& ops, const std::string& dir) {
    std::vector<std::string> names;
    if (!ourDirectory(ops, dir, names)) {
        return false;
    }
    bool removed = true;
    for (const std::string& name : names) {
        removed = ops.removeFile(dir + name) && removed;
    }
    return removed && ops.removeDirectory(withoutSeparator(dir));
}

MadeBy madeByOf(std::string_view word) {
    return word == "import"    ? MadeBy::import
           : word == "restore" ? MadeBy::restore
           : word == "demo"    ? MadeBy::demo
                               : MadeBy::editor;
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
        case MadeBy::demo:
            return "demo";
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

namespace {

// What RINKBAK holds, sorted by what this program may do with it.
struct Home {
    std::string path;  // with its separator
    bool listed = false;
    std::vector<Generation> ours;     // whole generations, in no order
    std::vector<std::string> parts;   // NEW~ and DELnnnnn of ours, to be cleared
    std::vector<std::string> others;  // names left alone
    std::set<int> taken;              // every GEN number in use, ours or not
    std::set<int> foreignTaken;       // those used by what is not ours
    bool originalTaken = false;
};

Home scanHome(const std::string& dataDir, FileOps& ops) {
    const char separator = separatorOf(dataDir);
    Home home;
    home.path = homeOf(dataDir, ops);
    std::vector<std::string> names;
    home.listed = ops.listDirectory(withoutSeparator(home.path), names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const Shape shape = shapeOf(name);
        if (shape == Shape::recovery) {
            continue;
        }
        const std::string dir = within(home.path, name, separator);
        std::vector<std::string> inside;
        const bool ours = shape != Shape::other && ourDirectory(ops, dir, inside);
        if (shape == Shape::generation) {
            const int number = numberOf(name);
            home.originalTaken = home.originalTaken || number == 0;
            home.taken.insert(number);
            if (!ours) {
                home.foreignTaken.insert(number);
            }
        }
        if (!ours) {
            home.others.push_back(name);
        } else if (shape == Shape::generation) {
            Generation g;
            g.number = numberOf(name);
            g.directory = dir;
            home.ours.push_back(g);
        } else {
            home.parts.push_back(dir);
        }
    }
    return home;
}

// The first number from `from` on that no name has.
int freeNumber(int from, const std::set<int>& taken) {
    while (taken.count(from) != 0) {
        ++from;
    }
    return from;
}

// Gives the numbered generations the lowest free numbers again, oldest
// first, so that a new one can follow the newest within five digits. Each
// rename is one step and each moves one to a number below every one not
// yet moved, so that the numbers keep the order of age whatever stops it.
bool renumber(Home& home, char separator, FileOps& ops) {
    std::vector<Generation> numbered;
    for (const Generation& g : home.ours) {
        if (g.number > 0) {
            numbered.push_back(g);
        }
    }
    std::sort(numbered.begin(), numbered.end(),
              [](const Generation& a, const Generation& b) { return a.number < b.number; });
    int target = 0;
    bool moved = true;
    for (const Generation& g : numbered) {
        target = freeNumber(target + 1, home.foreignTaken);
        if (target == g.number) {
            continue;
        }
        const std::string to = within(home.path, numberedName(kNumbered, target), separator);
        if (!ops.renameDirectory(withoutSeparator(g.directory), withoutSeparator(to))) {
            moved = false;
            break;
        }
    }
    return ops.flushDirectory(home.path) && moved;
}

// NEW~, or NEW~1..NEW~9 where something not ours has that name.
std::string partNameIn(const Home& home) {
    std::string partName(kBeingMade);
    for (char spare = '1'; spare <= '9' && std::find(home.others.begin(), home.others.end(),
                                                     partName) != home.others.end();
         ++spare) {
        partName = std::string(kBeingMade) + spare;
    }
    return partName;
}

// The generation's files and its information, written whole into `part`.
bool writePart(const std::string& part, std::span<const GenerationFile> files, MadeBy madeBy,
               std::int64_t time, FileOps& ops) {
    std::ostringstream info;
    info << kInfoMagic << '\n' << madeByText(madeBy) << '\n' << time << '\n';
    const std::string infoText = info.str();
    bool written = ops.makeDirectory(withoutSeparator(part));
    for (const GenerationFile& file : files) {
        written = written && fileOfOurs(file.name) && file.bytes != nullptr &&
                  writeWhole(ops, part + std::string(file.name), *file.bytes);
    }
    return written &&
           writeWhole(ops, part + std::string(kInfo), Bytes(infoText.begin(), infoText.end())) &&
           ops.flushDirectory(part);
}

int newestNumber(const Home& home) {
    int newest = 0;
    for (const Generation& g : home.ours) {
        newest = std::max(newest, g.number);
    }
    return newest;
}

// The oldest numbered generations past the limit, each first renamed out
// of the way so that none is ever seen half removed.
void removeOldest(const std::string& dataDir, const Home& home, char separator, int keep,
                  FileOps& ops) {
    int numbered = 0;
    bool removed = false;
    for (const Generation& g : listGenerations(dataDir, ops)) {
        if (g.number == 0 || ++numbered <= std::max(keep, 1)) {
            continue;
        }
        // DEL with the generation's number, or the first free one where
        // something not ours has that name.
        std::string away = within(home.path, numberedName(kBeingRemoved, g.number), separator);
        for (int spare = 1; spare < 100 && ops.entryKind(withoutSeparator(away)) != EntryKind::none;
             ++spare) {
            away = within(home.path, numberedName(kBeingRemoved, spare), separator);
        }
        if (ops.renameDirectory(withoutSeparator(g.directory), withoutSeparator(away))) {
            removeWhole(ops, away);
            removed = true;
        }
    }
    if (removed) {
        ops.flushDirectory(home.path);
    }
}

bool keepFiles(const std::string& dataDir, std::span<const GenerationFile> files, MadeBy madeBy,
               std::int64_t time, int keep, FileOps& ops) {
    const char separator = separatorOf(dataDir);
    Home home = scanHome(dataDir, ops);
    const bool made = !home.listed;
    if (made && !ops.makeDirectory(withoutSeparator(home.path))) {
        return false;
    }
    // What a crash left half made or half removed is nobody's generation.
    for (const std::string& part : home.parts) {
        removeWhole(ops, part);
    }

    const std::string part = within(home.path, partNameIn(home), separator);
    bool written = writePart(part, files, madeBy, time, ops);

    // The first ever is the original; the others are numbered on from the
    // newest, past any name that is not ours.
    const bool first = home.ours.empty() && !home.originalTaken;
    int number = first ? 0 : freeNumber(newestNumber(home) + 1, home.taken);
    if (written && number > kLastNumber) {
        written = renumber(home, separator, ops);
        home = scanHome(dataDir, ops);
        number = freeNumber(newestNumber(home) + 1, home.taken);
    }
    const std::string name = first ? std::string(kOriginal) : numberedName(kNumbered, number);
    // The directory of generations, when it is new, is a name in the data
    // directory that must last too.
    if (!written || number > kLastNumber ||
        !ops.renameDirectory(withoutSeparator(part), home.path + name) ||
        !ops.flushDirectory(home.path) || (made && !ops.flushDirectory(dataDir))) {
        removeWhole(ops, part);
        return false;
    }

    removeOldest(dataDir, home, separator, keep, ops);
    return true;
}

}  // namespace

std::vector<Generation> listGenerations(const std::string& dataDir, FileOps& ops) {
    std::vector<Generation> out = scanHome(dataDir, ops).ours;
    for (Generation& g : out) {
        readInfo(ops, g.directory, g);
    }
    // Newest first; the original, whatever its time, last.
    std::sort(out.begin(), out.end(), [](const Generation& a, const Generation& b) {
        return (a.number == 0) != (b.number == 0) ? b.number == 0 : a.number > b.number;
    });
    return out;
}

RawRead readRaw(FileOps& ops, const std::string& path, Bytes& bytes) {
    constexpr std::size_t kLongestKept = std::size_t{16} << 20;
    // Only a sure "nothing there" is a missing file: a question that fails
    // must not let the file go unkept.
    switch (ops.entryKind(path)) {
        case EntryKind::none:
            return RawRead::missing;
        case EntryKind::file:
        case EntryKind::link:
            break;
        case EntryKind::directory:
        case EntryKind::other:
        case EntryKind::unknown:
            return RawRead::failed;
    }
    const OpenHandle file(ops, ops.dosOpen(path, OpenMode::readOnly));
    return file.isOpen() && readToEnd(ops, file.get(), kLongestKept, bytes) &&
                   bytes.size() <= kLongestKept
               ? RawRead::read
               : RawRead::failed;
}

std::vector<std::string> strangersInGenerations(const std::string& dataDir, FileOps& ops) {
    const Home home = scanHome(dataDir, ops);
    std::vector<std::string> paths;
    for (const std::string& name : home.others) {
        paths.push_back(home.path);
        paths.back() += name;
    }
    return paths;
}

bool keepGeneration(const std::string& dataDir, const Bytes& att, const Bytes& key, MadeBy madeBy,
                    std::int64_t time, int keep, FileOps& ops) {
    const GenerationFile both[] = {{"ATT.DB", &att}, {"KEY.DB", &key}};
    return keepFiles(dataDir, both, madeBy, time, keep, ops);
}

bool keepGenerationOf(const std::string& dataDir, std::span<const GenerationFile> files,
                      MadeBy madeBy, std::int64_t time, int keep, FileOps& ops) {
    return keepFiles(dataDir, files, madeBy, time, keep, ops);
}

std::string newestGenerationName(const std::string& dataDir, FileOps& ops) {
    const std::vector<Generation> generations = listGenerations(dataDir, ops);
    if (generations.empty()) {
        return {};
    }
    std::string dir = generations.front().directory;
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) {
        dir.pop_back();
    }
    const std::size_t cut = dir.find_last_of("/\\");
    return std::string(kGenerationsName) + "/" +
           (cut == std::string::npos ? dir : dir.substr(cut + 1));
}

}  // namespace rink
