#include "roster/load.h"
namespace rink {
LoadResult loadDatabase(RosterDatabase&, DataFiles&, const std::string&, FileOps&) { return LoadResult::attNotFound; }
}  // namespace rink
