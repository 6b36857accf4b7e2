#pragma once
// The names in a directory, sorted: what a test compares a directory with.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rink::test {

inline std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace rink::test
