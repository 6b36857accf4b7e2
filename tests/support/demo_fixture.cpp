#include "support/demo_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "roster/teams.h"
#include "tools/demo/demo_database.h"

namespace rink::test {
namespace {

template <std::size_t N>
std::size_t take(Record<N>& slot, const std::vector<std::uint8_t>& file, std::size_t at) {
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), N, slot.bytes.begin());
    slot.byteCount = static_cast<std::uint8_t>(N);
    return at + N;
}

}  // namespace

std::vector<std::uint8_t> demoAttBytes(unsigned seed) {
    return demo::makeDemoDatabase(seed).att;
}

std::vector<std::uint8_t> demoKeyBytes(unsigned seed) {
    return demo::makeDemoDatabase(seed).key;
}

void loadDemoInto(RosterDatabase& db, unsigned seed) {
    const demo::DemoFiles files = demo::makeDemoDatabase(seed);
    db = RosterDatabase{};
    std::size_t at = 0;
    int skater = 0;
    int goalie = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int i = 0; i < skaterCount(t); ++i) {
            at = take(db.skater(++skater), files.att, at);
        }
        for (int i = 0; i < goalieCount(t); ++i) {
            at = take(db.goalie(++goalie), files.att, at);
        }
    }
    while (skater < kSkaterRecordsInFile) {
        at = take(db.skater(++skater), files.att, at);
    }
    while (goalie < kGoalieRecordsInFile) {
        at = take(db.goalie(++goalie), files.att, at);
    }
    for (int k = 1; k <= kKeyRecordsInFile; ++k) {
        take(db.key(k), files.key, static_cast<std::size_t>(k - 1) * KeyRecord::size);
    }
}

void takeFilesOnDiskAsLoaded(DataFiles& files, FileOps& ops) {
    for (auto [path, state] :
         {std::pair{&files.attPath, &files.att}, {&files.keyPath, &files.key}}) {
        const int handle = ops.dosOpen(*path, OpenMode::readOnly);
        if (handle < 0 || !ops.identify(handle, state->identity)) {
            throw std::runtime_error("cannot identify " + *path);
        }
        state->loaded.assign(state->identity.size, 0);
        const int n =
            ops.dosRead(handle, state->loaded.data(), static_cast<int>(state->identity.size));
        ops.dosClose(handle);
        if (n != static_cast<int>(state->identity.size)) {
            throw std::runtime_error("cannot read " + *path);
        }
        state->onDisk = state->loaded;
        state->link = ops.isLink(*path);
    }
}

void ageFile(const std::string& path) {
#ifdef _WIN32
    // Twenty years back; no link of the name is expected there.
    std::error_code error;
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20),
        error);
    if (error) {
        throw std::runtime_error("cannot set the time of " + path);
    }
#else
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("cannot set the time of " + path);
    }
#endif
}

DataFiles filesIn(const TempDir& dir) {
    DataFiles files;
    files.attPath = dir.file("ATT.DB");
    files.keyPath = dir.file("KEY.DB");
    files.dataDir = dir.path() + "/";
    takeFilesOnDiskAsLoaded(files);
    return files;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

TempDir::TempDir() {
#ifdef _WIN32
    // No mkdtemp there: a random name that create_directory must make anew.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("rinkwrt-" + std::to_string(random()));
        if (std::filesystem::create_directory(dir)) {
            path_ = dir.string();
        }
    }
    if (path_.empty()) {
        throw std::runtime_error("cannot make a temporary directory");
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "rinkwrt-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken permissions away; give them back so that all goes.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::writeDemo(unsigned seed) const {
    const demo::DemoFiles files = demo::makeDemoDatabase(seed);
    writeFileBytes(file("ATT.DB"), files.att);
    writeFileBytes(file("KEY.DB"), files.key);
}

}  // namespace rink::test
