#include "edit/swap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/teams.h"
#include "support/database_diff.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"

namespace rink {
namespace {

using Changes = std::vector<std::string>;

constexpr std::uint8_t kLightGrey = 0x07;
constexpr std::uint8_t kYellow = 0x0E;

// The KEY bytes that travel with a player; 0 and 34..39 stay with the slot.
bool travels(std::size_t b) {
    return (b >= 1 && b <= 33) || (b >= 40 && b <= 51);
}

// `want` after the players in KEY slots a and b change places as they stand in `from`.
void exchangeKeys(RosterDatabase& want, const RosterDatabase& from, int a, int b) {
    for (std::size_t i = 0; i < KeyRecord::size; ++i) {
        if (travels(i)) {
            want.key(a).bytes[i] = from.key(b).bytes[i];
            want.key(b).bytes[i] = from.key(a).bytes[i];
        }
    }
}

struct SwapTest : ::testing::Test {
    test::EditorFixture f;
    RosterDatabase before = f.state->db;

    // Runs a script through the main loop until it runs out.
    void play(std::string_view script) {
        test::playScript(f.backend, script);
        f.run();
    }
    bool indicatorShown() const { return f.text(25, 72, 72) == "P"; }
    Changes changes(const RosterDatabase& want) const {
        return test::changedBytes(want, f.state->db);
    }
};

TEST_F(SwapTest, SkatersOfTwoTeamsChangePlaces) {
    const int a = 3;                 // team 1, player 3, on row 5
    const int b = keyBaseOf(5) + 5;  // team 5, player 5, on row 7
    const int sb = skaterBaseOf(5) + 5;
    // The test can only tell slot bytes from travelling ones if the records differ there.
    ASSERT_NE(before.key(a).bytes[0], before.key(b).bytes[0]);
    ASSERT_NE(before.key(a).bytes[36], before.key(b).bytes[36]);
    ASSERT_NE(before.key(a).bytes[45], before.key(b).bytes[45]);
    const std::string markedRow = f.text(5, 1, 73);

    play("{LP 10 5}|{F2}|");
    EXPECT_TRUE(indicatorShown());
    EXPECT_EQ(f.attr(72, 25), kLightGrey);
    EXPECT_FALSE(f.state->flags.modified);
    EXPECT_EQ(changes(before), Changes{});

    play("{PD}{PD}{PD}{PD}|{LP 10 7}|{F2}|");
    RosterDatabase want = before;
    exchangeKeys(want, before, a, b);
    want.skater(a) = before.skater(sb);
    want.skater(sb) = before.skater(a);
    EXPECT_EQ(changes(want), Changes{});
    EXPECT_TRUE(f.state->flags.modified);
    EXPECT_FALSE(swapPending(f.state->swap));
    EXPECT_FALSE(indicatorShown());
    // Team 5 is on screen, its row 7 now shows the marked player, highlighted.
    EXPECT_EQ(f.state->view.team, 5);
    EXPECT_EQ(f.text(7, 1, 73), markedRow);
    EXPECT_EQ(f.attr(6, 7), kYellow);
    EXPECT_EQ(f.state->view.selected, 5);
}

TEST_F(SwapTest, GoaliesOfTwoTeamsChangePlacesWithTheirWholeRecords) {
    const int a = 23;  // team 1's first goalie
    const int b = keyBaseOf(2) + 24;
    play("{DN}{DN}{DN}|{LP 10 22}|{F2}|{PD}{DN}{DN}{DN}|{LP 10 23}|{F2}|");
    RosterDatabase want = before;
    const int gb = goalieBaseOf(2) + 2;
    exchangeKeys(want, before, a, b);
    want.goalie(1) = before.goalie(gb);
    want.goalie(gb) = before.goalie(1);
    EXPECT_EQ(changes(want), Changes{});
    EXPECT_TRUE(f.state->flags.modified);
}

TEST_F(SwapTest, TheSwapKeyTwiceOnOnePlayerOnlyMarksHim) {
    play("{F2}|{F2}|");
    EXPECT_TRUE(swapPending(f.state->swap));
    EXPECT_TRUE(indicatorShown());
    EXPECT_EQ(changes(before), Changes{});
    EXPECT_FALSE(f.state->flags.modified);
}

TEST_F(SwapTest, ASkaterAndAGoalieDoNotSwapAndEscCancelsTheMark) {
    play("{F2}|{DN}{DN}{DN}|{LP 10 22}|{F2}|");
    EXPECT_TRUE(swapPending(f.state->swap));
    EXPECT_EQ(f.state->swap.keyIndex, 1);
    EXPECT_TRUE(indicatorShown());
    EXPECT_EQ(changes(before), Changes{});

    play("{X}|");
    EXPECT_FALSE(swapPending(f.state->swap));
    EXPECT_FALSE(indicatorShown());

    play("{F2}|");
    EXPECT_TRUE(swapPending(f.state->swap));
    EXPECT_EQ(f.state->swap.keyIndex, 23);
    EXPECT_EQ(f.state->swap.ratingIndex, 1);
    EXPECT_TRUE(indicatorShown());
    EXPECT_EQ(changes(before), Changes{});
    EXPECT_FALSE(f.state->flags.modified);
}

TEST_F(SwapTest, EditsOfTheMarkedPlayerAfterMarkingDoNotTravel) {
    // Mark player 1, change his speed and his name, then swap with player 2.
    play("{F2}|{LP 33 3}|50|Newname{E}|{LP 10 4}|{F2}|");
    RosterDatabase want = before;
    exchangeKeys(want, before, 1, 2);
    want.skater(1) = before.skater(2);
    want.skater(2) = before.skater(1);
    EXPECT_EQ(changes(want), Changes{});
}

TEST_F(SwapTest, PlayersWithIdenticalRecordsStillCountAsAChange) {
    RosterDatabase& db = f.state->db;
    for (std::size_t i = 0; i < KeyRecord::size; ++i) {
        if (travels(i)) {
            db.key(2).bytes[i] = db.key(1).bytes[i];
        }
    }
    db.skater(2) = db.skater(1);
    const RosterDatabase same = db;
    play("{F2}|{LP 10 4}|{F2}|");
    EXPECT_EQ(changes(same), Changes{});
    EXPECT_TRUE(f.state->flags.modified);
    EXPECT_FALSE(swapPending(f.state->swap));
}

// A row whose letter says the other kind than its place: the letter's slot
// arithmetic would name another team's record, a trailer record or no slot.
TEST(SwapMismatchTest, AMismatchedRowNeverTouchesAnotherRecord) {
    struct Case {
        const char* name;
        int team;
        int keySlot;          // the mismatched player
        std::uint8_t letter;  // his new letter
        const char* script;   // ends with the swap key on him
        bool pendingAfter;
    };
    const Case cases[] = {
        {"skater called G, its goalie slot outside the table", 1, 3, 'G', "{LP 10 5}|{F2}|", false},
        {"skater called G, its goalie slot another team's", 5, keyBaseOf(5) + 20, 'G',
         "{PD}{PD}{PD}{PD}|{LP 10 22}|{F2}|", false},
        {"goalie called D, its skater slot in the trailer", 26, keyBaseOf(26) + 23, 'D',
         "{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}{PD}"
         "{PD}{PD}{PD}{PD}|{DN}{DN}{DN}|{LP 10 22}|{F2}|",
         false},
        {"goalie called D after a skater was marked", 2, keyBaseOf(2) + 23, 'D',
         "{PD}|{F2}|{DN}{DN}{DN}|{LP 10 22}|{F2}|", true},
        {"skater called G after a goalie was marked", 1, 4, 'G',
         "{DN}{DN}{DN}|{LP 10 23}|{F2}|{LP 10 3}|{F2}|", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.writeDemo();
        test::EditorFixture f;
        f.state->files = test::filesIn(dir);
        f.state->db.key(c.keySlot).bytes[kPositionByte] = c.letter;
        RosterDatabase want = f.state->db;

        test::playScript(f.backend, c.script);
        f.run();
        EXPECT_EQ(swapPending(f.state->swap), c.pendingAfter);
        EXPECT_EQ(f.text(25, 72, 72) == "P", c.pendingAfter);
        EXPECT_FALSE(f.state->flags.modified);
        EXPECT_EQ(test::changedBytes(want, f.state->db), Changes{});

        test::playScript(f.backend, "{F1}|");
        f.run();
        std::vector<std::uint8_t> key = test::demoKeyBytes();
        key[static_cast<std::size_t>(c.keySlot - 1) * KeyRecord::size + kPositionByte] = c.letter;
        EXPECT_TRUE(test::readFileBytes(dir.file("ATT.DB")) == test::demoAttBytes());
        EXPECT_TRUE(test::readFileBytes(dir.file("KEY.DB")) == key);
    }
}

}  // namespace
}  // namespace rink
