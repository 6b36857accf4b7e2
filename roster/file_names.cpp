#include "roster/file_names.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#endif

namespace rink {

#ifdef _WIN32
// The file system itself ignores case there.
std::string resolveDataFile(const std::string& dataDir, std::string_view name) {
    return dataDir + std::string(name);
}
#else
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string resolveDataFile(const std::string& dataDir, std::string_view name) {
    std::string exact = dataDir + std::string(name);
    struct stat st {};
    // Any answer but "no such entry" (a dangling link, no permission) leaves
    // the exact name to the open, which then decides.
    if (::lstat(exact.c_str(), &st) == 0 || errno != ENOENT) {
        return exact;
    }
    const std::string dir = dataDir.empty() ? std::string(".") : dataDir;
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) {
        return exact;
    }
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(d.get())) {
        if (equalIgnoringAsciiCase(entry->d_name, name)) {
            found = entry->d_name;
            ++matches;
        }
    }
    // Two case variants: guessing could write the wrong one.
    return matches == 1 ? dataDir + found : exact;
}

#endif

}  // namespace rink
