// F7 and a right click on the team triangles: the team list.
#include "app/team_list.h"

#include <gtest/gtest.h>

#include <string>

#include "roster/teams.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"

namespace rink {
namespace {

constexpr std::uint8_t kF7 = 65;
constexpr int kFirstLineRow = kFirstTableRow + 1;

TEST(TeamList, StrengthIsTheMeanOfTheSkillRatingsOnTheGamesScale) {
    RosterDatabase db;
    test::loadDemoInto(db);
    const int t = 7;  // Hartford: 21 skaters, 3 goalies
    for (int s = 1; s <= skaterCount(t); ++s) {
        SkaterRecord& r = db.skater(skaterBaseOf(t) + s);
        r.bytes.fill(s == 1 ? 20 : 10);        // 20 is off the scale and counts as 15 (100)
        r.bytes[kSkaterColumns[14].byte] = 0;  // BI: no skill, left out
    }
    for (int g = 1; g <= goalieCount(t); ++g) {
        GoalieRecord& r = db.goalie(goalieBaseOf(t) + g);
        r.bytes.fill(0);
        for (int k = 2; k <= 6; ++k) {
            r.bytes[kGoalieColumns[static_cast<std::size_t>(k)].byte] =
                static_cast<std::uint8_t>(g == 1 ? 15 : 14);
        }
    }
    const TeamStrength strength = teamStrength(db, t);
    // Skaters: (100 + 20 * 75) / 21 = 76.19; goalies: (100 + 2 * 95) / 3 = 96.67.
    EXPECT_EQ(strength.skaters, 76);
    EXPECT_EQ(strength.goalies, 97);
    const std::string line = teamListLine(db, t, true);
    EXPECT_EQ(line, " \x10 7  Hartford      21 skaters  3 goalies    76 /  97");
    EXPECT_EQ(teamListLine(db, t, false).substr(0, 5), "   7 ");
}

TEST(TeamList, TypedLettersFindTheFirstTeamStartingWithThem) {
    EXPECT_EQ(teamStartingWith("b"), 1);
    EXPECT_EQ(teamStartingWith("bu"), 2);
    EXPECT_EQ(teamStartingWith("P"), 15);
    EXPECT_EQ(teamStartingWith("pI"), 16);
    EXPECT_EQ(teamStartingWith("NY"), 12);
    EXPECT_EQ(teamStartingWith("x"), 0);
    EXPECT_EQ(teamStartingWith("Bostonian"), 0);
}

TEST(TeamList, EscBringsTheScreenBackCellForCell) {
    for (const char* script : {"|{X}|", "|{DN}|{PD}|{END}|{X}|", "|tor|{X}|"}) {
        SCOPED_TRACE(script);
        test::EditorFixture f;
        test::playScript(f.backend, "{PD}|{DN}|");  // team 2, second player selected
        f.run();
        const VideoBuffer before = f.video();
        f.backend.extended(kF7);
        test::playScript(f.backend, script);
        f.run();
        EXPECT_EQ(f.video().bytes, before.bytes);
        EXPECT_EQ(f.state->view.team, 2);
        EXPECT_EQ(f.state->view.selected, 2);
    }
}

TEST(TeamList, ShowsEveryTeamWithTheCurrentOneMarked) {
    test::EditorFixture f;
    test::playScript(f.backend, "{PD}|{PD}|");
    f.backend.extended(kF7);
    f.run();  // the script ends while the window waits
    const VideoBuffer& shown = f.backend.shown();
    EXPECT_NE(f.text(kFirstTableRow, 1, 80, shown).find("TEAMS"), std::string::npos);
    EXPECT_EQ(f.text(kFirstLineRow, 11, 30, shown), "   1  Boston        ");
    EXPECT_EQ(f.text(kFirstLineRow + 2, 11, 30, shown), " \x10 3  Calgary       ");
    // The bar on the current team.
    EXPECT_EQ(shown.attrAt(12, kFirstLineRow + 2), 0x70);
    EXPECT_EQ(shown.attrAt(12, kFirstLineRow), 0x2F);
    EXPECT_NE(f.text(kLastTableRow - 2, 11, 69, shown).find("Strength"), std::string::npos);
}

TEST(TeamList, EnterTypingOrAClickShowsTheTeamAsPgDnWould) {
    struct Case {
        const char* script;
        int team;
    };
    const Case cases[] = {
        {"|{E}|", 3},               // the current team
        {"|{DN}|{DN}|{E}|", 5},     //
        {"|{END}|{E}|", 26},        // the list scrolls to the last team
        {"|{END}|{HOME}|{E}|", 1},  //
        {"|{PD}|{E}|", 19},         // a page of 16 lines on from Calgary
        {"|{PD}|{PU}|{E}|", 3},     //
        {"|pi|{E}|", 16},           // Pittsburgh
        {"|ph|{E}|", 15},
        {"|ny r|{E}|", 13},  // NY Rangers: a blank between the letters
        {"|b x|{E}|",
         1},  // no team starts "b ": the blank ends the typing           // Philadelphia
        {"|bx|{E}|", 1},         // no team starts "bx": "x" alone finds none either
        {"|{LP 30 8}|", 5},      // the fifth line: Detroit
        {"|{LP 30 3}|{E}|", 3},  // the frame: nothing, then Enter
        {"|{RP 30 8}|{E}|", 3},  // a right click: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        test::EditorFixture f;
        test::playScript(f.backend, "{PD}|{PD}|{DN}|{DN}|");
        f.backend.extended(kF7);
        test::playScript(f.backend, c.script);
        f.run();
        const ViewState& v = f.state->view;
        EXPECT_EQ(v.team, c.team);
        EXPECT_EQ(v.keyBase, keyBaseOf(c.team));
        EXPECT_EQ(v.skaterBase, skaterBaseOf(c.team));
        EXPECT_EQ(v.goalieBase, goalieBaseOf(c.team));
        EXPECT_EQ(v.top, 1);
        EXPECT_EQ(v.selected, 1);
        EXPECT_EQ(f.text(kFirstTableRow, 1, 80).find("TEAMS"), std::string::npos);
        EXPECT_NE(f.text(1).find(std::string(teamName(c.team))), std::string::npos);
    }
}

TEST(TeamList, ARightClickOnATriangleOpensIt) {
    for (const int row : {kTeamBackRow, kTeamForwardRow}) {
        test::EditorFixture f;
        test::playScript(f.backend, "{RP 75 " + std::to_string(row) + "}|{DN}|{E}|");
        f.run();
        EXPECT_EQ(f.state->view.team, 2);
    }
    // Elsewhere in the arrow column a right click still does nothing.
    test::EditorFixture f;
    test::playScript(f.backend, "{RP 75 12}|{DN}|");
    f.run();
    EXPECT_EQ(f.state->view.team, 1);
    EXPECT_EQ(f.state->view.top, 2);  // Down scrolled the table: no window took it
}

}  // namespace
}  // namespace rink
