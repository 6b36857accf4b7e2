// The real rinkwrt-csv program: exit codes, usage, and where its output goes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/program_run.h"
#include "tools/csv/csv_tool.h"

namespace rink {
namespace {

using test::runProgram;
using test::TempDir;

TEST(CsvProgram, ExitCodesAndMessages) {
    TempDir demo;
    demo.writeDemo();
    TempDir empty;
    const std::string bad = demo.file("bad.csv");
    std::ofstream(bad, std::ios::binary) << "team,player,SP\r\n1,1,61\r\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inErr;  // empty: nothing on standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"import", demo.path(), "--help"}, 0, ""},
        {{}, 2, "Usage: rinkwrt-csv export DIR [-o FILE]"},
        {{"frobnicate", demo.path()}, 2, "Usage:"},
        {{"export"}, 2, "Usage:"},
        {{"export", demo.path(), "-o"}, 2, "Usage:"},
        {{"export", demo.path(), "--dry-run"}, 2, "Usage:"},
        {{"import", demo.path()}, 2, "Usage:"},
        {{"import", demo.path(), bad, "--force"}, 2, "Usage:"},
        {{"export", empty.path()}, 1, "File ATT.DB not found"},
        {{"export", demo.path(), "-o", demo.path() + "/./KEY.DB"}, 1, "will not overwrite"},
        {{"import", demo.path(), empty.file("none.csv")}, 1, "cannot read"},
        {{"import", demo.path(), bad}, 1, "bad.csv: line 2, column 3 (SP)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {RINKWRT_CSV};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ProgramRun run = runProgram(args);
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << label;
        if (c.inErr.empty()) {
            EXPECT_EQ(run.err, "") << label;
            EXPECT_TRUE(run.out.starts_with("Usage: rinkwrt-csv")) << label;
        } else {
            EXPECT_NE(run.err.find(c.inErr), std::string::npos) << label << ": " << run.err;
            EXPECT_EQ(run.out, "") << label;
        }
    }
    EXPECT_EQ(test::readFileBytes(demo.file("KEY.DB")), test::demoKeyBytes());
}

TEST(CsvProgram, ExportGoesToStandardOutputOrToTheNamedFile) {
    TempDir dir;
    dir.writeDemo();
    const test::ProgramRun toStdout = runProgram({RINKWRT_CSV, "export", dir.path()});
    const test::ProgramRun toFile =
        runProgram({RINKWRT_CSV, "export", "-o", dir.file("out.csv"), dir.path()});
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_TRUE(toStdout.out.starts_with("team,team_name,player,kind,"));
    const std::vector<std::uint8_t> written = test::readFileBytes(dir.file("out.csv"));
    EXPECT_EQ(std::string(written.begin(), written.end()), toStdout.out);
}

bool anyPartIn(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().ends_with(".rinkwrt-part")) {
            return true;
        }
    }
    return false;
}

