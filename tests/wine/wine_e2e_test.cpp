// The Windows programs under wine in a pseudo-terminal. The editor runs beside
// the terminal build on the same database and gets the same keys and clicks:
// every screen, the files it saves and its exit must be the same. The mouse
// reaches the Windows console through the test's console driver, since
// wine's terminal console passes no mouse reports.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/personality.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/video_buffer.h"
#include "cp437/cp437.h"
#include "e2e/editor_session.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "support/demo_fixture.h"
#include "support/program_run.h"

namespace rink::e2e {
namespace {

constexpr int kSpColumn = 33;  // the SP cell of a skater row
// The first start of wine sets up its prefix, which takes a while.
constexpr int kStartMs = 180000;
constexpr int kStepMs = 30000;
constexpr const char* kWayOut = "Make it larger, or press F10 to leave.";
// Under the way out, the console window's own advice.
constexpr const char* kConsoleAdvice = "Its Properties, Layout, Window Size set it larger.";

const std::string kPrograms = RINKWRT_WINDOWS_PROGRAMS;

// Every wine started here inherits a layout without address randomisation,
// as the Windows suite runs (tests/CMakeLists.txt says why): with a random
// layout, one start in a few thousand dies before the program runs.
[[maybe_unused]] const int kFixedLayout = personality(personality(0xffffffff) | ADDR_NO_RANDOMIZE);

// Wine shows the host's root as drive Z:.
std::string windowsPath(const std::string& path) {
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::vector<std::pair<std::string, std::string>> wineEnvironment() {
    return {{"WINEPREFIX", kPrograms + "/wine"},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

// For programs run without a terminal, which take the test's own environment.
void useWineEnvironment() {
    for (const auto& [name, value] : wineEnvironment()) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

// Text and colours of every cell; boldness is the terminal build's way of
// showing a bright colour, which the console names by its number.
struct Cell {
    std::string text;
    int attribute = 0;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> cellsOf(const PtySession& s) {
    std::vector<Cell> cells;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            cells.push_back({s.cell(column, row).text, s.attributeAt(column, row)});
        }
    }
    return cells;
}

std::string textOf(const PtySession& s) {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row) {
        text += s.rowText(row) + "\n";
    }
    return text;
}

// The cells as the console driver wrote them down: a line per row, six hex
// digits a cell.
std::vector<Cell> cellsOfDump(const std::string& path) {
    std::vector<Cell> cells;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        for (std::size_t at = 0; at + 6 <= line.size(); at += 6) {
            Cell c;
            appendUtf8(c.text, static_cast<char32_t>(std::stoul(line.substr(at, 4), nullptr, 16)));
            c.attribute = static_cast<int>(std::stoul(line.substr(at + 4, 2), nullptr, 16));
            cells.push_back(c);
        }
    }
    return cells;
}

std::string firstDifference(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (a.size() != b.size()) {
        return std::to_string(a.size()) + " cells against " + std::to_string(b.size());
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return "column " + std::to_string(i % kScreenColumns + 1) + " row " +
                   std::to_string(i / kScreenColumns + 1) + ": \"" + a[i].text + "\" " +
                   std::to_string(a[i].attribute) + " against \"" + b[i].text + "\" " +
                   std::to_string(b[i].attribute);
        }
    }
    return {};
}

bool eventually(const std::function<bool()>& done, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The two editors side by side, each on a demo database of its own.
class SideBySide : public ::testing::Test {
protected:
    void SetUp() override {
        nativeDir.writeDemo();
        wineDir.writeDemo();
        original = test::readFileBytes(wineDir.file("ATT.DB"));
        SessionOptions terminal;
        terminal.program = RINKWRT_BINARY;
        terminal.args = {nativeDir.path() + "/"};
        native = std::make_unique<PtySession>(terminal);
        SessionOptions console;
        console.program = RINKWRT_WINE;
        // The directory without a separator: the editor appends the backslash.
        console.args = {kPrograms + "/rinkwrt_console_driver.exe", windowsPath(commandFile()),
                        windowsPath(kPrograms + "/rinkwrt.exe"), windowsPath(wineDir.path())};
        console.environment = wineEnvironment();
        windows = std::make_unique<PtySession>(console);
        ASSERT_TRUE(native->waitForText(25, "[F10 - EXIT]")) << native->screenText();
        ASSERT_TRUE(windows->waitForText(25, "[F10 - EXIT]", kStartMs)) << windows->screenText();
        expectSameScreen("first screen", true);
    }

    std::string commandFile() const { return wineDir.file("mouse.txt"); }

    // Both have drawn all they will for now and show the same screen: the
    // characters in the same colours in the Windows console as on the other
    // terminal and, where `onTerminal`, the same text on both terminals too.
    // (Wine's terminal console leaves out some changes of background and,
    // after a scroll, can cut a character in two: the console's own cells are
    // what the user of a Windows console sees.)
    void expectSameScreen(const std::string& step, bool onTerminal = false) {
        native->waitForQuiet();
        if (onTerminal) {
            const std::string text = textOf(*native);
            EXPECT_TRUE(windows->waitUntil([&] { return textOf(*windows) == text; }, kStepMs))
                << step << ":\n"
                << windows->screenText() << "\nagainst\n"
                << text;
        }
        windows->waitForQuiet();
        const std::vector<Cell> cells = cellsOf(*native);
        std::vector<Cell> shown;
        EXPECT_TRUE(eventually(
            [&] {
                shown = consoleCells();
                return shown == cells;
            },
            kStepMs))
            << step << ": " << firstDifference(shown, cells);
    }

    // What the Windows console holds now, through the driver.
    std::vector<Cell> consoleCells() {
        const std::string dump = wineDir.file("screen.txt");
        std::filesystem::remove(dump);
        sendCommands("dump " + windowsPath(dump) + "\n");
        if (!eventually([&] { return std::filesystem::exists(dump); }, kStepMs)) {
            return {};
        }
        return cellsOfDump(dump);
    }

    // Lines for the driver, in a file that appears whole.
    void sendCommands(const std::string& lines) {
        {
            std::ofstream out(commandFile() + ".new");
            out << lines;
        }
        std::filesystem::rename(commandFile() + ".new", commandFile());
        ASSERT_TRUE(eventually([&] { return !std::filesystem::exists(commandFile()); }, kStepMs));
    }

    // The text of the console's rows 1..rows, blanks at the end taken off.
    std::vector<std::string> consoleRows(int rows) {
        const std::vector<Cell> cells = consoleCells();
        std::vector<std::string> out;
        for (int row = 0; row < rows && cells.size() == kScreenColumns * kScreenRows; ++row) {
            std::string text;
            for (int column = 0; column < kScreenColumns; ++column) {
                text += cells[static_cast<std::size_t>(row * kScreenColumns + column)].text;
            }
            text.erase(text.find_last_not_of(' ') + 1);
            out.push_back(text);
        }
        return out;
    }

    // Both show the size notice with `last` as its last line.
    void expectNoticeOnBoth(const std::string& step, const std::string& last) {
        EXPECT_TRUE(native->waitForText(3, last)) << step << ":\n" << native->screenText();
        const std::vector<std::string> want = {
            "Rinkwright needs a console window of at least 80 x 24.", "This one is 70 x 20.", last,
            last == kWayOut ? kConsoleAdvice : ""};
        std::vector<std::string> shown;
        EXPECT_TRUE(eventually(
            [&] {
                shown = consoleRows(4);
                return shown == want;
            },
            kStepMs))
            << step << ": " << (shown.size() > 2 ? shown[0] + " / " + shown[2] : "no dump");
    }

    void pressBoth(VTermKey key) {
        native->pressKey(key);
        windows->pressKey(key);
    }

    void typeBoth(const std::string& text) {
        native->typeText(text);
        windows->typeText(text);
    }

    // A left click: through the terminal's mouse reports for one, as console
    // records written by the driver for the other.
    void clickBoth(int column, int row) {
        native->mouseMove(column, row);
        native->mouseButton(1, true);
        native->waitForQuiet(100);
        native->mouseButton(1, false);
        const std::string cell = std::to_string(column) + " " + std::to_string(row) + " 0\n";
        sendCommands("press " + cell + "release " + cell);
    }

    test::TempDir nativeDir;
    test::TempDir wineDir;
    std::vector<std::uint8_t> original;
    std::unique_ptr<PtySession> native;
    std::unique_ptr<PtySession> windows;
};

TEST_F(SideBySide, SameScreensKeysClicksSavesAndExit) {
    // Bright white on blue reaches the terminal as such.
    pressBoth(functionKey(4));
    ASSERT_TRUE(windows->waitForText(6, " SP - speed          PA - passing", kStepMs))
        << windows->screenText();
    expectSameScreen("help window", true);
    EXPECT_EQ(windows->attributeAt(11, 6), 0x5F);
    typeBoth("q");
    expectSameScreen("help closed");

    pressBoth(VTERM_KEY_DOWN);
    expectSameScreen("Down");
    pressBoth(VTERM_KEY_PAGEDOWN);
    expectSameScreen("PgDn");
    pressBoth(VTERM_KEY_PAGEUP);
    expectSameScreen("PgUp");

    // The wheel: three notches towards the user, one away, then two away,
    // back to the top.
    native->mouseMove(40, 12);
    const auto turnBoth = [&](std::initializer_list<int> notches) {
        std::string commands;
        for (const int n : notches) {
            native->mouseButton(n > 0 ? 5 : 4, true);
            native->mouseButton(n > 0 ? 5 : 4, false);
            native->waitForQuiet(100);
            commands += "wheel 40 12 " + std::to_string(n) + "\n";
        }
        sendCommands(commands);
    };
    turnBoth({1, 1, 1, -1});
    expectSameScreen("wheel");
    turnBoth({-1, -1});
    expectSameScreen("wheel back");

    // A rating typed after a click on the first skater's SP cell.
    const int rating = ratingFromRaw(original[1]) == 95 ? 50 : 95;
    clickBoth(kSpColumn, kFirstTableRow);
    expectSameScreen("edit started by a click");
    typeBoth(std::to_string(rating));
    expectSameScreen("rating typed");

    pressBoth(functionKey(1));
    std::vector<std::uint8_t> expected = original;
    expected[1] = static_cast<std::uint8_t>(rawFromRating(rating));
    EXPECT_TRUE(eventually([&] { return test::readFileBytes(wineDir.file("ATT.DB")) == expected; },
                           kStepMs));
    expectSameScreen("saved");
    EXPECT_TRUE(eventually(
        [&] { return test::readFileBytes(nativeDir.file("ATT.DB")) == expected; }, kStepMs));

    // A second change, kept by the answer Y to the question at the exit.
    clickBoth(kSpColumn + 3, kFirstTableRow + 1);
    typeBoth("60");
    expectSameScreen("second rating");
    pressBoth(functionKey(10));
    ASSERT_TRUE(windows->waitForText(11, "Save changes? (Y/N/C)", kStepMs))
        << windows->screenText();
    expectSameScreen("quit window");
    typeBoth("y");

    const ExitStatus nativeEnd = native->waitForExit(kStepMs);
    const ExitStatus windowsEnd = windows->waitForExit(kStepMs);
    EXPECT_TRUE(nativeEnd.exited);
    EXPECT_EQ(nativeEnd.code, 0);
    EXPECT_TRUE(windowsEnd.exited);
    EXPECT_EQ(windowsEnd.code, 0) << windows->screenText();
    const auto nativeAtt = test::readFileBytes(nativeDir.file("ATT.DB"));
    EXPECT_NE(nativeAtt, expected);
    EXPECT_EQ(test::readFileBytes(wineDir.file("ATT.DB")), nativeAtt);
    EXPECT_EQ(test::readFileBytes(wineDir.file("KEY.DB")),
              test::readFileBytes(nativeDir.file("KEY.DB")));

    // The console the user started in is back: the exit lines, the cursor,
    // and nothing of the roster screen.
    const std::string shown = windows->screenText();
    EXPECT_NE(shown.find("Rinkwright v2.00"), std::string::npos) << shown;
    EXPECT_NE(shown.find("No bubbles."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("[F10 - EXIT]"), std::string::npos) << shown;
    EXPECT_TRUE(windows->cursor().visible);
}

// The editor alone under wine in a console window of the given size.
std::unique_ptr<PtySession> startSmall(const test::TempDir& dir, int columns, int rows) {
    SessionOptions options;
    options.program = RINKWRT_WINE;
    options.args = {kPrograms + "/rinkwrt.exe", windowsPath(dir.path())};
    options.environment = wineEnvironment();
    options.rows = rows;
    options.columns = columns;
    return std::make_unique<PtySession>(options);
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The rows of the notice as the terminal shows them, and nothing else.
void expectNotice(const PtySession& s, int columns, int rows, const std::string& last) {
    const std::vector<std::string> want = {
        "Rinkwright needs a console window of at least 80 x 24.",
        "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".", last,
        last == kWayOut ? kConsoleAdvice : ""};
    for (int row = 1; row <= rows; ++row) {
        EXPECT_EQ(trimmed(s.rowText(row)), row <= 4 ? want[static_cast<std::size_t>(row - 1)] : "")
            << "row " << row << " of " << columns << " x " << rows << ":\n"
            << s.screenText();
    }
}

struct SmallWindow {
    int columns;
    int rows;
};

class WineSmallWindow : public ::testing::TestWithParam<SmallWindow> {};

// A console window smaller than the screen gets the shared notice, word for
// word, instead of a cut screen; nothing typed behind it acts, and F10 ends
// the editor.
TEST_P(WineSmallWindow, ShowsTheNoticeAndOnlyF10Acts) {
    const SmallWindow size = GetParam();
    test::TempDir dir;
    dir.writeDemo();
    const auto att = test::readFileBytes(dir.file("ATT.DB"));
    const auto key = test::readFileBytes(dir.file("KEY.DB"));
    const auto s = startSmall(dir, size.columns, size.rows);
    ASSERT_TRUE(
        s->waitUntil([&] { return s->screenText().find(kWayOut) != std::string::npos; }, kStartMs))
        << s->screenText();
    s->waitForQuiet();
    expectNotice(*s, size.columns, size.rows, kWayOut);

    // A save, a swap, a team change and a name, as typed behind the notice.
    s->typeText(";");
    s->pressKey(functionKey(2));
    s->pressKey(VTERM_KEY_PAGEDOWN);
    s->typeText("Zed");
    s->pressKey(VTERM_KEY_ENTER);
    s->pressKey(functionKey(1));
    s->waitForQuiet(1000);
    expectNotice(*s, size.columns, size.rows, kWayOut);
    s->pressKey(functionKey(10));
    const ExitStatus end = s->waitForExit(kStepMs);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), att);
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), key);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WineSmallWindow,
                         ::testing::Values(SmallWindow{70, 20}, SmallWindow{60, 20}),
                         [](const auto& p) {
                             return std::to_string(p.param.columns) + "x" +
                                    std::to_string(p.param.rows);
                         });

// A console window of 80 x 24 shows the compact screen: 20 table rows, the
// goalie header and the legend on the last two rows; an edit saves as on 25.
TEST(WineEditor, ShowsTheCompactScreenIn80x24) {
    test::TempDir dir;
    dir.writeDemo();
    const auto att = test::readFileBytes(dir.file("ATT.DB"));
    const auto s = startSmall(dir, 80, 24);
    ASSERT_TRUE(s->waitForText(24, "[F10 - EXIT]", kStartMs)) << s->screenText();
    s->waitForQuiet();
    EXPECT_NE(s->rowText(23).find("GH"), std::string::npos) << s->screenText();
    EXPECT_NE(s->rowText(23).find("DA"), std::string::npos) << s->screenText();
    s->typeText("Zed");
    s->pressKey(VTERM_KEY_ENTER);
    s->pressKey(functionKey(1));
    ASSERT_TRUE(s->waitForText(24, "Saved", kStepMs)) << s->screenText();
    s->pressKey(functionKey(10));
    const ExitStatus end = s->waitForExit(kStepMs);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), att);
    const auto key = test::readFileBytes(dir.file("KEY.DB"));
    EXPECT_EQ(std::string(key.begin() + kFirstNameByte, key.begin() + kFirstNameByte + 4),
              std::string("Zed\0", 4));
}

