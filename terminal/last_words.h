#pragma once
// Writes the prepared last words (the recovery file) with async-signal-safe
// calls only: from a signal handler, or as a lost terminal ends the program.
namespace rink {

void writeLastWordsNow();

}  // namespace rink
