#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/program_run.h"
#include "support/scripted_backend.h"
#ifndef _WIN32
#include "support/terminal_run.h"
#endif

namespace rink {
namespace {

using test::ProgramRun;
#ifndef _WIN32
using test::runOnTerminal;
#endif
using test::runProgram;
using test::TempDir;

constexpr const char* kProgram = "/opt/games/bin/rinkwrt";
constexpr char kBell = '\a';
constexpr uint8_t kF10 = 68;
#ifdef _WIN32
constexpr char kAppendedSeparator = '\\';
#else
constexpr char kAppendedSeparator = '/';
#endif

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> usageLines(const std::string& program) {
    return {"", "Usage:    " + program + " [path]",
            "Examples: RINKWRT D:\\HOCKEY, RINKWRT D:\\HOCKEY\\DREAM.LP"};
}

enum class Files { demo, none, noAtt, noKey, attCorrupted, keyCorrupted };

void prepare(const TempDir& dir, Files files) {
    if (files == Files::none) {
        return;
    }
    dir.writeDemo();
    switch (files) {
        case Files::noAtt:
            std::filesystem::remove(dir.file("ATT.DB"));
            break;
        case Files::noKey:
            std::filesystem::remove(dir.file("KEY.DB"));
            break;
        case Files::attCorrupted:
            std::filesystem::resize_file(dir.file("ATT.DB"), 12464);
            break;
        case Files::keyCorrupted:
            std::filesystem::resize_file(dir.file("KEY.DB"), 35049);
            break;
        default:
            break;
    }
}

// The start-up failures, each with the lines it prints below the banner.
struct FailureCase {
    const char* label;
    bool mouse;
    Files files;
    std::vector<std::string> lines;  // after the banner; usage lines added when `usage`
    bool usage;
};

// Test names show the label, not the bytes of the case.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<FailureCase> failureCases() {
    const std::string bell(1, kBell);
    return {
        {"no_mouse", false, Files::demo, {"Mouse driver not installed." + bell}, false},
        {"no_mouse_no_files", false, Files::none, {"Mouse driver not installed." + bell}, false},
        {"att_not_found", true, Files::noAtt, {"File ATT.DB not found" + bell}, true},
        {"no_files", true, Files::none, {"File ATT.DB not found" + bell}, true},
        {"att_corrupted", true, Files::attCorrupted, {"File ATT.DB is corrupted" + bell}, false},
        {"key_not_found", true, Files::noKey, {"File KEY.DB not found" + bell}, true},
        {"key_corrupted", true, Files::keyCorrupted, {"File KEY.DB is corrupted" + bell}, false},
    };
}

std::vector<std::string> expectedAfterBanner(const FailureCase& c, const std::string& program) {
    std::vector<std::string> lines = c.lines;
    if (c.usage) {
        for (const std::string& u : usageLines(program)) {
            lines.push_back(u);
        }
    }
    return lines;
}

struct EditorRun {
    explicit EditorRun(bool mouse)
        : backend(mouse), state(std::make_unique<EditorState>(backend, ops)) {}
    int start(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        argv.reserve(args.size() + 1);
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        argv.push_back(nullptr);
        return runEditor(*state, static_cast<int>(args.size()), argv.data());
    }
    ScriptedBackend backend;
    test::FaultyFileOps ops;
    std::unique_ptr<EditorState> state;
};

class StartupFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailures, PrintLinesAndEndWithOne) {
    const FailureCase& c = GetParam();
    TempDir dir;
    prepare(dir, c.files);
    EditorRun run(c.mouse);
    run.ops.tracing = true;
    EXPECT_EQ(run.start({kProgram, dir.path()}), 1);

    std::vector<std::string> lines = linesOf(run.backend.plainOutput());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Rinkwright v2.00");
    EXPECT_FALSE(lines[1].empty());
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, expectedAfterBanner(c, kProgram));
    // The lines stay on the normal screen: no full-screen session began.
    EXPECT_EQ(run.backend.presents(), 0);
    if (!c.mouse) {
        EXPECT_EQ(run.ops.opens, 0);  // the mouse test comes before any file
    }
    EXPECT_TRUE(run.ops.openHandles.empty());
    // Nothing written but, beside a file of the game, the lock's record of
    // who held it.
    for (const std::string& call : run.ops.trace) {
        if (call.starts_with("write ") || call.starts_with("create ") ||
            call.starts_with("rename ") || call.starts_with("remove ")) {
            EXPECT_TRUE(call.starts_with("write ") && call.ends_with("RINKWRT.LCK")) << call;
        }
    }
    EXPECT_LE(run.ops.writes, 2);  // the record, and its blanking when the lock goes
}

INSTANTIATE_TEST_SUITE_P(Table, StartupFailures, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& p) {
                             return std::string(p.param.label);
                         });

// The directory argument with or without its "/", and a second argument
// that is ignored, all name the same files.
TEST(Startup, DirectoryArgument) {
    TempDir dir;
    dir.writeDemo();
    const std::string appended = dir.path() + kAppendedSeparator;
    for (const auto& [args, dataDir] :
         {std::pair{std::vector<std::string>{kProgram, dir.path()}, appended},
          std::pair{std::vector<std::string>{kProgram, dir.path() + "/"}, dir.path() + "/"},
          std::pair{std::vector<std::string>{kProgram, dir.path(), "/nowhere"}, appended}}) {
        EditorRun run(true);
        run.backend.extended(kF10);
        EXPECT_EQ(run.start(args), 0);
        EXPECT_EQ(run.state->dataDir, dataDir);
        EXPECT_EQ(run.state->files.attPath, dataDir + "ATT.DB");
        EXPECT_EQ(run.state->files.keyPath, dataDir + "KEY.DB");
    }
}

