// F8 and F9: a rating stepped for every player of one kind in the team, as
// one change, through to the bytes of ATT.DB.
#include "app/column_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/load.h"
#include "roster/teams.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"
#include "support/status_message.h"

namespace rink {
namespace {

constexpr std::uint8_t kF8 = 66;
constexpr std::uint8_t kF9 = 67;
constexpr std::size_t kSkaterSize = 20;
constexpr std::size_t kGoalieSize = 16;
constexpr std::size_t kFirstGoalieAt = 22 * kSkaterSize;  // team 1's goalies in ATT.DB

// The demo on disk with three of Boston's SP bytes at the edges: skater 1 at
// the top (100), skater 2 at the bottom (25), skater 3 off the scale. The
// editor loads the files as they are.
struct ColumnStep : testing::Test {
    ColumnStep() {
        dir.writeDemo();
        att = test::readFileBytes(dir.file("ATT.DB"));
        att[1] = 15;
        att[kSkaterSize + 1] = 0;
        att[2 * kSkaterSize + 1] = 17;
        test::writeFileBytes(dir.file("ATT.DB"), att);
        f.state->dataDir = dir.path() + "/";
        EXPECT_EQ(loadDatabase(f.state->db, f.state->files, f.state->dataDir, systemFileOps()),
                  LoadResult::loaded);
        markSaved(f.state->history, f.state->db);
        f.state->flags.modified = false;
        test::playScript(f.backend, "{PD}{PU}|");  // the table drawn from the loaded files
        f.run();
    }
    std::vector<std::uint8_t> attNow() const { return test::readFileBytes(dir.file("ATT.DB")); }

    test::TempDir dir;
    test::EditorFixture f;
    std::vector<std::uint8_t> att;
};

TEST_F(ColumnStep, F9StepsTheSkatersOfTheTeamAndOneUndoTakesItBack) {
    // The cell cursor on the selected skater's SP: number, position, name, hand, SP.
    test::playScript(f.backend, "{TAB}|{R}|{R}|{R}|{R}|");
    f.backend.extended(kF9);
    f.run();
    EXPECT_EQ(test::statusMessage(f.video()), "SP +5: 20 players changed");
    EXPECT_TRUE(f.state->flags.modified);
    // The table shows the new ratings: skater 4's SP one step up.
    const int sp4 = ratingFromRaw(att[3 * kSkaterSize + 1] + 1);
    EXPECT_EQ(f.text(6, 33, 34), sp4 == 100 ? "00" : std::to_string(sp4));

    test::playScript(f.backend, "{F1}|");
    f.run();
    std::vector<std::uint8_t> expected = att;
    for (std::size_t s = 3; s < 22; ++s) {
        ++expected[s * kSkaterSize + 1];
    }
    ++expected[kSkaterSize + 1];
    EXPECT_EQ(attNow(), expected);

    test::playScript(f.backend, "{CZ}|{F1}|");
    f.run();
    EXPECT_EQ(attNow(), att);
    EXPECT_FALSE(f.state->flags.modified);
    test::playScript(f.backend, "{CY}|{F1}|");
    f.run();
    EXPECT_EQ(attNow(), expected);
}

TEST_F(ColumnStep, F8StepsTheGoaliesOnAGoaliesRating) {
    std::vector<std::uint8_t> changed = att;
    for (std::size_t g = 0; g < 2; ++g) {
        // GL, goalie byte 1; a goalie at 25 already keeps it.
        changed[kFirstGoalieAt + g * kGoalieSize + 1] = static_cast<std::uint8_t>(g == 0 ? 0 : 9);
    }
    test::writeFileBytes(dir.file("ATT.DB"), changed);
    ASSERT_EQ(loadDatabase(f.state->db, f.state->files, f.state->dataDir, systemFileOps()),
              LoadResult::loaded);
    markSaved(f.state->history, f.state->db);
    showPlayer(*f.state, 23, true);
    test::playScript(f.backend, "{TAB}|{R}|{R}|{R}|{R}|");
    f.backend.extended(kF8);
    test::playScript(f.backend, "|{F1}|");
    f.run();
    std::vector<std::uint8_t> expected = changed;
    expected[kFirstGoalieAt + kGoalieSize + 1] = 8;
    EXPECT_EQ(attNow(), expected);
}

TEST_F(ColumnStep, OffARatingOrWithNothingToStepNothingChanges) {
    const VideoBuffer before = f.video();
    // No cell cursor; the cursor on the number; on the hand.
    for (const char* script : {"", "{TAB}|", "{TAB}|{R}|{R}|{R}|"}) {
        SCOPED_TRACE(script);
        test::playScript(f.backend, script);
        f.backend.extended(kF9);
        test::playScript(f.backend, "|{X}|");
        f.run();
        EXPECT_EQ(f.video().bytes, before.bytes);
        EXPECT_FALSE(f.state->flags.modified);
        EXPECT_TRUE(f.state->history.done.empty());
    }
    // Every goalie at the bottom already: the message says none changed, and
    // no change goes into the history.
    for (int g = 1; g <= 2; ++g) {
        f.state->db.goalie(g).bytes[1] = 0;
    }
    markSaved(f.state->history, f.state->db);
    showPlayer(*f.state, 23, true);
    test::playScript(f.backend, "{TAB}|{R}|{R}|{R}|{R}|");
    f.backend.extended(kF8);
    f.run();
    EXPECT_EQ(test::statusMessage(f.video()), "GL -5: 0 players changed");
    EXPECT_TRUE(f.state->history.done.empty());
}

}  // namespace
}  // namespace rink
