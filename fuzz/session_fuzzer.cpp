// libFuzzer entry for whole editing sessions.
#include <cstdio>
#include <cstdlib>

#include "fuzz/session_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rink::fuzz::checkSession(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "session check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
