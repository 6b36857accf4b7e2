// rinkwrt --help and --version, through the real program without a terminal.
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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
        const std::string wanted = expectedBanner + usage;
        if (std::string_view(option) == "--version") {
            EXPECT_EQ(run.out, wanted);
        } else {
            EXPECT_TRUE(run.out.starts_with(wanted + "\nOptions:\n")) << run.out;
        }
    }
}

// The first cell of every row of the README's key and mouse tables, without
// its backticks and arrow glyphs.
std::vector<std::string> readmeTableEntries() {
    const std::filesystem::path readme =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
    std::ifstream in(readme);
    std::vector<std::string> entries;
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) {
            section = line.substr(3);
        }
        const bool table = section == "Keys" || section == "Mouse";
        if (!table || !line.starts_with("| ") || line.starts_with("| Key ") ||
            line.starts_with("| Where ") || line.starts_with("| Mark ")) {
            continue;
        }
        std::string cell;
        for (const char ch : line.substr(2, line.find(" |", 1) - 2)) {
            if (ch != '`' && static_cast<unsigned char>(ch) < 0x80) {
                cell.push_back(ch);
            }
        }
        cell.erase(0, cell.find_first_not_of(' '));
        entries.push_back(cell);
    }
    return entries;
}

TEST(HelpOption, NamesEveryKeyAndMouseActionOfTheReadme) {
    const std::string out = runProgram({RINKWRT_BINARY, "--help"}).out;
    const std::vector<std::string> entries = readmeTableEntries();
    EXPECT_GE(entries.size(), 18u) << "both tables read";
    // Each at the start of a line of its own, followed by its action (or, for
    // the mouse, by its button).
    for (const std::string& entry : entries) {
        const bool found = out.find("\n  " + entry + " ") != std::string::npos ||
                           out.find("\n  " + entry + ",") != std::string::npos;
        EXPECT_TRUE(found) << entry;
    }
}

// Every option that the command line takes is listed, with its argument,
// and the manual has it too; and each of them is taken as the option it is.
TEST(HelpOption, ListsEveryOptionThatTheCommandLineTakes) {
    const std::string out = runProgram({RINKWRT_BINARY, "--help"}).out;
    const std::size_t options = out.find("\nOptions:\n");
    ASSERT_NE(options, std::string::npos) << out;
    const std::string listed = out.substr(options, out.find("\nKeys:\n") - options);
    std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                     "docs/man/rinkwrt.1");
    std::string manual;
    for (std::string line; std::getline(in, line);) {
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-")) {
            line.erase(at, 1);
        }
        manual += line + "\n";
    }
    for (const CommandOption& option : kCommandOptions) {
        const std::string name(option.name);
        EXPECT_NE(listed.find("\n  " + std::string(option.listed.keys) + " "), std::string::npos)
            << name << " in:" << listed;
        EXPECT_TRUE(option.listed.keys.starts_with(option.name)) << name;
        EXPECT_NE(manual.find(name), std::string::npos) << name << " is not in the manual";

        const char* argv[] = {"rinkwrt", option.name.data(), "7", nullptr};
        const CommandLine line = commandLineOf(option.kind == OptionKind::keep ? 3 : 2, argv);
        EXPECT_TRUE(line.operands.empty()) << name << " was taken for the directory";
        EXPECT_FALSE(line.badKeep) << name;
        switch (option.kind) {
            case OptionKind::noBackup:
                EXPECT_TRUE(line.noBackup);
                break;
            case OptionKind::keep:
                EXPECT_EQ(line.keep, 7);
                break;
            case OptionKind::help:
                EXPECT_TRUE(line.help);
                break;
            case OptionKind::version:
                EXPECT_TRUE(line.version);
                break;
        }
    }
    // After the directory, --help is one of the further arguments, which are ignored.
    const char* after[] = {"rinkwrt", "game", "--help", nullptr};
    const CommandLine line = commandLineOf(3, after);
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.operands.front(), "game");
}

// The program's own path in the usage lines is the bytes the system gave,
// not their code-page-437 glyphs; a control code in it does not reach the
// terminal.
TEST(HelpOption, UsageShowsTheProgramPathAsItsOwnBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "file names there are UTF-16 and take no control codes";
#endif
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
