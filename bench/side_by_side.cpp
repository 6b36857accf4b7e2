// The editor and vim side by side in one run, each in a pseudo-terminal of
// 80 x 25 watched through the end-to-end harness: bytes for the first screen,
// a one-line scroll, a team change (against vim's page) per changed cell and
// a whole two-digit edit; CPU time while idle; the latency from a key to its
// effect on the emulator's screen; a save against vim's :w; the time and CPU
// a paste of 1 MB of text takes, typed (unbracketed) and as a bracketed paste
// into a name field (vim: insert mode); and peak resident memory. Beside them, in
// the process itself, the Windows backend's console calls for a scroll and
// the file calls of a save.
//
//   rinkwrt_side_by_side
//
// vim runs as `vim -u NONE -N` on a file of 200 lines of 69 characters; its
// one-line scroll is Ctrl-E, its page Ctrl-F, its typed characters two in
// insert mode, its save :w of a file as large as both database files.
#include <malloc.h>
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

#include "console/screen_mirror.h"
#include "e2e/pty_session.h"
#include "edit/history.h"
#include "roster/load.h"
#include "roster/save.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/faulty_file_ops.h"
#include "terminal/sequence_grammar.h"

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
constexpr int kVimLines = 679;  // 70 bytes a line: as large as both database files
constexpr int kVimLineLength = 69;
constexpr int kSaves = 20;
constexpr std::size_t kDatabaseBytes = 12480 + 35048;  // ATT.DB and KEY.DB

struct Figures {
    std::uint64_t firstScreen = 0;
    double scroll = 0;         // editor: Down after a click on row 13; vim: Ctrl-E
    double shownRow = 0;       // UTF-8 bytes of the text of the row a scroll brings in
    double scrollNoClick = 0;  // editor: Down from the first screen, the highlight moving too
    double shownRowNoClick = 0;
    double teamChange = 0;  // editor: PgDn; vim: a page, Ctrl-F
    double teamChangeCells = 0;
    std::uint64_t editClick = 0;   // the click that opens the cell (vim: none)
    std::uint64_t editFirst = 0;   // the first digit
    std::uint64_t editSecond = 0;  // the second, which ends the edit
    double saveMs = 0;             // median, until the screen shows the save done
    double idleCpuMs = 0;
    double idleRunMs = 0;  // from /proc/PID/schedstat, in nanoseconds
    double latencyMedianMs = 0;
    double latencyP99Ms = 0;
    std::optional<double> pasteMs;  // from its first byte until a key behind it shows
    double pasteCpuMs = 0;
    std::optional<double> bracketedMs;  // the same text as a bracketed paste
    double bracketedCpuMs = 0;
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

using Screen = std::vector<std::string>;

Screen screenOf(const PtySession& s) {
    Screen cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const rink::e2e::ScreenCell c = s.cell(column, row);
            cells.push_back(c.text + '/' + std::to_string(c.foreground) + '/' +
                            std::to_string(c.background));
        }
    }
    return cells;
}

// Bytes of an action and the cells of the emulator's screen it changed.
std::pair<std::uint64_t, int> bytesAndCells(PtySession& s, const std::function<void()>& action) {
    s.waitForQuiet();
    const Screen before = screenOf(s);
    const std::uint64_t bytes = bytesFor(s, action);
    const Screen after = screenOf(s);
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        changed += before[i] != after[i] ? 1 : 0;
    }
    return {bytes, changed};
}

// The time the process has run on a CPU, in milliseconds, to the nanosecond.
double runMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    stat >> ns;
    return ns / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// From the key that saves until `saved` holds, the median of kSaves; each
