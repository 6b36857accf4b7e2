// libFuzzer entry for the loader.
#include <cstdio>
#include <cstdlib>

#include "fuzz/load_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rink::fuzz::checkLoad(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "load check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
