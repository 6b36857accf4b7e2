// libFuzzer entry for the terminal input parser.
#include <cstdio>
#include <cstdlib>

#include "fuzz/sequence_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rink::fuzz::checkSequences(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "sequence check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
