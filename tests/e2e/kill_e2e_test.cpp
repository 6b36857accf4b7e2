// SIGKILL, which no handler sees, at random moments of repeated saves of the
// real program, with the writes slowed so that the kills land inside them;
// each restart must find ATT.DB and KEY.DB both old or both new. Each save
// exchanges the first two players of the last team, so the pair on disk is
// always one of two known pairs unless a save tore it, and a save tears it
// for most of the time it spends on KEY.DB.
//
// A handful of rounds normally; a few hundred with CI=true or
// RINKWRT_KILL_ROUNDS=n (not under the sanitizers, whose program starts
// slowly and whose point is another).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/editor_session.h"
#include "support/demo_fixture.h"
#include "support/slow_io.h"

namespace rink::e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

int rounds() {
    if (const char* n = std::getenv("RINKWRT_KILL_ROUNDS"); n != nullptr && *n != '\0') {
        return std::max(1, std::atoi(n));
    }
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true" && !kSanitized ? 200 : 5;
}

std::size_t linesIn(const std::string& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
    }
    return n;
}

struct Pair {
    Bytes att, key;
    bool operator==(const Pair&) const = default;
};

class Editor {
public:
    Editor(const test::TempDir& dir, const std::string& trace) {
        fs::remove(trace);
        SessionOptions options;
        options.program = RINKWRT_BINARY;
        options.args = {dir.path() + "/"};
        // Only KEY.DB's calls are slowed (1 ms each, 674 writes and a flush):
        // ATT.DB is then whole and new while KEY.DB is half written, the
        // tear that gives players the wrong ratings.
        options.environment = test::slowIoEnvironment(1, "KEY.DB", trace);
        session = std::make_unique<PtySession>(options);
    }
    // The team's name in the header: the status row may begin with what
    // the start-up's recovery did.
    bool firstScreen() { return session->waitForText(1, "(Boston)", 30000); }
    // Team 26, whose records come last in both files.
    bool lastTeam() {
        for (int t = 1; t < kTeamCount; ++t) {
            session->pressKey(VTERM_KEY_PAGEDOWN);
        }
        return session->waitUntil(
            [&] { return session->rowText(1).find("(Florida)") != std::string::npos; }, 30000);
    }
    // F2 on player 1, a click on player 2, F2: the two exchange places.
    // Each step waits for what it shows, since a key and a click read in one
    // pass act in the pass's order (the click first), and the press and the
    // release of the click want reads of their own.
    void swapFirstTwo() {
        const auto marked = [&] { return session->rowText(25).substr(71, 1) == "P"; };
        session->pressKey(functionKey(2));
        ASSERT_TRUE(session->waitUntil(marked, 30000));
        session->mouseMove(kNameColumn, kFirstTableRow + 1);
        session->mouseButton(1, true);
        ASSERT_TRUE(session->waitUntil(
            [&] { return session->cell(kNameColumn, kFirstTableRow + 1).foreground == 14; },
            30000));
        session->mouseButton(1, false);
        session->pressKey(functionKey(2));
        ASSERT_TRUE(session->waitUntil([&] { return !marked(); }, 30000));
    }
    void kill() {
        ::kill(session->pid(), SIGKILL);
        session->waitForExit(30000);
    }
    std::unique_ptr<PtySession> session;
};

TEST(EditorKillEndToEnd, AKillDuringASaveLeavesTheOldPairOrTheNew) {
    if (!test::kSlowIoReachesPrograms) {
        GTEST_SKIP() << "the programs are static: the writes cannot be slowed";
    }
    test::TempDir dir;
    dir.writeDemo();
    test::TempDir traceDir;
    const std::string trace = traceDir.file("calls");
    const auto onDisk = [&] {
        return Pair{test::readFileBytes(dir.file("ATT.DB")),
                    test::readFileBytes(dir.file("KEY.DB"))};
    };
    const Pair before = onDisk();
    constexpr std::size_t kKeyCalls = 674 + 1;  // its writes and its flush

    // The pair after one exchange, saved in full.
    Pair after;
    {
        Editor e(dir, trace);
        ASSERT_TRUE(e.firstScreen()) << e.session->screenText();
        ASSERT_TRUE(e.lastTeam()) << e.session->screenText();
        e.swapFirstTwo();
        e.session->pressKey(functionKey(1));
        ASSERT_TRUE(e.session->waitUntil([&] { return linesIn(trace) >= kKeyCalls; }, 60000));
        ASSERT_TRUE(
            e.session->waitUntil([&] { return !fs::exists(dir.file("RINKWRT.JNL")); }, 30000));
        e.kill();
        after = onDisk();
        ASSERT_NE(after.att, before.att);
        ASSERT_NE(after.key, before.key);
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int torn = 0;
    int failures = 0;
    const int n = rounds();
    for (int round = 0; round < n; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Editor e(dir, trace);
        // The restart: whatever the last kill left, the program has put right
        // before its first screen.
        ASSERT_TRUE(e.firstScreen()) << e.session->screenText();
        const Pair found = onDisk();
        const bool whole = found == before || found == after;
        EXPECT_TRUE(whole);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.JNL")));
        failures += !whole;
        ASSERT_LT(failures, 3);

        ASSERT_TRUE(e.lastTeam()) << e.session->screenText();
        e.swapFirstTwo();
        e.session->pressKey(functionKey(1));
        // The first round kills a third of the way through KEY.DB, before the
        // two players' records; the others anywhere from just after F1 to just
        // after the save.
        const std::size_t calls =
            round == 0 ? kKeyCalls / 3
                       : std::uniform_int_distribution<std::size_t>(0, kKeyCalls + 1)(random);
        if (calls == 0) {
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        } else {
            e.session->waitUntil([&] { return linesIn(trace) >= std::min(calls, kKeyCalls); },
                                 60000);
            if (calls > kKeyCalls) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        e.kill();
        const Pair left = onDisk();
        torn += !(left == before || left == after);
    }
    // The kills did land inside the writes: some pairs were torn on disk,
    // and every restart mended them.
    EXPECT_GT(torn, 0);

    // A kill in the middle of KEY.DB, then another database copied over both
    // files before the restart (in place, so under the very inode numbers the
    // journal names): the restart leaves the copies alone and says so.
    {
        Editor e(dir, trace);
        ASSERT_TRUE(e.firstScreen()) << e.session->screenText();
        ASSERT_TRUE(e.lastTeam()) << e.session->screenText();
        e.swapFirstTwo();
        e.session->pressKey(functionKey(1));
        ASSERT_TRUE(e.session->waitUntil([&] { return linesIn(trace) >= kKeyCalls / 2; }, 60000));
        e.kill();
    }
    ASSERT_TRUE(fs::exists(dir.file("RINKWRT.JNL")));
    const Pair copied{test::demoAttBytes(3), test::demoKeyBytes(3)};
    test::writeFileBytes(dir.file("ATT.DB"), copied.att);
    test::writeFileBytes(dir.file("KEY.DB"), copied.key);
    Editor e(dir, trace);
    ASSERT_TRUE(e.firstScreen()) << e.session->screenText();
    EXPECT_TRUE(e.session->waitForText(25, "RINKWRT.JNL does not match ATT.DB and KEY.DB"))
        << e.session->screenText();
    EXPECT_TRUE(onDisk() == copied);
    EXPECT_TRUE(fs::exists(dir.file("RINKWRT.JNL")));
}

}  // namespace
}  // namespace rink::e2e
