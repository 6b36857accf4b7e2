// The editor and vim side by side in one run, each in a pseudo-terminal of
// 80 x 25 watched through the end-to-end harness: bytes for the first screen,
// a one-line scroll, a team change and one typed character; CPU time while
// idle; the latency from a key to its effect on the emulator's screen; the
// time and CPU a paste of 1 MB of text takes; and peak resident memory.
//
//   rinkwrt_side_by_side
//
// vim runs as `vim -u NONE -N` on a file of 200 lines of 69 characters; its
// one-line scroll is Ctrl-E, its typed character one in insert mode.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_session.h"
#include "support/demo_fixture.h"
#include "terminal/input_parser.h"

namespace {

using rink::e2e::PtySession;
using rink::e2e::SessionOptions;
using rink::test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr int kIdleSeconds = 5;
constexpr int kLatencyKeys = 200;
constexpr int kEditorClickRow = 13;  // a middle row: the highlight moves with the table
constexpr std::size_t kPasteBytes = 1 << 20;
constexpr int kPasteLimitMs = 60000;
constexpr int kVimLines = 200;
constexpr int kVimLineLength = 69;

struct Figures {
    std::uint64_t firstScreen = 0;
    double scroll = 0;
    double shownRow = 0;  // UTF-8 bytes of the text of the row a scroll brings in
    std::optional<double> teamChange;
    std::uint64_t typedCharacter = 0;
    double idleCpuMs = 0;
    double latencyMedianMs = 0;
    double latencyP99Ms = 0;
    std::optional<double> pasteMs;  // from its first byte until a key behind it shows
    double pasteCpuMs = 0;
    long peakKib = 0;
    long peakAfterPasteKib = 0;
    int exitCode = -1;
};

std::uint64_t bytesFor(PtySession& s, const std::function<void()>& action) {
    s.waitForQuiet();
    const std::uint64_t before = s.bytesReceived();
    action();
    s.waitForQuiet();
    return s.bytesReceived() - before;
}

// The text of a row up to its last non-blank cell, within the first `cells`.
std::string rowTextWithin(const PtySession& s, int row, int cells) {
    std::vector<std::string> texts;
    for (int column = 1; column <= cells; ++column) {
        texts.push_back(s.cell(column, row).text);
    }
    while (!texts.empty() && texts.back() == " ") {
        texts.pop_back();
    }
    std::string out;
    for (const std::string& t : texts) {
        out += t;
    }
    return out;
}

double idleCpuMs(PtySession& s) {
    s.waitForQuiet();
    const double before = s.cpuMs();
    const auto end = Clock::now() + std::chrono::seconds(kIdleSeconds);
    while (Clock::now() < end) {
        s.pump(100);
    }
    return s.cpuMs() - before;
}

// From the key written to the pseudo-terminal until the watched row shows
// something else; the keys alternate so that every one has an effect.
void measureLatency(PtySession& s, Figures& f, int watchedRow,
                    const std::function<void(int)>& pressKey) {
    std::vector<double> samples;
    for (int i = 0; i < kLatencyKeys; ++i) {
        s.waitForQuiet(30);
        const std::string before = s.rowText(watchedRow);
        const auto start = Clock::now();
        pressKey(i);
        if (!s.waitUntil([&] { return s.rowText(watchedRow) != before; }, 2000)) {
            std::printf("  key %d showed no effect on row %d\n", i, watchedRow);
            return;
        }
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    f.latencyMedianMs = samples[samples.size() / 2];
    f.latencyP99Ms = samples[(samples.size() * 99) / 100 - 1];
}

// Lines of invented words, lowercase and spaces, each ended by CR as a
// terminal sends a pasted line end: 1 MiB in all.
std::string pasteText() {
    constexpr std::string_view kSyllables[] = {"ka", "rel", "mon", "tri", "su", "van",
                                               "do", "lek", "pir", "osk", "ta", "wen"};
    std::string text;
    std::uint32_t seed = 7;
    while (text.size() < kPasteBytes) {
        std::string line;
        while (line.size() < 60) {
            for (int syllables = 0; syllables < 3; ++syllables) {
                seed = seed * 1103515245U + 12345U;
                line += kSyllables[(seed >> 16) % std::size(kSyllables)];
            }
            line += ' ';
        }
        line.back() = '\r';
        text += line;
    }
    text.resize(kPasteBytes - 1);
    text += '\r';
    return text;
}

// From the first byte of the paste until `marker`, sent right behind it,
// shows on the screen, with the program's CPU time over the same span.
void measurePaste(PtySession& s, Figures& f, const std::function<void()>& marker,
                  const std::function<bool()>& markerShown) {
    const std::string text = pasteText();
    s.waitForQuiet();
    const double cpuBefore = s.cpuMs();
    const auto start = Clock::now();
    s.paste(text);
    marker();
    if (!s.waitUntil(markerShown, kPasteLimitMs)) {
        std::printf("  the key behind the paste did not show within %d s\n", kPasteLimitMs / 1000);
        return;
    }
    f.pasteMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    f.pasteCpuMs = s.cpuMs() - cpuBefore;
}

// The paste through the input parser alone, in reads of 4 KiB: the best of
// five, in milliseconds.
double parserAloneMs() {
    const std::string text = pasteText();
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        rink::InputParser parser({}, rink::kDefaultEscapeDelayMs);
        std::vector<rink::InputEvent> events;
        const auto start = Clock::now();
        for (std::size_t at = 0; at < text.size(); at += 4096) {
            events.clear();
            parser.feed(std::string_view(text).substr(at, 4096), 0, events);
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

long peakResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

std::optional<Figures> measureEditor(const std::filesystem::path& dir) {
    SessionOptions options;
    options.program = RINKWRT_BINARY;
    options.args = {dir.string() + "/"};
    PtySession s(options);
    if (!s.waitForText(25, "[F10 - EXIT]")) {
        std::printf("the editor's first screen did not arrive\n");
        return std::nullopt;
    }
    s.waitForQuiet();
    Figures f;
    f.firstScreen = s.bytesReceived();

    const auto click = [&](int column, int row) {
        s.mouseMove(column, row);
        s.mouseButton(1, true);
        s.waitForQuiet(100);
        s.mouseButton(1, false);
        s.waitForQuiet();
    };
    // Team 1 has 24 players: three scrolls bring players 22..24 in.
    click(10, kEditorClickRow);
    std::vector<double> scrolls;
    std::vector<double> rows;
    for (int i = 0; i < 3; ++i) {
        scrolls.push_back(static_cast<double>(bytesFor(s, [&] { s.pressKey(VTERM_KEY_DOWN); })));
        rows.push_back(static_cast<double>(rowTextWithin(s, 23, 73).size()));
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v) {
            sum += x;
        }
        return sum / static_cast<double>(v.size());
    };
    f.scroll = mean(scrolls);
    f.shownRow = mean(rows);
    for (int i = 0; i < 3; ++i) {
        s.pressKey(VTERM_KEY_UP);
        s.waitForQuiet();
    }

    // A rating cell (SP of the row at the top), then one digit of the two.
    click(33, 3);
    f.typedCharacter = bytesFor(s, [&] { s.typeChar('7'); });
    s.pressKey(VTERM_KEY_ESCAPE);
    s.waitForQuiet();

    f.teamChange = static_cast<double>(bytesFor(s, [&] { s.pressKey(VTERM_KEY_PAGEDOWN); }));
    s.pressKey(VTERM_KEY_PAGEUP);
    f.idleCpuMs = idleCpuMs(s);
    measureLatency(s, f, 3, [&](int i) { s.pressKey(i % 2 == 0 ? VTERM_KEY_DOWN : VTERM_KEY_UP); });
    // Every pasted line starts a name edit that its CR ends; F3 behind them
    // shows the advance mode H.
    f.peakKib = peakResidentKib(s.pid());
    measurePaste(
        s, f, [&] { s.pressKey(rink::e2e::functionKey(3)); },
        [&] { return s.cell(70, 25).text == "H"; });
    f.peakAfterPasteKib = peakResidentKib(s.pid());

    s.pressKey(rink::e2e::functionKey(10));
    if (s.waitForText(11, "Save changes? (Y/N/C)", 1000)) {
        s.typeChar('n');  // the cancelled digit edit may have left a change behind
    }
    const rink::e2e::ExitStatus status = s.waitForExit();
    f.exitCode = status.exited ? status.code : -1;
    return f;
}

std::optional<std::string> findVim() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "vim";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

// Lines of exactly 69 ASCII characters, each different.
void writeVimFile(const std::filesystem::path& file) {
    std::ofstream out(file);
    for (int n = 1; n <= kVimLines; ++n) {
        char head[16];
        std::snprintf(head, sizeof head, "Line %03d:", n);
        std::string line = head;
        for (int i = 0; line.size() < kVimLineLength - 1; ++i) {
            line += static_cast<char>(i % 5 == 4 ? ' ' : 'a' + (n * 7 + i) % 26);
        }
        line += '.';
        out << line << '\n';
    }
}

std::optional<Figures> measureVim(const std::string& vim, const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "lines.txt";
    writeVimFile(file);
    SessionOptions options;
    options.program = vim;
    options.args = {"-u", "NONE", "-N", file.string()};
    options.workingDirectory = dir.string();
    PtySession s(options);
    if (!s.waitForText(25, "200L") || !s.waitForText(1, "Line 001:")) {
        std::printf("vim's first screen did not arrive:\n%s", s.screenText().c_str());
        return std::nullopt;
    }
    s.waitForQuiet();
    Figures f;
    f.firstScreen = s.bytesReceived();

    constexpr char32_t kCtrlE = 0x05;
    constexpr char32_t kCtrlY = 0x19;
    std::vector<double> scrolls;
    std::vector<double> rows;
    for (int i = 0; i < 10; ++i) {
        scrolls.push_back(static_cast<double>(bytesFor(s, [&] { s.typeChar(kCtrlE); })));
        rows.push_back(static_cast<double>(rowTextWithin(s, 24, 80).size()));
    }
    double scrollSum = 0;
    double rowSum = 0;
    for (std::size_t i = 0; i < scrolls.size(); ++i) {
        scrollSum += scrolls[i];
        rowSum += rows[i];
    }
    f.scroll = scrollSum / static_cast<double>(scrolls.size());
    f.shownRow = rowSum / static_cast<double>(rows.size());

    s.typeChar('i');
    s.waitForText(25, "-- INSERT --", 1000);
    f.typedCharacter = bytesFor(s, [&] { s.typeChar('7'); });
    s.pressKey(VTERM_KEY_ESCAPE);

    f.idleCpuMs = idleCpuMs(s);
    measureLatency(s, f, 1, [&](int i) { s.typeChar(i % 2 == 0 ? kCtrlE : kCtrlY); });
    // Typed in insert mode; Ctrl-C behind it leaves the mode.
    constexpr char32_t kCtrlC = 0x03;
    f.peakKib = peakResidentKib(s.pid());
    s.typeChar('i');
    s.waitForText(25, "-- INSERT --", 1000);
    measurePaste(
        s, f, [&] { s.typeChar(kCtrlC); },
        [&] { return s.rowText(25).find("-- INSERT --") == std::string::npos; });
    f.peakAfterPasteKib = peakResidentKib(s.pid());

    s.pressKey(VTERM_KEY_ESCAPE);
    s.typeText(":q!\r");
    const rink::e2e::ExitStatus status = s.waitForExit();
    f.exitCode = status.exited ? status.code : -1;
    return f;
}

void printRow(const char* what, const std::string& editor, const std::string& vim) {
    std::printf("  %-40s %12s %12s\n", what, editor.c_str(), vim.c_str());
}

std::string number(double value, int decimals = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void printTable(const Figures& editor, const std::optional<Figures>& vim) {
    const auto v = [&](const std::function<std::string(const Figures&)>& show) {
        return vim ? show(*vim) : std::string("-");
    };
    const double idleShare = 100.0 * editor.idleCpuMs / (kIdleSeconds * 1000.0);
    printRow("", "editor", "vim");
    printRow("first screen (bytes)", number(static_cast<double>(editor.firstScreen)),
             v([](const Figures& f) { return number(static_cast<double>(f.firstScreen)); }));
    printRow("one-line scroll (bytes)", number(editor.scroll, 1),
             v([](const Figures& f) { return number(f.scroll, 1); }));
    printRow("  newly shown row (UTF-8 bytes)", number(editor.shownRow, 1),
             v([](const Figures& f) { return number(f.shownRow, 1); }));
    printRow("  scroll bytes per row byte", number(editor.scroll / editor.shownRow, 2),
             v([](const Figures& f) { return number(f.scroll / f.shownRow, 2); }));
    printRow("team change, PgDn (bytes)", number(editor.teamChange.value_or(0)), "n/a");
    printRow("one typed character (bytes)", number(static_cast<double>(editor.typedCharacter)),
             v([](const Figures& f) { return number(static_cast<double>(f.typedCharacter)); }));
    printRow("CPU over 5 s idle (ms)", number(editor.idleCpuMs, 1),
             v([](const Figures& f) { return number(f.idleCpuMs, 1); }));
    printRow("  share of a core (%)", number(idleShare, 3), v([](const Figures& f) {
                 return number(100.0 * f.idleCpuMs / (kIdleSeconds * 1000.0), 3);
             }));
    printRow("key latency, median of 200 (ms)", number(editor.latencyMedianMs, 2),
             v([](const Figures& f) { return number(f.latencyMedianMs, 2); }));
    printRow("key latency, 99th percentile (ms)", number(editor.latencyP99Ms, 2),
             v([](const Figures& f) { return number(f.latencyP99Ms, 2); }));
    const auto paste = [](const Figures& f) {
        return f.pasteMs ? number(*f.pasteMs) : std::string("-");
    };
    printRow("1 MB paste, until a key behind it (ms)", paste(editor), v(paste));
    printRow("  CPU meanwhile (ms)", number(editor.pasteCpuMs),
             v([](const Figures& f) { return number(f.pasteCpuMs); }));
    printRow("peak resident memory (KiB)", number(static_cast<double>(editor.peakKib)),
             v([](const Figures& f) { return number(static_cast<double>(f.peakKib)); }));
    printRow("  after the paste (KiB)", number(static_cast<double>(editor.peakAfterPasteKib)),
             v([](const Figures& f) { return number(static_cast<double>(f.peakAfterPasteKib)); }));
    printRow("exit code", number(editor.exitCode),
             v([](const Figures& f) { return number(f.exitCode); }));
}

}  // namespace

int main() {
    TempDir editorDir;
    editorDir.writeDemo();
    const std::optional<Figures> editor = measureEditor(editorDir.path());
    std::optional<Figures> vim;
    const std::optional<std::string> vimPath = findVim();
    if (!vimPath) {
        std::printf("vim is not installed (apt-get install -y vim): its column stays empty\n");
    } else {
        const TempDir vimDir;
        vim = measureVim(*vimPath, vimDir.path());
    }
    if (!editor) {
        return 1;
    }
    std::printf(
        "editor: rinkwrt on a demo database; vim: %s -u NONE -N, 200 lines of %d "
        "characters; 80 x 25, TERM=xterm-256color\n",
        vimPath.value_or("vim").c_str(), kVimLineLength);
    printTable(*editor, vim);
    std::printf("  %-40s %12s\n", "the paste through the parser alone (ms)",
                number(parserAloneMs(), 1).c_str());
    return 0;
}
