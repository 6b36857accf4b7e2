// Every committed fuzz input, the seeds and the inputs of every crash found,
// still passes its fuzzer's check in the normal build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/csv_check.h"
#include "fuzz/journal_check.h"
#include "fuzz/load_check.h"
#include "fuzz/lock_check.h"
#include "fuzz/sequence_check.h"
#include "fuzz/session_check.h"
#include "support/demo_fixture.h"

namespace rink {
namespace {

struct Fuzzer {
    const char* name;
    std::string (*check)(const std::uint8_t*, std::size_t);
};

void PrintTo(const Fuzzer& f, std::ostream* os) {
    *os << f.name;
}

class FuzzInputs : public testing::TestWithParam<Fuzzer> {};

TEST_P(FuzzInputs, PassTheirCheck) {
    const std::filesystem::path root = RINKWRT_FUZZ_INPUTS;
    int seeds = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path dir = root / kind / GetParam().name;
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const std::vector<std::uint8_t> input = test::readFileBytes(entry.path().string());
            EXPECT_EQ(GetParam().check(input.data(), input.size()), "") << entry.path();
            seeds += std::string(kind) == "corpus";
        }
    }
    EXPECT_GT(seeds, 0) << "no seed corpus for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, FuzzInputs,
                         testing::Values(Fuzzer{"load_fuzzer", fuzz::checkLoad},
                                         Fuzzer{"sequence_fuzzer", fuzz::checkSequences},
                                         Fuzzer{"session_fuzzer", fuzz::checkSession},
                                         Fuzzer{"journal_fuzzer", fuzz::checkJournal},
                                         Fuzzer{"csv_fuzzer", fuzz::checkCsv},
                                         Fuzzer{"lock_fuzzer", fuzz::checkLock}),
                         [](const testing::TestParamInfo<Fuzzer>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace rink
