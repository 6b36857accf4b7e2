// libFuzzer entry for the CSV import.
#include <cstdio>
#include <cstdlib>

#include "fuzz/csv_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rink::fuzz::checkCsv(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "csv check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