#ifdef _WIN32
// Either separator ends a directory there; a bare drive is its root.
TEST(Startup, WindowsDirectoryForms) {
    for (const auto& [argument, dataDir] :
         {std::pair{"D:", "D:\\"}, std::pair{"D:\\HOCKEY", "D:\\HOCKEY\\"},
          std::pair{"D:\\HOCKEY\\", "D:\\HOCKEY\\"}, std::pair{"D:/HOCKEY/", "D:/HOCKEY/"},
          std::pair{"hockey", "hockey\\"}}) {
        EditorRun run(false);
        EXPECT_EQ(run.start({kProgram, argument}), 1);
        EXPECT_EQ(run.state->dataDir, dataDir) << argument;
    }
}
#endif

TEST(Startup, NoArgumentUsesCurrentDirectory) {
    TempDir dir;
    dir.writeDemo();
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EditorRun run(true);
    run.backend.extended(kF10);
    const int code = run.start({kProgram});
    std::filesystem::current_path(old);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.state->dataDir, "");
    EXPECT_EQ(run.state->files.attPath, "ATT.DB");
}

// F10 ends the run: the banner once more on a cleared screen, "No bubbles."
// and exit code 0; what start-up printed before the first screen is gone.
TEST(Startup, ExitAfterMainLoop) {
    TempDir dir;
    dir.writeDemo();
    EditorRun run(true);
    run.ops.tracing = true;
    run.backend.extended(kF10);
    EXPECT_EQ(run.start({kProgram, dir.path()}), 0);
    const std::vector<std::string> lines = linesOf(run.backend.plainOutput());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Rinkwright v2.00");
    EXPECT_EQ(lines[2], "No bubbles.");
    EXPECT_GT(run.backend.presents(), 0);
    EXPECT_FALSE(run.backend.inScreen());
    EXPECT_FALSE(mouseVisible(run.state->console));
    // Nothing written but the lock's record of who holds the game.
    EXPECT_EQ(run.ops.writes, 1);
    for (const std::string& call : run.ops.trace) {
        if (call.starts_with("write ")) {
            EXPECT_TRUE(call.ends_with("RINKWRT.LCK")) << call;
        }
    }
}

// The first screen: team 1 with its first player on top and selected, the
// pointer shown, whatever the state held before.
TEST(Startup, FirstScreenStartsAtTeamOne) {
    TempDir dir;
    dir.writeDemo();
    ScriptedBackend backend;
    EditorState state(backend, systemFileOps());
    ASSERT_EQ(loadDatabase(state.db, state.files, dir.path() + "/", systemFileOps()),
              LoadResult::loaded);
    mouseReset(state.console);
    state.view = ViewState{5, 100, 90, 10, 3, 7};
    state.flags.statusMessageShown = true;
    state.repeat.armed = true;
    beginFullScreen(state.console);
    drawFirstScreen(state);
    EXPECT_EQ(state.view.team, 1);
    EXPECT_EQ(state.view.keyBase, 0);
    EXPECT_EQ(state.view.skaterBase, 0);
    EXPECT_EQ(state.view.goalieBase, 0);
    EXPECT_EQ(state.view.top, 1);
    EXPECT_EQ(state.view.selected, 1);
    EXPECT_FALSE(state.flags.statusMessageShown);
    EXPECT_FALSE(state.repeat.armed);
    EXPECT_EQ(state.repeat.delayMs, 500);
    EXPECT_TRUE(mouseVisible(state.console));
}

// ---- The real program ----

std::string bannerAnd(const std::vector<std::string>& lines, const std::string& notice) {
    std::string text = "Rinkwright v2.00\n" + notice + "\n";
    for (const std::string& l : lines) {
        text += l + "\n";
    }
    return text;
}

// The notice line, as the program prints it without a terminal.
std::string noticeLine() {
    const std::vector<std::string> lines = linesOf(runProgram({RINKWRT_BINARY}).out);
    return lines.size() >= 2 ? lines[1] : std::string();
}

// Without a terminal there is no mouse: only that message, whatever the files.
TEST(Program, WithoutTerminalReportsNoMouse) {
    const std::string notice = noticeLine();
    ASSERT_FALSE(notice.empty());
    for (Files files : {Files::demo, Files::none}) {
        TempDir dir;
        prepare(dir, files);
        const ProgramRun r = runProgram({RINKWRT_BINARY, dir.path()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, bannerAnd({"Mouse driver not installed.\a"}, notice));
    }
}

#ifndef _WIN32
// On a terminal with a mouse: each load failure's lines, as the user sees
// them below his prompt, with the path the program was started under.
TEST(Program, LoadFailuresOnTerminal) {
    const std::string notice = noticeLine();
    for (const FailureCase& c : failureCases()) {
        if (!c.mouse) {
            continue;
        }
        TempDir dir;
        prepare(dir, c.files);
        const test::TerminalRun r = runOnTerminal({RINKWRT_BINARY, dir.path()});
        EXPECT_EQ(r.code, 1) << c.label;
        EXPECT_EQ(r.output, bannerAnd(expectedAfterBanner(c, RINKWRT_BINARY), notice)) << c.label;
    }
}

// F10 on the first screen ends the program with the banner and "No bubbles."
// left on the normal screen.
TEST(Program, ExitOnTerminal) {
    TempDir dir;
    dir.writeDemo();
    const test::TerminalRun r =
        runOnTerminal({RINKWRT_BINARY, dir.path() + "/"}, "[F10 - EXIT]", "\x1b[21~");
    EXPECT_EQ(r.code, 0);
    const std::string tail = "Rinkwright v2.00\n" + noticeLine() + "\nNo bubbles.\n";
    ASSERT_GE(r.output.size(), tail.size());
    EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
}
#endif

}  // namespace
}  // namespace rink
