// Signals through the real program: a save is never cut in half, and every
// signal that ends the program gives the user's terminal back as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/editor_session.h"
#include "support/demo_fixture.h"
#include "support/slow_io.h"

namespace rink::e2e {
namespace {

// Marks the first player, selects the second and exchanges the two: a change
// to both files.
void swapFirstTwoPlayers(EditorSession& e) {
    e.session->pressKey(functionKey(2));
    e.session->waitForQuiet();
    e.click(kNameColumn, kFirstTableRow + 1);
    e.session->pressKey(functionKey(2));
    e.session->waitForQuiet();
}

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Both files as a save of the swap leaves them, from a run that nothing interrupts.
void savedSwap(std::vector<std::uint8_t>& wantAtt, std::vector<std::uint8_t>& wantKey) {
    EditorSession reference;
    ASSERT_TRUE(reference.waitForFirstScreen()) << reference.session->screenText();
    swapFirstTwoPlayers(reference);
    reference.session->pressKey(functionKey(1));
    reference.session->waitForQuiet();
    reference.session->pressKey(functionKey(10));
    const ExitStatus status = reference.session->waitForExit();
    ASSERT_TRUE(status.exited && status.code == 0);
    wantAtt = test::readFileBytes(reference.file("ATT.DB"));
    wantKey = test::readFileBytes(reference.file("KEY.DB"));
    ASSERT_NE(wantAtt, reference.att);
    ASSERT_NE(wantKey, reference.key);
}

TEST(EditorSaveSignalEndToEnd, AHangUpDuringASaveEndsTheProgramOnceBothFilesAreWritten) {
    if (!test::kSlowIoReachesPrograms) {
        GTEST_SKIP() << "the programs are static: the writes cannot be slowed";
    }
    std::vector<std::uint8_t> wantAtt;
    std::vector<std::uint8_t> wantKey;
    ASSERT_NO_FATAL_FAILURE(savedSwap(wantAtt, wantKey));

    test::TempDir traceDir;
    const std::string trace = traceDir.file("writes");
    EditorSession e(std::nullopt, test::slowIoEnvironment(2, ".DB", trace));
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    swapFirstTwoPlayers(e);
    e.session->pressKey(functionKey(1));
    ASSERT_TRUE(e.session->waitUntil([&] { return !linesOf(trace).empty(); }, 30000));
    const std::size_t writtenAtSignal = linesOf(trace).size();
    e.session->sendSignal(SIGHUP);
    const ExitStatus status = e.session->waitForExit(60000);

    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 128 + SIGHUP);
    // The signal landed in the middle: the save went on after it.
    const std::vector<std::string> written = linesOf(trace);
    EXPECT_GT(written.size(), writtenAtSignal);
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written.back().find("KEY.DB"), std::string::npos) << written.back();
    EXPECT_TRUE(test::readFileBytes(e.file("ATT.DB")) == wantAtt);
    EXPECT_TRUE(test::readFileBytes(e.file("KEY.DB")) == wantKey);
    expectTerminalRestored(*e.session);
}

struct EndingSignal {
    const char* name;
    int signal;
};

void PrintTo(const EndingSignal& c, std::ostream* os) {
    *os << c.name;
}

// Signals whose default is a plain end, sent while the generation of the
// files as they were is being written: the save finishes first, so neither
// a torn pair nor a generation half made (RINKBAK/NEW~) stays behind, and
// the signal then ends the program.
const EndingSignal kSignalsDuringABackup[] = {
    {"SIGIO", SIGIO}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}};

class EditorBackupSignalEndToEnd : public testing::TestWithParam<EndingSignal> {};

TEST_P(EditorBackupSignalEndToEnd, WaitsForTheSaveAndLeavesNoPartBehind) {
    if (!test::kSlowIoReachesPrograms) {
        GTEST_SKIP() << "the programs are static: the writes cannot be slowed";
    }
    const int sig = GetParam().signal;
    std::vector<std::uint8_t> wantAtt;
    std::vector<std::uint8_t> wantKey;
    ASSERT_NO_FATAL_FAILURE(savedSwap(wantAtt, wantKey));

    test::TempDir traceDir;
    const std::string trace = traceDir.file("writes");
    EditorSession e(std::nullopt, test::slowIoEnvironment(300, "NEW~", trace));
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    swapFirstTwoPlayers(e);
    e.session->pressKey(functionKey(1));
    ASSERT_TRUE(e.session->waitUntil([&] { return !linesOf(trace).empty(); }, 30000));
    e.session->sendSignal(sig);
    const ExitStatus status = e.session->waitForExit(60000);

    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.signal, sig);
    EXPECT_TRUE(test::readFileBytes(e.file("ATT.DB")) == wantAtt);
    EXPECT_TRUE(test::readFileBytes(e.file("KEY.DB")) == wantKey);
    EXPECT_TRUE(test::readFileBytes(e.file("RINKBAK/ORIGINAL/ATT.DB")) == e.att);
    EXPECT_TRUE(test::readFileBytes(e.file("RINKBAK/ORIGINAL/KEY.DB")) == e.key);
    EXPECT_FALSE(std::filesystem::exists(e.file("RINKBAK/NEW~")));
    EXPECT_FALSE(std::filesystem::exists(e.file("RINKWRT.JNL")));
    EXPECT_EQ(e.session->lineSettings(), freshLineSettings(25, 80));
    expectTerminalRestored(*e.session);
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorBackupSignalEndToEnd,
                         testing::ValuesIn(kSignalsDuringABackup),
                         [](const testing::TestParamInfo<EndingSignal>& c) {
                             return std::string(c.param.name);
                         });

