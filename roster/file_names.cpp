#include "roster/file_names.h"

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

}  // namespace rink
