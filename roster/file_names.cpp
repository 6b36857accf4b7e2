#include "roster/file_names.h"

#include <algorithm>
#include <vector>

namespace rink {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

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

std::string resolveDataFile(const std::string& dataDir, std::string_view name, FileOps& ops) {
    const std::vector<std::string> variants = ops.caseVariants(dataDir, name);
    // Two case variants: guessing could write the wrong one.
    return variants.size() == 1 ? dataDir + variants.front() : dataDir + std::string(name);
}

std::vector<std::string> caseTwins(const std::string& dataDir, std::string_view name,
                                   FileOps& ops) {
    std::vector<std::string> names;
    if (!ops.listDirectory(dataDir, names)) {
        return {};
    }
    std::erase_if(names, [&](const std::string& n) { return !equalIgnoringAsciiCase(n, name); });
    if (names.size() < 2) {
        return {};
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string caseTwinsText(const std::vector<std::string>& twins, std::string_view name) {
    std::string text = "Two files are " + std::string(name) + ": ";
    for (std::size_t i = 0; i < twins.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == twins.size() ? " and " : ", ") + twins[i];
    }
    return text + " (keep one of them)";
}

}  // namespace rink