// save after `change`.
double saveMs(PtySession& s, const std::function<void(int)>& change,
              const std::function<void()>& save, const std::function<bool()>& saved) {
    std::vector<double> samples;
    for (int i = 0; i < kSaves; ++i) {
        change(i);
        s.waitForQuiet(100);
        const auto start = Clock::now();
        save();
        if (!s.waitUntil(saved, 5000)) {
            std::printf("  save %d did not show\n", i);
            return 0;
        }
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        s.waitForQuiet(50);
    }
    return median(samples);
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

void measureIdle(PtySession& s, Figures& f) {
    s.waitForQuiet();
    const double before = s.cpuMs();
    const double runBefore = runMs(s.pid());
    const auto end = Clock::now() + std::chrono::seconds(kIdleSeconds);
    while (Clock::now() < end) {
        s.pump(100);
    }
    f.idleCpuMs = s.cpuMs() - before;
    f.idleRunMs = runMs(s.pid()) - runBefore;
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

// The text as a bracketed paste, from its first byte until `marker` shows.
// The key behind it is sent kBehindPasteMs after the paste's last byte went
// into the terminal, so that it comes in a read of its own: what a paste's
// end marker's read brings after it is the paste's. The figure includes
// that pause.
constexpr int kBehindPasteMs = 20;
void measureBracketedPaste(PtySession& s, std::optional<double>& ms, double& cpuMs,
                           const std::function<void()>& marker,
                           const std::function<bool()>& markerShown) {
    const std::string text = "\x1b[200~" + pasteText() + "\x1b[201~";
    s.waitForQuiet();
    const double cpuBefore = s.cpuMs();
    const auto start = Clock::now();
    s.paste(text);
    s.pump(kBehindPasteMs);
    marker();
    if (!s.waitUntil(markerShown, kPasteLimitMs)) {
        std::printf("  the key behind the bracketed paste did not show\n");
        return;
    }
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    cpuMs = s.cpuMs() - cpuBefore;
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
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v) {
            sum += x;
        }
        return sum / static_cast<double>(v.size());
    };
    // Team 1 has 24 players: three scrolls bring players 22..24 in. First
    // from the first screen, the highlight of row 3 moving down with them.
    const auto scrollDown = [&](double& bytes, double& row) {
        std::vector<double> scrolls;
        std::vector<double> rows;
        for (int i = 0; i < 3; ++i) {
            scrolls.push_back(
                static_cast<double>(bytesFor(s, [&] { s.pressKey(VTERM_KEY_DOWN); })));
            rows.push_back(static_cast<double>(rowTextWithin(s, 23, 73).size()));
        }
        bytes = mean(scrolls);
        row = mean(rows);
        for (int i = 0; i < 3; ++i) {
            s.pressKey(VTERM_KEY_UP);
            s.waitForQuiet();
        }
    };
    scrollDown(f.scrollNoClick, f.shownRowNoClick);
    // Then with a middle row selected, so that only the table scrolls.
    click(10, kEditorClickRow);
    scrollDown(f.scroll, f.shownRow);

    // A whole rating edit: the click on the SP cell of the row at the top,
    // then both digits, the second of which ends it.
    f.editClick = bytesFor(s, [&] { click(33, 3); });
    f.editFirst = bytesFor(s, [&] { s.typeChar('7'); });
    f.editSecond = bytesFor(s, [&] { s.typeChar('5'); });

    // Saves: each after a change of the same cell, until the unsaved mark
    // in column 73 of the status row goes.
    f.saveMs = saveMs(
        s,
        [&](int i) {
            click(33, 3);
            s.typeText(i % 2 == 0 ? "60" : "65");
            s.waitUntil([&] { return s.cell(73, 25).text != " "; }, 2000);
        },
        [&] { s.pressKey(rink::e2e::functionKey(1)); }, [&] { return s.cell(73, 25).text == " "; });

    const auto [teamBytes, teamCells] = bytesAndCells(s, [&] { s.pressKey(VTERM_KEY_PAGEDOWN); });
    f.teamChange = static_cast<double>(teamBytes);
    f.teamChangeCells = teamCells;
    s.pressKey(VTERM_KEY_PAGEUP);
    measureIdle(s, f);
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

    // The bracketed paste, in a session of its own with nothing unsaved: a
    // letter opens the first player's name field, the paste goes into it
    // (what does not fit is dropped) and Enter behind it stores the name, which
    // the unsaved mark in column 73 shows.
    PtySession field(options);
    if (field.waitForText(25, "[F10 - EXIT]")) {
        field.waitForQuiet();
        field.typeChar('Z');
        field.waitForQuiet();
        measureBracketedPaste(
            field, f.bracketedMs, f.bracketedCpuMs, [&] { field.pressKey(VTERM_KEY_ENTER); },
            [&] { return field.cell(73, 25).text != " "; });
        field.pressKey(rink::e2e::functionKey(10));
        if (field.waitForText(11, "Save changes? (Y/N/C)", 1000)) {
            field.typeChar('n');
        }
        field.waitForExit();
    }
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
    if (!s.waitForText(25, std::to_string(kVimLines) + "L") || !s.waitForText(1, "Line 001:")) {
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

    constexpr char32_t kCtrlF = 0x06;
    const auto [pageBytes, pageCells] = bytesAndCells(s, [&] { s.typeChar(kCtrlF); });
    f.teamChange = static_cast<double>(pageBytes);
    f.teamChangeCells = pageCells;

    s.typeChar('i');
    s.waitForText(25, "-- INSERT --", 1000);
    f.editFirst = bytesFor(s, [&] { s.typeChar('7'); });
    f.editSecond = bytesFor(s, [&] { s.typeChar('5'); });
    s.pressKey(VTERM_KEY_ESCAPE);
    s.waitForQuiet();

    // :w of a file as large as both database files, until its message shows.
    f.saveMs = saveMs(
        s,
        [&](int) {
            s.typeText(":echo\r");
            s.waitForQuiet(50);
            s.typeText(":");
        },
        [&] { s.typeText("w\r"); },
        [&] { return s.rowText(25).find("written") != std::string::npos; });
    s.typeText(":echo\r");
    s.waitForQuiet();

    measureIdle(s, f);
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
    s.typeChar('i');
    s.waitForText(25, "-- INSERT --", 1000);
    measureBracketedPaste(
        s, f.bracketedMs, f.bracketedCpuMs, [&] { s.typeChar(kCtrlC); },
        [&] { return s.rowText(25).find("-- INSERT --") == std::string::npos; });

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

struct Calls {
    double scrolls = 0;
    double writes = 0;
    double cells = 0;
};

// The Windows backend's console calls for a one-row scroll (Down after a
// click on row 13, as in the pseudo-terminal), counted through the mirror
// it writes with, in this process on the scripted backend.
Calls windowsCallsPerScroll() {
    struct Counting : rink::ConsoleCalls {
        bool scroll(const rink::ScrollHint&, rink::ShownCell) override {
            ++calls.scrolls;
            return true;
        }
        bool writeRow(int, int, std::span<const rink::ShownCell> cells) override {
            ++calls.writes;
            calls.cells += static_cast<double>(cells.size());
            return true;
        }
        Calls calls;
    };
    rink::test::EditorFixture f;
    rink::ScreenMirror mirror;
    Counting console;
    std::size_t seen = 0;
    const auto mirrorRun = [&] {
        f.run();
        const std::vector<rink::ScrollHint> hints(
            f.backend.scrollsSeen().begin() + static_cast<std::ptrdiff_t>(seen),
            f.backend.scrollsSeen().end());
        seen = f.backend.scrollsSeen().size();
        console.calls = {};
        mirror.present(f.backend.shown(), hints, console);
    };
    mirrorRun();
    f.backend.click(10, kEditorClickRow);
    mirrorRun();
    Calls sum;
    constexpr std::uint8_t kDown = 80;
    for (int i = 0; i < 3; ++i) {
        f.backend.extended(kDown);
        mirrorRun();
        sum.scrolls += console.calls.scrolls / 3;
        sum.writes += console.calls.writes / 3;
        sum.cells += console.calls.cells / 3;
    }
    return sum;
}

// Heap the history takes per kept change, over 10,000 changes of one rating
// byte (or of a name's first 12 bytes), in this process.
double historyBytesPerChange(bool name) {
    constexpr int kChanges = 10000;
    rink::RosterDatabase db;
    rink::test::loadDemoInto(db);
    rink::History history;
    rink::markSaved(history, db);
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kChanges; ++i) {
        const int slot = 1 + i % 500;
        const rink::RecordRef record{name ? rink::RecordTable::key : rink::RecordTable::skater,
                                     slot};
        rink::Change change = rink::openChange(db, slot, {record});
        if (name) {
            for (std::size_t b = 2; b < 14; ++b) {
                db.key(slot).bytes[b] ^= 0x20;
            }
        } else {
            db.skater(slot).bytes[1] ^= 1;
        }
        rink::recordChange(history, db, std::move(change));
    }
    return static_cast<double>(mallinfo2().uordblks - before) / kChanges;
}

struct SaveCalls {
    int writes = 0;
    int fsyncs = 0;
};

// The file calls of a later save (after a one-byte change), in this process.
SaveCalls saveCalls() {
    TempDir dir;
    dir.writeDemo();
    rink::RosterDatabase db;
    rink::DataFiles files;
    if (rink::loadDatabase(db, files, dir.path() + "/", rink::systemFileOps()) !=
        rink::LoadResult::loaded) {
        return {};
    }
    rink::SaveSession session;
    SaveCalls calls;
    for (int i = 0; i < 2; ++i) {
        db.skater(1).bytes[1] ^= 1;
        rink::test::FaultyFileOps counting;  // fails nothing: counts the calls
        rink::writeDatabase(db, files, session, counting);
        calls = {counting.writes, counting.flushes + counting.dirFlushes};
    }
    return calls;
}

void printTable(const Figures& editor, const std::optional<Figures>& vim) {
    const auto v = [&](const std::function<std::string(const Figures&)>& show) {
        return vim ? show(*vim) : std::string("-");
    };
    const auto share = [](double ms) { return number(100.0 * ms / (kIdleSeconds * 1000.0), 4); };
    printRow("", "editor", "vim");
    printRow("first screen (bytes)", number(static_cast<double>(editor.firstScreen)),
             v([](const Figures& f) { return number(static_cast<double>(f.firstScreen)); }));
    printRow("one-line scroll (bytes)", number(editor.scroll, 1),
             v([](const Figures& f) { return number(f.scroll, 1); }));
    printRow("  newly shown row (UTF-8 bytes)", number(editor.shownRow, 1),
             v([](const Figures& f) { return number(f.shownRow, 1); }));
    printRow("  scroll bytes per row byte", number(editor.scroll / editor.shownRow, 2),
             v([](const Figures& f) { return number(f.scroll / f.shownRow, 2); }));
    printRow("  without the click, highlight moving", number(editor.scrollNoClick, 1), "n/a");
    printRow("    bytes per row byte", number(editor.scrollNoClick / editor.shownRowNoClick, 2),
             "n/a");
    const Calls calls = windowsCallsPerScroll();
    printRow("  Windows: scroll calls, write calls",
             number(calls.scrolls, 1) + ", " + number(calls.writes, 1), "n/a");
    printRow("    cells written", number(calls.cells, 1), "n/a");
    printRow("team change (vim: page) (bytes)", number(editor.teamChange),
             v([](const Figures& f) { return number(f.teamChange); }));
    printRow("  changed cells", number(editor.teamChangeCells),
             v([](const Figures& f) { return number(f.teamChangeCells); }));
    printRow("  bytes per changed cell", number(editor.teamChange / editor.teamChangeCells, 2),
             v([](const Figures& f) { return number(f.teamChange / f.teamChangeCells, 2); }));
    printRow("two-digit edit, whole (bytes)",
             number(static_cast<double>(editor.editClick + editor.editFirst + editor.editSecond)),
             v([](const Figures& f) {
                 return number(static_cast<double>(f.editClick + f.editFirst + f.editSecond));
             }));
    printRow("  click, first digit, second digit",
             number(static_cast<double>(editor.editClick)) + ", " +
                 number(static_cast<double>(editor.editFirst)) + ", " +
                 number(static_cast<double>(editor.editSecond)),
             v([](const Figures& f) {
                 return "-, " + number(static_cast<double>(f.editFirst)) + ", " +
                        number(static_cast<double>(f.editSecond));
             }));
    printRow("undo: heap per kept change, 1 byte (B)", number(historyBytesPerChange(false), 1),
             "n/a");
    printRow("  a name's 12 bytes (B)", number(historyBytesPerChange(true), 1), "n/a");
    printRow("save, F1 (vim: :w), median of 20 (ms)", number(editor.saveMs, 2),
             v([](const Figures& f) { return number(f.saveMs, 2); }));
    const SaveCalls save = saveCalls();
    printRow("  editor: writes, fsyncs (in process)",
             std::to_string(save.writes) + ", " + std::to_string(save.fsyncs), "n/a");
    printRow("CPU over 5 s idle, stat (ms, 10 ms tick)", number(editor.idleCpuMs, 1),
             v([](const Figures& f) { return number(f.idleCpuMs, 1); }));
    printRow("  on a CPU, schedstat (ms, 1 ns)", number(editor.idleRunMs, 3),
             v([](const Figures& f) { return number(f.idleRunMs, 3); }));
    printRow("  share of a core (%)", share(editor.idleRunMs),
             v([&](const Figures& f) { return share(f.idleRunMs); }));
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
    const auto bracketed = [](const Figures& f) {
        return f.bracketedMs ? number(*f.bracketedMs) : std::string("-");
    };
    printRow("bracketed 1 MB paste into a field (ms)", bracketed(editor), v(bracketed));
    printRow("  CPU meanwhile (ms)", number(editor.bracketedCpuMs),
             v([](const Figures& f) { return number(f.bracketedCpuMs); }));
    printRow("peak resident memory (KiB)", number(static_cast<double>(editor.peakKib)),
             v([](const Figures& f) { return number(static_cast<double>(f.peakKib)); }));
    printRow("  after the paste (KiB)", number(static_cast<double>(editor.peakAfterPasteKib)),
             v([](const Figures& f) { return number(static_cast<double>(f.peakAfterPasteKib)); }));
    printRow("exit code", number(editor.exitCode),
             v([](const Figures& f) { return number(f.exitCode); }));
    std::printf(
        "  the save writes each record with a call of its own (%zu bytes in all), as the\n"
        "  files' readers expect records to be written; the journal's protocol asks\n"
        "  for the fsyncs\n",
        kDatabaseBytes);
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
        "editor: rinkwrt on a demo database; vim: %s -u NONE -N, %d lines of %d "
        "characters; 80 x 25, TERM=xterm-256color\n",
        vimPath.value_or("vim").c_str(), kVimLines, kVimLineLength);
    printTable(*editor, vim);
    std::printf("  %-40s %12s\n", "the paste through the parser alone (ms)",
                number(parserAloneMs(), 1).c_str());
    return 0;
}