// A window made smaller with a change unsaved: the notice stands in for the
// screen on both, F10 asks inside it, C carries on and Y saves and ends, with
// the same files as the terminal build.
TEST_F(SideBySide, ANoticeAfterAChangeAsksInsideIt) {
    clickBoth(4, kFirstTableRow);  // a step of the first player's position
    expectSameScreen("position step");
    native->resize(20, 70);
    sendCommands("resize 70 20\n");
    expectNoticeOnBoth("window made smaller", "Make it larger, or press F10 to leave.");

    pressBoth(functionKey(10));
    expectNoticeOnBoth("F10", "Save changes? (Y/N/C)");
    typeBoth("c");
    expectNoticeOnBoth("C", "Make it larger, or press F10 to leave.");
    typeBoth(";");  // no save behind the notice
    native->typeChar('q', VTERM_MOD_CTRL);
    windows->typeChar('q', VTERM_MOD_CTRL);
    expectNoticeOnBoth("Ctrl-Q", "Save changes? (Y/N/C)");
    EXPECT_EQ(test::readFileBytes(wineDir.file("KEY.DB")),
              test::readFileBytes(nativeDir.file("KEY.DB")));
    typeBoth("y");

    const ExitStatus nativeEnd = native->waitForExit(kStepMs);
    const ExitStatus windowsEnd = windows->waitForExit(kStepMs);
    EXPECT_TRUE(nativeEnd.exited && nativeEnd.code == 0);
    EXPECT_TRUE(windowsEnd.exited);
    EXPECT_EQ(windowsEnd.code, 0) << windows->screenText();
    const auto key = test::readFileBytes(wineDir.file("KEY.DB"));
    EXPECT_EQ(key, test::readFileBytes(nativeDir.file("KEY.DB")));
    EXPECT_EQ(test::readFileBytes(wineDir.file("ATT.DB")), original);
    EXPECT_NE(key, test::demoKeyBytes(1));
}

