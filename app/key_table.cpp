#include "app/key_table.h"

#include <algorithm>
#include <utility>

namespace rink {

namespace {

// Where the actions begin: after "  ", the section's longest keys and a
// blank, and never before this column.
constexpr std::size_t kLeastActionColumn = 21;

void addEntry(std::vector<std::string>& lines, const KeyLine& entry, std::size_t actionColumn,
              std::size_t width) {
    std::string line = "  " + std::string(entry.keys);
    line.resize(actionColumn, ' ');
    std::string_view rest = entry.action;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        const std::size_t needed = line.size() + (first ? 0 : 1) + word.size();
        if (!first && needed > width) {
            lines.push_back(line);
            line = std::string(actionColumn, ' ');
            first = true;
        }
        if (!first) {
            line.push_back(' ');
        }
        line += word;
        first = false;
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> entryLines(const KeyLine* entries, std::size_t count, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t actionColumn = kLeastActionColumn;
    for (std::size_t i = 0; i < count; ++i) {
        actionColumn = std::max(actionColumn, entries[i].keys.size() + 3);
    }
    for (std::size_t i = 0; i < count; ++i) {
        addEntry(lines, entries[i], actionColumn, width);
    }
    return lines;
}

std::vector<std::string> keyListLines(std::size_t width) {
    std::vector<std::string> lines;
    for (const KeySection& section : kKeySections) {
        lines.emplace_back();
        lines.push_back(std::string(section.title) + ":");
        for (std::string& line : entryLines(section.lines, section.count, width)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace rink
