#pragma once
// Where a database file lies in its directory. Game directories copied from
// DOS media often carry lower-case names, which a case-sensitive file system
// does not match.
#include <string>
#include <string_view>

namespace rink {

// dataDir + name when an entry of that exact name exists; otherwise dataDir +
// the one entry whose name equals `name` ignoring ASCII case. When none or
// several match, dataDir + name, which then does not open.
std::string resolveDataFile(const std::string& dataDir, std::string_view name);

}  // namespace rink
