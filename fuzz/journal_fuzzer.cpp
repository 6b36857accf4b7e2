// libFuzzer entry for start-up recovery from a journal.
#include <cstdio>
#include <cstdlib>

#include "fuzz/journal_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rink::fuzz::checkJournal(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "journal check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
