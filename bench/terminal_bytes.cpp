// What the terminal costs: the bytes a program sends for its first screen,
// for a one-line table scroll and for a team change, and the CPU time it
// uses while it waits for input. Runs the programs in a pseudo-terminal of
// 80 x 25 through the end-to-end harness.
//
//   rinkwrt_bench           the editor on a fresh demo database
//   rinkwrt_bench --probe   the console probe: its table scroll, with and
//                           without arrows beside the scrolled rectangle
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_session.h"
#include "support/demo_fixture.h"

namespace {

using rink::e2e::PtySession;
using rink::e2e::SessionOptions;
using rink::test::TempDir;

constexpr int kScrollSamples = 10;
constexpr int kIdleSeconds = 5;

// Bytes the program sends in answer to one action, once it has gone quiet.
std::uint64_t bytesFor(PtySession& s, const std::function<void()>& action) {
    s.waitForQuiet();
    const std::uint64_t before = s.bytesReceived();
    action();
    s.waitForQuiet();
    return s.bytesReceived() - before;
}

struct Spread {
    std::uint64_t min = 0;
    std::uint64_t max = 0;
    double mean = 0;
};

Spread spreadOf(const std::vector<std::uint64_t>& samples) {
    Spread spread;
    spread.min = *std::min_element(samples.begin(), samples.end());
    spread.max = *std::max_element(samples.begin(), samples.end());
    for (const std::uint64_t b : samples) {
        spread.mean += static_cast<double>(b) / static_cast<double>(samples.size());
    }
    return spread;
}

Spread repeat(PtySession& s, int times, const std::function<void()>& action) {
    std::vector<std::uint64_t> samples;
    samples.reserve(static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) {
        samples.push_back(bytesFor(s, action));
    }
    return spreadOf(samples);
}

void printSpread(const char* what, const Spread& s) {
    std::printf("  %-34s %6.1f bytes (min %llu, max %llu)\n", what, s.mean,
                static_cast<unsigned long long>(s.min), static_cast<unsigned long long>(s.max));
}

void printIdle(PtySession& s) {
    s.waitForQuiet();
    const double cpuBefore = s.cpuMs();
    const std::uint64_t bytesBefore = s.bytesReceived();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kIdleSeconds);
    while (std::chrono::steady_clock::now() < end) {
        s.pump(100);
    }
    std::printf("  %-34s %6.1f ms CPU, %llu bytes sent\n", "idle for 5 s", s.cpuMs() - cpuBefore,
                static_cast<unsigned long long>(s.bytesReceived() - bytesBefore));
}

void finish(PtySession& s) {
    s.pressKey(rink::e2e::functionKey(10));
    const rink::e2e::ExitStatus status = s.waitForExit();
    std::printf("  %-34s %s %d\n", "after F10", status.exited ? "exit code" : "signal",
                status.exited ? status.code : status.signal);
}

bool waitForFirstScreen(PtySession& s, int row, std::string_view text) {
    if (!s.waitForText(row, text)) {
        std::printf("  the first screen did not show \"%.*s\" on row %d\n",
                    static_cast<int>(text.size()), text.data(), row);
        return false;
    }
    s.waitForQuiet();
    std::printf("  %-34s %6llu bytes\n", "first screen",
                static_cast<unsigned long long>(s.bytesReceived()));
    return true;
}

int runProbeScroll(const char* mode) {
    std::printf("console probe %s\n", mode);
    SessionOptions options;
    options.program = RINKWRT_CONSOLE_PROBE;
    options.args = {mode};
    PtySession s(options);
    if (!waitForFirstScreen(s, 23, "Line 021")) {
        return 1;
    }
    printSpread("Down (one-line scroll up)",
                repeat(s, kScrollSamples, [&] { s.pressKey(VTERM_KEY_DOWN); }));
    printSpread("Up (one-line scroll down)",
                repeat(s, kScrollSamples, [&] { s.pressKey(VTERM_KEY_UP); }));
    printIdle(s);
    finish(s);
    return 0;
}

int runProbe() {
    return runProbeScroll("--scroll") + runProbeScroll("--scroll-arrows");
}

int runEditor() {
    TempDir demo;
    demo.writeDemo();
    const std::string& dir = demo.path();
    std::printf("editor on a demo database\n");
    int result = 0;
    {
        SessionOptions options;
        options.program = RINKWRT_BINARY;
        options.args = {dir + "/"};
        PtySession s(options);
        if (waitForFirstScreen(s, 25, "[F10 - EXIT]")) {
            // One scroll each way on each team, so that every sample moves the
            // table (a team has few rows more than the 21 shown).
            std::vector<std::uint64_t> down;
            std::vector<std::uint64_t> up;
            std::vector<std::uint64_t> teamChange;
            for (int team = 1; team <= kScrollSamples; ++team) {
                down.push_back(bytesFor(s, [&] { s.pressKey(VTERM_KEY_DOWN); }));
                up.push_back(bytesFor(s, [&] { s.pressKey(VTERM_KEY_UP); }));
                teamChange.push_back(bytesFor(s, [&] { s.pressKey(VTERM_KEY_PAGEDOWN); }));
            }
            printSpread("Down (one-line table scroll)", spreadOf(down));
            printSpread("Up (one-line table scroll back)", spreadOf(up));
            printSpread("PgDn (next team)", spreadOf(teamChange));
            printIdle(s);
            finish(s);
        } else {
            result = 1;
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const bool probe = argc > 1 && std::string_view(argv[1]) == "--probe";
    return probe ? runProbe() : runEditor();
}
