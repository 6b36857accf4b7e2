#pragma once
// The environment that slows a program's writes to regular files (the
// preloaded library of support/preload/), for a test that must land a signal
// or a kill in the middle of a save.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace rink::test {

// A static program (the Linux archive's build) starts without the dynamic
// loader, so that no preloaded library reaches it.
#ifdef RINKWRT_STATIC_PROGRAMS
inline constexpr bool kSlowIoReachesPrograms = false;
#else
inline constexpr bool kSlowIoReachesPrograms = true;
#endif

using Environment = std::vector<std::pair<std::string, std::string>>;

// `delayMs` before each write and flush of a file whose path contains `match`
// (every regular file when empty); each slowed call is first logged as a line
// in `traceFile` when that is given.
inline Environment slowIoEnvironment(int delayMs, const std::string& match = "",
                                     const std::string& traceFile = "") {
    // A sanitizer build wants its runtime first among the loaded libraries;
    // the preloaded one is built without it and runs fine ahead of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    asanOptions += "verify_asan_link_order=0";
    Environment env = {{"LD_PRELOAD", RINKWRT_SLOW_IO_PRELOAD},
                       {"ASAN_OPTIONS", asanOptions},
                       {"RINKWRT_SLOW_IO_MS", std::to_string(delayMs)}};
    if (!match.empty()) {
        env.emplace_back("RINKWRT_SLOW_IO_MATCH", match);
    }
    if (!traceFile.empty()) {
        env.emplace_back("RINKWRT_SLOW_IO_TRACE", traceFile);
    }
    return env;
}

}  // namespace rink::test
