#pragma once
// Two databases compared field by field, in the lines of an import's dry
// run, and byte by byte where the editor interprets nothing: the bytes after
// a name's NUL, the other uninterpreted bytes of each record, the records
// that belong to no team, and the length of each file.
#include <string>
#include <vector>

#include "roster/database.h"

namespace rink {

// One line per difference, "before -> after" from `a` to `b`; none when the
// two are the same byte for byte.
std::vector<std::string> diffRosters(const RosterDatabase& a, const RosterDatabase& b);

}  // namespace rink