// The console the editor was started in comes back with its own buffer: the
// lines the console driver wrote before it, which the driver finds again cell
// for cell and in their colours (or ends with 91 or 92), are on the terminal
// again, above the editor's exit lines.
TEST(WineEditor, GivesTheConsoleItsOwnBufferBack) {
    test::TempDir dir;
    dir.writeDemo();
    SessionOptions options;
    options.program = RINKWRT_WINE;
    options.args = {kPrograms + "/rinkwrt_console_driver.exe", windowsPath(dir.file("none.txt")),
                    windowsPath(kPrograms + "/rinkwrt.exe"), windowsPath(dir.path())};
    options.environment = wineEnvironment();
    PtySession s(options);
    ASSERT_TRUE(s.waitForText(25, "[F10 - EXIT]", kStartMs)) << s.screenText();
    EXPECT_EQ(s.screenText().find("a line in colour"), std::string::npos) << s.screenText();
    s.pressKey(functionKey(10));
    const ExitStatus end = s.waitForExit(kStepMs);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0) << s.screenText();
    const std::string shown = s.screenText();
    const std::size_t first = shown.find("a line in colour 31");
    const std::size_t last = shown.find("a line in colour 112");
    const std::size_t banner = shown.find("Rinkwright v2.00");
    ASSERT_NE(first, std::string::npos) << shown;
    ASSERT_NE(last, std::string::npos) << shown;
    ASSERT_NE(banner, std::string::npos) << shown;
    EXPECT_LT(first, last);
    EXPECT_LT(last, banner) << shown;
    EXPECT_EQ(shown.find("[F10 - EXIT]"), std::string::npos) << shown;
}

