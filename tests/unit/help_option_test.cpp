// rinkwrt --help and --version, through the real program without a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/demo_fixture.h"
#include "support/program_run.h"

namespace rink {
namespace {

using test::runProgram;
using test::TempDir;

constexpr const char* kMouseFailure = "Mouse driver not installed.\a\n";

// The banner as the program prints it; its notice line is the program's own.
std::string banner() {
    const std::string out = runProgram({RINKWRT_BINARY}).out;
    const std::size_t second = out.find('\n');
    const std::size_t end = out.find('\n', second + 1);
    return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

TEST(HelpOption, PrintsBannerAndUsageAndTouchesNothing) {
    const std::string expectedBanner = banner();
    ASSERT_TRUE(expectedBanner.starts_with("Rinkwright v2.00\n"));
    const std::string usage =
        std::string("\nUsage:    ") + RINKWRT_BINARY +
        " [path]\nExamples: RINKWRT D:\\HOCKEY, RINKWRT D:\\HOCKEY\\DREAM.LP\n";
    for (const char* option : {"--help", "--version"}) {
        // Without a terminal the mouse test would fail; the option ends the
        // program before it, and so before any file is looked at.
        const test::ProgramRun run = runProgram({RINKWRT_BINARY, option});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_EQ(run.out, expectedBanner + usage) << option;
    }
}

// The program's own path in the usage lines is the bytes the system gave,
// not their code-page-437 glyphs; a control code in it does not reach the
// terminal.
TEST(HelpOption, UsageShowsTheProgramPathAsItsOwnBytes) {
    TempDir dir;
    const std::string folder = dir.file("r\xC3\xA9pertoire\x1B[7m");
    std::filesystem::create_directory(folder);
    std::filesystem::create_symlink(RINKWRT_BINARY, folder + "/rinkwrt");
    const test::ProgramRun run = runProgram({folder + "/rinkwrt", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string shown = dir.file("r\xC3\xA9pertoire?[7m/rinkwrt");
    EXPECT_NE(run.out.find("\nUsage:    " + shown + " [path]\n"), std::string::npos) << run.out;
}

// A directory that is named like an option, and anything else that starts
// with a dash, is still the database directory: without a terminal the
// program then stops at the mouse test, as for any directory.
TEST(HelpOption, OtherArgumentsKeepTheirMeaning) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("--help"));
    for (const char* argument : {"./--help", "-h", "--helpme"}) {
        const test::ProgramRun run = runProgram({RINKWRT_BINARY, argument}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << argument;
        EXPECT_TRUE(run.out.ends_with(kMouseFailure)) << argument << ": " << run.out;
        EXPECT_EQ(run.out.find("Usage:"), std::string::npos) << argument;
    }
}

}  // namespace
}  // namespace rink