// A terminal that reads nothing more (a frozen window, a stalled connection):
// team changes fill its buffer until the program's own writes wait. SIGTERM
// must still end the program at once, with the terminal given back as far
// as it takes the bytes, and its line settings in any case.
TEST(EditorStalledTerminalEndToEnd, SigtermEndsTheProgramAtOnceThoughNothingIsRead) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    // One at a time, so that each is drawn before the next comes.
    for (int i = 0; i < 300; ++i) {
        e.session->sendRawInput(
            e.session->bytesForKey(i % 2 == 0 ? VTERM_KEY_PAGEDOWN : VTERM_KEY_PAGEUP));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const ExitStatus running = e.session->waitForExitUnread(0);
    ASSERT_TRUE(!running.exited && running.signal == 0);  // still there, waiting to write

    const auto sent = std::chrono::steady_clock::now();
    e.session->sendSignal(SIGTERM);
    const ExitStatus status = e.session->waitForExitUnread(20000);
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 128 + SIGTERM);
    // Within a second or so; a restore that waited for the terminal would
    // still be waiting.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(e.session->lineSettings(), freshLineSettings(25, 80));
}

// The same with the terminal's buffer full of redraws from resizes, for the
// signals a user and a lost connection send: the queued output is dropped and
// the restore bytes take its place, so that once the terminal reads again it
// finds the main screen, no mouse reports, no bracketed paste, normal cursor
// keys and a visible cursor.
class EditorStalledTerminalRestoredEndToEnd : public testing::TestWithParam<EndingSignal> {};

TEST_P(EditorStalledTerminalRestoredEndToEnd, ItsModesComeBackOnceItReadsAgain) {
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    for (int i = 0; i < 200; ++i) {
        e.session->resize(i % 2 == 0 ? 30 : 25, i % 2 == 0 ? 100 : 80);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const ExitStatus running = e.session->waitForExitUnread(0);
    ASSERT_TRUE(!running.exited && running.signal == 0);

    e.session->sendSignal(GetParam().signal);
    const ExitStatus status = e.session->waitForExitUnread(20000);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 128 + GetParam().signal);
    e.session->waitForExit();  // what is left in the terminal is read now
    expectTerminalRestored(*e.session);
    EXPECT_EQ(e.session->lineSettings(), freshLineSettings(25, 80));
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorStalledTerminalRestoredEndToEnd,
                         testing::Values(EndingSignal{"SIGTERM", SIGTERM},
                                         EndingSignal{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<EndingSignal>& c) {
                             return std::string(c.param.name);
                         });

const EndingSignal kEndingSignals[] = {
    {"SIGINT", SIGINT},       {"SIGTERM", SIGTERM},   {"SIGHUP", SIGHUP},
    {"SIGQUIT", SIGQUIT},     {"SIGTRAP", SIGTRAP},   {"SIGSYS", SIGSYS},
    {"SIGXCPU", SIGXCPU},     {"SIGUSR1", SIGUSR1},   {"SIGUSR2", SIGUSR2},
    {"SIGALRM", SIGALRM},     {"SIGPIPE", SIGPIPE},   {"SIGVTALRM", SIGVTALRM},
    {"SIGPROF", SIGPROF},
#ifdef SIGPWR
    {"SIGPWR", SIGPWR},
#endif
#ifdef SIGSTKFLT
    {"SIGSTKFLT", SIGSTKFLT},
#endif
    {"SIGIO", SIGIO},         {"SIGRTMIN", SIGRTMIN}, {"SIGRTMIN_1", SIGRTMIN + 1},
    {"SIGRTMAX", SIGRTMAX},   {"SIGSEGV", SIGSEGV},   {"SIGBUS", SIGBUS},
    {"SIGFPE", SIGFPE},       {"SIGILL", SIGILL},     {"SIGABRT", SIGABRT},
};

class EditorEndingSignalEndToEnd : public testing::TestWithParam<EndingSignal> {
protected:
    // The signals that dump core would leave a file behind in the test's directory.
    void SetUp() override {
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &core);
    }
};

