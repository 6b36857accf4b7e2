#pragma once
// Every byte in which two databases differ, over all slots of all three
// tables (trailer and unused slots included), as "key 20 byte 1: 11" lines.
#include <string>
#include <vector>

#include "roster/database.h"

namespace rink::test {

namespace detail {

template <typename Table>
void addChanges(std::vector<std::string>& out, const char* table, const Table& before,
                const Table& after) {
    for (std::size_t slot = 0; slot < before.size(); ++slot) {
        for (std::size_t b = 0; b < before[slot].bytes.size(); ++b) {
            if (before[slot].bytes[b] != after[slot].bytes[b]) {
                out.push_back(std::string(table) + " " + std::to_string(slot) + " byte " +
                              std::to_string(b) + ": " + std::to_string(after[slot].bytes[b]));
            }
        }
        if (before[slot].byteCount != after[slot].byteCount) {
            out.push_back(std::string(table) + " " + std::to_string(slot) +
                          " byteCount: " + std::to_string(after[slot].byteCount));
        }
    }
}

}  // namespace detail

inline std::vector<std::string> changedBytes(const RosterDatabase& before,
                                             const RosterDatabase& after) {
    std::vector<std::string> out;
    detail::addChanges(out, "key", before.keys, after.keys);
    detail::addChanges(out, "skater", before.skaters, after.skaters);
    detail::addChanges(out, "goalie", before.goalies, after.goalies);
    return out;
}

}  // namespace rink::test
