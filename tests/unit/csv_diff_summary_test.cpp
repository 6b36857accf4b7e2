// rinkwrt-csv diff --summary: a line per team that differs and the totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "edit/swap.h"
#include "roster/teams.h"
#include "support/csv_fixture.h"

namespace rink {
namespace {

using test::csv;
using test::CsvRun;
using test::DemoDir;

constexpr std::size_t kTeam2Att = 472;  // team 2's first skater in ATT.DB

void swapPlayers(DemoDir& d, int keyA, int keyB, std::size_t attA, std::size_t attB) {
    for (std::uint8_t b : kSwapByteTable) {
        std::swap(d.key[static_cast<std::size_t>(keyA - 1) * 52 + b],
                  d.key[static_cast<std::size_t>(keyB - 1) * 52 + b]);
    }
    std::swap_ranges(d.att.begin() + static_cast<std::ptrdiff_t>(attA),
                     d.att.begin() + static_cast<std::ptrdiff_t>(attA + 20),
                     d.att.begin() + static_cast<std::ptrdiff_t>(attB));
}

TEST(CsvDiffSummary, CountsPlayersNamesRatingsAndSwapsPerTeam) {
    DemoDir demo;
    DemoDir changed;
    swapPlayers(changed, 1, 2, 0, 20);                            // within Boston
    swapPlayers(changed, 3, 24 + 5, 2 * 20, kTeam2Att + 4 * 20);  // Boston 3 and Buffalo 5
    std::uint8_t& initial = changed.key[4 * 52 + kLastNameByte];  // Boston 5's last name
    initial = initial == 'Z' ? 'Y' : 'Z';
    std::uint8_t& sp = changed.att[kTeam2Att + 1];  // Buffalo 1's SP
    sp = static_cast<std::uint8_t>((sp + 1) % 16);
    changed.store();
    const CsvRun r = csv({"diff", demo.dir.path(), changed.dir.path(), "--summary"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out,
              "Boston: 4 players, 1 name, 0 with ratings, 2 swaps\n"
              "Buffalo: 2 players, 0 names, 1 with ratings, 1 swap\n"
              "Total: 2 teams, 6 players, 1 name, 1 with ratings, 2 swaps\n");

    const CsvRun same = csv({"diff", demo.dir.path(), demo.dir.path(), "--summary"});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "No differences.\n");
    const CsvRun both = csv({"diff", demo.dir.path(), changed.dir.path(), "--summary", "--bytes"});
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("do not go together"), std::string::npos);
}

// Two demo seeds differ everywhere: every team has a line, in order, and the
// total adds them up; the full listing stays the default.
TEST(CsvDiffSummary, TwoDemoSeeds) {
    test::TempDir one;
    test::TempDir two;
    one.writeDemo(1);
    two.writeDemo(2);
    const CsvRun r = csv({"diff", one.path(), two.path(), "--summary"});
    EXPECT_EQ(r.code, 1) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int sums[4] = {0, 0, 0, 0};
    for (int t = 1; t <= kTeamCount; ++t) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string head = std::string(teamName(t)) + ": ";
        ASSERT_TRUE(line.starts_with(head)) << line;
        int c[4] = {};
        ASSERT_EQ(std::sscanf(line.c_str() + head.size(),
                              "%d player%*[s], %d name%*[s], %d with ratings, %d swap", &c[0],
                              &c[1], &c[2], &c[3]),
                  4)
            << line;
        EXPECT_EQ(c[0], playerCount(t)) << line;  // every invented player differs
        for (int i = 0; i < 4; ++i) {
            sums[i] += c[i];
        }
    }
    ASSERT_TRUE(std::getline(lines, line));
    const std::string total = "Total: 26 teams, " + std::to_string(sums[0]) + " players, " +
                              std::to_string(sums[1]) + " names, " + std::to_string(sums[2]) +
                              " with ratings, ";
    EXPECT_TRUE(line.starts_with(total)) << line << "\n" << total;
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_EQ(sums[0], kTeamPlayers);

    const CsvRun full = csv({"diff", one.path(), two.path()});
    EXPECT_EQ(full.code, 1);
    EXPECT_GT(std::count(full.out.begin(), full.out.end(), '\n'), 1000);
}

}  // namespace
}  // namespace rink