TEST_P(EditorEndingSignalEndToEnd, EndsTheProgramWithTheTerminalAsItWasFound) {
    const int sig = GetParam().signal;
    EditorSession e;
    ASSERT_TRUE(e.waitForFirstScreen()) << e.session->screenText();
    ASSERT_NE(e.session->lineSettings(), freshLineSettings(25, 80));
    e.session->sendSignal(sig);
    const ExitStatus status = e.session->waitForExit(20000);
    // Ended by the signal itself or, for the three a user sends to end a
    // program, with the shell's code for it.
    EXPECT_TRUE((!status.exited && status.signal == sig) ||
                (status.exited && status.code == 128 + sig))
        << status.exited << " " << status.code << " " << status.signal;
    EXPECT_EQ(e.session->lineSettings(), freshLineSettings(25, 80));
    expectTerminalRestored(*e.session);
    EXPECT_TRUE(e.filesUnchanged());
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorEndingSignalEndToEnd, testing::ValuesIn(kEndingSignals),
                         [](const testing::TestParamInfo<EndingSignal>& c) {
                             return std::string(c.param.name);
                         });

// Under a file-size limit a write fails, and the save says so instead of
// the limit's signal ending the program half way through it. The journal,
// written first and longer than either file, meets the limit before them:
// nothing is written.
TEST(EditorFileSizeLimitEndToEnd, ASaveOverTheLimitWritesNothing) {
    test::TempDir dir;
    dir.writeDemo();
    SessionOptions options;
    options.program = "/bin/sh";
    // Without the backups, whose own failure would stop the save first.
    options.args = {"-c", "ulimit -f 4 && exec \"$0\" --no-backup \"$1\"", RINKWRT_BINARY,
                    dir.path() + "/"};
    PtySession session(options);
    ASSERT_TRUE(session.waitForText(25, "[F10 - EXIT]")) << session.screenText();
    session.waitForQuiet();
    session.pressKey(functionKey(1));
    ASSERT_TRUE(session.waitUntil([&] {
        return session.rowText(25).find("Journal error: RINKWRT.JNL could not be written") !=
               std::string::npos;
    })) << session.screenText();
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), test::demoAttBytes());
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
    session.pressKey(functionKey(10));
    const ExitStatus status = session.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    expectTerminalRestored(session);
}

// Started under nohup, the program keeps SIGHUP ignored; when its terminal
// goes away it must still end instead of waking for ever.
TEST(EditorHangUpEndToEnd, AProgramThatIgnoresHangUpsEndsWhenItsTerminalIsGone) {
    test::TempDir dir;
    dir.writeDemo();
    SessionOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "trap '' HUP && exec \"$0\" \"$1\"", RINKWRT_BINARY, dir.path() + "/"};
    PtySession session(options);
    ASSERT_TRUE(session.waitForText(25, "[F10 - EXIT]")) << session.screenText();
    session.hangUp();
    const ExitStatus status = session.waitForExit(20000);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 128 + SIGHUP);
}

// Whether the process is stopped, from its state in /proc.
bool stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

TEST(EditorSuspendEndToEnd, AStopGivesTheTerminalBackAndAContinueTheWholeScreen) {
    test::TempDir dir;
    dir.writeDemo();
    const std::string pidFile = dir.file("pid");
    SessionOptions options;
    options.program = RINKWRT_JOB_SHELL;
    options.args = {pidFile, RINKWRT_BINARY, dir.path() + "/"};
    PtySession session(options);
    ASSERT_TRUE(session.waitForText(25, "[F10 - EXIT]")) << session.screenText();
    session.pressKey(VTERM_KEY_DOWN);  // something the first drawing did not show
    session.waitForQuiet();
    const ScreenSnapshot before = snapshot(session);
    pid_t editor = 0;
    std::ifstream(pidFile) >> editor;
    ASSERT_GT(editor, 0);

    ::kill(editor, SIGTSTP);
    ASSERT_TRUE(session.waitUntil([&] { return stopped(editor); }, 20000));
    session.waitForQuiet();
    EXPECT_EQ(session.lineSettings(), freshLineSettings(25, 80));
    expectTerminalRestored(session);
    // Meanwhile another program uses the whole terminal, alternate screen included.
    session.writeAsAnotherProgram("\033[?1049h\033[2J\033[?1049l\033[2Jshell$ ");

    ::kill(editor, SIGCONT);
    ASSERT_TRUE(session.waitUntil([&] { return session.altScreen(); }, 20000));
    session.waitForQuiet();
    EXPECT_EQ(firstDifference(snapshot(session), before, 80), "");
    EXPECT_FALSE(session.cursor().visible);
    EXPECT_NE(session.lineSettings(), freshLineSettings(25, 80));

    // And the program goes on as before.
    session.pressKey(functionKey(10));
    const ExitStatus status = session.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    expectTerminalRestored(session);
}

}  // namespace
}  // namespace rink::e2e
