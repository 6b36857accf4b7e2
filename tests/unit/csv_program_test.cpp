// The real rinkwrt-csv program: exit codes, usage, and where its output goes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/demo_fixture.h"
#include "support/program_run.h"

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

}  // namespace
}  // namespace rink
