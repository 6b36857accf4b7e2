// libFuzzer entry for the lock file of a game directory.
#include <cstdio>
#include <cstdlib>

#include "fuzz/lock_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rink::fuzz::checkLock(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "lock check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