// The tools take and open Windows paths beyond ASCII, and give what the
// terminal build's tools give.
TEST(WineTools, DemoAndCsvOnAPathBeyondAscii) {
    useWineEnvironment();
    test::TempDir base;
    const std::string dir = base.file("\xc3\x9clker \xce\xa9");  // "Ülker Ω"
    const std::string wine = RINKWRT_WINE;
    const test::ProgramRun demo =
        test::runProgram({wine, kPrograms + "/rinkwrt-demo.exe", windowsPath(dir), "--seed", "3"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    EXPECT_EQ(test::readFileBytes(dir + "/ATT.DB"), test::demoAttBytes(3));
    EXPECT_EQ(test::readFileBytes(dir + "/KEY.DB"), test::demoKeyBytes(3));

    const test::ProgramRun terminalExport = test::runProgram({RINKWRT_CSV, "export", dir});
    ASSERT_EQ(terminalExport.exitCode, 0) << terminalExport.err;
    const test::ProgramRun toStdout =
        test::runProgram({wine, kPrograms + "/rinkwrt-csv.exe", "export", windowsPath(dir)});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, terminalExport.out);

    const std::string csv = dir + "/\xc3\xa9quipe.csv";  // "équipe.csv"
    const test::ProgramRun toFile = test::runProgram(
        {wine, kPrograms + "/rinkwrt-csv.exe", "export", "-o", windowsPath(csv), windowsPath(dir)});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    const auto written = test::readFileBytes(csv);
    EXPECT_EQ(std::string(written.begin(), written.end()), terminalExport.out);

    const test::ProgramRun import = test::runProgram(
        {wine, kPrograms + "/rinkwrt-csv.exe", "import", windowsPath(dir), windowsPath(csv)});
    EXPECT_EQ(import.exitCode, 0) << import.err;
    EXPECT_EQ(test::readFileBytes(dir + "/ATT.DB"), test::demoAttBytes(3));
}

// The game's lock under Windows, with two processes: the second editor says
// who holds the game and opens read-only; read-only cannot save while the
// first runs, and a tool that writes is refused beside it; once the first
// has ended, F1 saves; and the lock file goes with its last holder.
TEST(WineLock, ASecondEditorOpensReadOnlyAndSavesOnceTheFirstHasEnded) {
    useWineEnvironment();
    test::TempDir dir;
    dir.writeDemo();
    const auto key = test::readFileBytes(dir.file("KEY.DB"));
    const auto first = startSmall(dir, kScreenColumns, kScreenRows);
    ASSERT_TRUE(first->waitForText(25, "[F10 - EXIT]", kStartMs)) << first->screenText();
    first->waitForQuiet();

    const auto second = startSmall(dir, kScreenColumns, kScreenRows);
    ASSERT_TRUE(second->waitUntil(
        [&] { return second->screenText().find("Open read-only? (Y/N)") != std::string::npos; },
        kStartMs))
        << second->screenText();
    // "..., process N, since HH:MM." on the window's second line.
    EXPECT_NE(second->screenText().find("KEY.DB and ATT.DB are open in another Rinkwright,"),
              std::string::npos)
        << second->screenText();
    EXPECT_NE(second->screenText().find(" process "), std::string::npos) << second->screenText();
    second->typeText("y");
    const auto says = [](PtySession& s, const std::string& text) {
        return s.waitUntil([&] { return s.rowText(25).find(text) != std::string::npos; }, kStepMs);
    };
    ASSERT_TRUE(says(*second, "[READ-ONLY]")) << second->screenText();
    second->typeText("Zed");
    second->pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(says(*second, "*")) << second->screenText();
    second->pressKey(functionKey(1));
    ASSERT_TRUE(says(*second, "Read-only: cannot save while process ")) << second->rowText(25);
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), key);

    const std::string csv = dir.file("roster.csv");
    std::ofstream(csv, std::ios::binary) << "team,player,number\n1,1,99\n";
    const test::ProgramRun import =
        test::runProgram({RINKWRT_WINE, kPrograms + "/rinkwrt-csv.exe", "import",
                          windowsPath(dir.path()), windowsPath(csv)});
    EXPECT_EQ(import.exitCode, 1) << import.err;
    EXPECT_NE(import.err.find("open in another Rinkwright"), std::string::npos) << import.err;
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), key);

    first->pressKey(functionKey(10));
    EXPECT_EQ(first->waitForExit(kStepMs).code, 0);
    second->pressKey(functionKey(1));
    ASSERT_TRUE(says(*second, "Saved")) << second->rowText(25);
    EXPECT_NE(test::readFileBytes(dir.file("KEY.DB")), key);
    second->pressKey(functionKey(10));
    EXPECT_EQ(second->waitForExit(kStepMs).code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("RINKWRT.LCK")));
}

}  // namespace
}  // namespace rink::e2e
