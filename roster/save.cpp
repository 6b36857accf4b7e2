#include "roster/save.h"
namespace rink {
bool writeDatabase(const RosterDatabase&, const DataFiles&, FileOps&) { return false; }
}  // namespace rink
