// F12: the league check's window over the roster screen.
#include "app/league_check_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "roster/teams.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"
#include "support/status_message.h"

namespace rink {
namespace {

// F12 has no character of its own, so its scan code goes in through extended().
constexpr std::uint8_t kF12 = 134;
constexpr int kFirstLineRow = kFirstTableRow + 1;  // the window's inside starts there

// Three findings: Boston's player 3 marked G, Boston's player 23 (a goalie)
// marked D, and a rating byte off the scale for Calgary's player 2.
void spoil(RosterDatabase& db) {
    // Boston is team 1 with key base 0, so its slots in the key table equal its player numbers.
    // The rating goes in through the skater base of team 3 instead; 40 lies outside the scale of 0
    // to 15.
    db.key(3).bytes[kPositionByte] = 'G';
    db.key(23).bytes[kPositionByte] = 'D';
    db.skater(skaterBaseOf(3) + 2).bytes[1] = 40;
}

TEST(LeagueCheckDialog, WithNothingFoundTheStatusRowSaysSo) {
    test::EditorFixture f;
    // This has to be a copy, because run() draws into the same buffer.
    const VideoBuffer before = f.video();
    f.backend.extended(kF12);
    f.run();
    EXPECT_EQ(test::statusMessage(f.video()), "League check: nothing found");
    // Row 12 lies in the area the window would cover, so an unchanged row 12 shows that none was
    // left there. The status row is left out, since the message replaces its text.
    EXPECT_EQ(f.text(1), test::EditorFixture::text(1, 1, 80, before));
    EXPECT_EQ(f.text(12), test::EditorFixture::text(12, 1, 80, before));
}

TEST(LeagueCheckDialog, ListsTheFindingsAndEscBringsTheScreenBack) {
    test::EditorFixture f;
    spoil(f.state->db);
    const VideoBuffer before = f.video();
    f.backend.extended(kF12);
    f.run();  // the script ends while the window waits
    const VideoBuffer& shown = f.backend.shown();
    EXPECT_NE(f.text(kFirstTableRow, 1, 80, shown).find("CHECK"), std::string::npos);
    EXPECT_NE(
        f.text(kFirstLineRow, 1, 80, shown).find("position G on a skater's row; F2 refuses him"),
        std::string::npos);
    EXPECT_NE(f.text(kFirstLineRow + 1, 1, 80, shown).find("position D on a goalie's row"),
              std::string::npos);
    // Findings come in team order, so Calgary, team 3, follows both Boston lines.
    EXPECT_NE(f.text(kFirstLineRow + 2, 1, 80, shown).find("Calgary #"), std::string::npos);
    EXPECT_NE(f.text(kFirstLineRow + 2, 1, 80, shown).find("SP byte 40 is outside the scale"),
              std::string::npos);
    EXPECT_NE(f.text(kLastTableRow - 2, 1, 80, shown).find("3 findings"), std::string::npos);

    // The first fixture's script ran out with its window open, so closing by Esc gets a fixture of
    // its own. The ASSERT below makes sure both start from the same screen, which lets the final
    // screen be compared with the first copy.
    test::EditorFixture g;
    spoil(g.state->db);
    const VideoBuffer again = g.video();
    ASSERT_EQ(again.bytes, before.bytes);
    g.backend.extended(kF12);
    test::playScript(g.backend, "|{DN}|{X}|");
    g.run();
    EXPECT_EQ(g.video().bytes, before.bytes);
    // Moving down the list must not move the roster's own selection; only Enter or a click on a
    // line does that.
    EXPECT_EQ(g.state->view.team, 1);
    EXPECT_EQ(g.state->view.selected, 1);
}

TEST(LeagueCheckDialog, EnterOrAClickGoesToThePlayer) {
    struct Case {
        const char* script;
        int team;
        int selected;
    };
    const Case cases[] = {
        {"|{E}|", 1, 3},
        {"|{DN}|{E}|", 1, 23},
        {"|{END}|{E}|", 3, 2},
        {"|{DN}|{DN}|{UP}|{E}|", 1, 23},
        {"|{LP 40 6}|", 3, 2},
        {"|{LP 10 5}|", 1, 23},
        {"|{LP 40 12}|{X}|", 1, 1},  // below the last line: nothing, then Esc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new fixture puts the view back on team 1, player 1, which the last case expects to
        // find unchanged.
        test::EditorFixture f;
        spoil(f.state->db);
        f.backend.extended(kF12);
        test::playScript(f.backend, c.script);
        f.run();
        EXPECT_EQ(f.state->view.team, c.team);
        EXPECT_EQ(f.state->view.selected, c.selected);
        // spoil() writes to the database directly, so a set flag could only come from the window
        // or the jump.
        EXPECT_EQ(f.state->flags.modified, false);
        EXPECT_EQ(f.text(kFirstTableRow, 1, 80).find("CHECK"), std::string::npos);
    }
}

}  // namespace
}  // namespace rink