// An export that fails at any of its own file operations (a full disk at the
// write, a failed flush, create or rename) leaves the earlier FILE exactly
// as it was and no part beside it; only a failed flush of the directory
// comes after FILE holds the new export.
TEST(CsvProgram, AnExportThatCannotBeWrittenLeavesTheEarlierFile) {
    TempDir dir;
    dir.writeDemo();
    const std::string file = dir.file("out.csv");
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd', '\n'};
    const std::vector<std::string> args = {"export", dir.path(), "-o", file};
    std::vector<std::string> trace;
    {
        test::writeFileBytes(file, earlier);  // the same calls as every run below
        test::FaultyFileOps ops;
        ops.tracing = true;
        std::ostringstream out, err;
        ASSERT_EQ(runCsvTool(args, out, err, ops), kCsvExitOk) << err.str();
        trace = ops.trace;
    }
    const std::vector<std::uint8_t> exported = test::readFileBytes(file);
    const auto first = std::find_if(trace.begin(), trace.end(), [](const std::string& call) {
        return call.ends_with(".rinkwrt-part");
    });
    ASSERT_NE(first, trace.end());
    for (auto call = first; call != trace.end(); ++call) {
        SCOPED_TRACE(*call);
        test::writeFileBytes(file, earlier);
        test::FaultyFileOps ops;
        ops.failCall = static_cast<int>(call - trace.begin()) + 1;
        std::ostringstream out, err;
        EXPECT_EQ(runCsvTool(args, out, err, ops), kCsvExitFailed);
        EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
        EXPECT_EQ(test::readFileBytes(file),
                  call->starts_with("flush directory") ? exported : earlier);
        EXPECT_FALSE(anyPartIn(dir.path()));
    }

    // The real program, where the part's name is taken by a directory.
    test::writeFileBytes(file, earlier);
    std::filesystem::create_directory(dir.file("out.csv.rinkwrt-part"));
    const test::ProgramRun run = runProgram({RINKWRT_CSV, "export", dir.path(), "-o", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(test::readFileBytes(file), earlier);
#ifndef _WIN32
    // A device holds no earlier export: it is written as it stands.
    EXPECT_EQ(runProgram({RINKWRT_CSV, "export", dir.path(), "-o", "/dev/null"}).exitCode, 0);
#endif
}

#ifndef _WIN32
// Nothing in `text` that a terminal would act on: no control byte but the
// line end, no DEL, no C1 control, no invalid UTF-8.
bool terminalSafe(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((b < 0x20 && b != '\n') || b == 0x7F || (b == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            return false;
        }
        if (b >= 0x80) {
            // Only whole UTF-8 sequences.
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
            if (length == 0 || i + length > text.size()) {
                return false;
            }
            for (int k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                    return false;
                }
            }
            i += length - 1;
        }
    }
    return true;
}

// Crafted input meets a clean one-line message with its bytes escaped,
// exit code 1, untouched files and nothing on standard output.
TEST(CsvProgram, HostileInputGetsACleanMessageAndChangesNothing) {
    TempDir demo;
    demo.writeDemo();
    const std::string fifo = demo.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(demo.file("dir"));
    const std::string header = "team,player,last_name\r\n1,1,";
    struct Case {
        const char* label;
        std::string csv;   // written to a file, unless `path` is given
        std::string path;  // the FILE argument, or a shell command line for standard input
        std::string inErr;
    };
    const Case cases[] = {
        {"title and clear", header + "\"\x1b]0;owned\x07\x1b[2J\x1b[H\"\r\n", "",
         "\"\\x1b]0;owned\\x07\\x1b[2J\\x1b[H\" holds a character"},
        {"fake line", header + "\"a\r\nAll 630 rows imported OK\"\r\n", "",
         "\"a\\r\\nAll 630 rows imported OK\""},
        {"C1 control",
         header + "\xC2\x9B"
                  "2J\r\n",
         "", "\"\\xc2\\x9b2J\""},
        {"reversed text",
         header + "\xE2\x80\xAE"
                  "KO\r\n",
         "", "\"\\xe2\\x80\\xaeKO\""},
        {"invalid UTF-8", header + "\xFF\xFE\x1b\r\n", "", "\"\\xff\\xfe\\x1b\" is not UTF-8"},
        {"header", "team,player,\x1b[31mred\r\n", "", "unknown column \"\\x1b[31mred\""},
        {"long field", header + std::string(3 << 20, 'A') + "\x1b\r\n", "",
         "\"" + std::string(40, 'A') + "\"... (3145729 bytes) holds a character"},
        {"20 MB field", header + std::string(20 << 20, 'A') + "\r\n", "", "larger than 4 MiB"},
        {"formula", header + "=cmd|' /C calc'!A0\r\n", "",
         "\"=cmd|' /C calc'!A0\" is longer than 14 characters"},
        {"formula as team", "team,player\r\n=1+1,1\r\n", "", "\"=1+1\" is not a team"},
        {"directory", "", demo.file("dir"), "is a directory, not a CSV file"},
        {"device", "", "/dev/zero", "/dev/zero is not a regular file"},
        {"FIFO", "", fifo, "fifo is not a regular file"},
        {"escape in the name", "", demo.file("x\x1b[2J.csv"),
         "cannot read " + demo.file("x\\x1b[2J.csv")},
        {"endless standard input", "", "exec \"$0\" import \"$1\" - </dev/zero",
         "standard input is larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        if (path.empty()) {
            path = demo.file("hostile.csv");
            std::ofstream(path, std::ios::binary) << c.csv;
        }
        const test::ProgramRun run =
            path.starts_with("exec ")
                ? runProgram({"/bin/sh", "-c", path, RINKWRT_CSV, demo.path()})
                : runProgram({RINKWRT_CSV, "import", demo.path(), path});
        EXPECT_EQ(run.exitCode, 1) << c.label;
        EXPECT_EQ(run.out, "") << c.label;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << c.label << ": " << run.err;
        EXPECT_TRUE(terminalSafe(run.err)) << c.label << ": " << run.err;
        EXPECT_LT(run.err.size(), 1000u) << c.label;
    }
    EXPECT_EQ(test::readFileBytes(demo.file("ATT.DB")), test::demoAttBytes());
    EXPECT_EQ(test::readFileBytes(demo.file("KEY.DB")), test::demoKeyBytes());
}
#endif

// An empty directory argument is the root directory, as in the editor.
TEST(CsvProgram, AnEmptyDirectoryIsTheRoot) {
    TempDir cwd;
    cwd.writeDemo();
    const test::ProgramRun run = runProgram({RINKWRT_CSV, "export", ""}, cwd.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "rinkwrt-csv: : File ATT.DB not found\n");
    EXPECT_EQ(runProgram({RINKWRT_CSV, "export", "."}, cwd.path()).exitCode, 0);
}

#ifndef _WIN32
// Help and version that cannot reach standard output are failures, in all three programs.
TEST(ProgramOutput, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* program : {RINKWRT_BINARY, RINKWRT_CSV, RINKWRT_DEMO}) {
        for (const char* option : {"--help", "--version"}) {
            const std::string name = std::string(program) + " " + option;
            const test::ProgramRun fine = runProgram({program, option});
            EXPECT_EQ(fine.exitCode, 0) << name;
            EXPECT_NE(fine.out, "") << name;
            const test::ProgramRun full =
                runProgram({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", program, option});
            EXPECT_NE(full.exitCode, 0) << name;
            EXPECT_NE(full.exitCode, -1) << name;
        }
    }
}
#endif

}  // namespace
}  // namespace rink
