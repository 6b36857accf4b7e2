#include "app/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/cell_edits.h"
#include "support/editor_fixture.h"
#include "support/fresh_draw.h"
#include "support/key_script.h"

namespace rink {
namespace {

// Names planted where the demo has none like them: slot 5 on team 1, slot 23
// (off its first screen), slot 100 on team 5 and slot 620 on team 26.
struct Planted {
    int slot;
    const char* name;
};
const Planted kPlanted[] = {
    {5, "Olli Qxvist"}, {23, "QXVA Berg"}, {100, "Mia Lunqxv"}, {620, "Ada Qxvold"}};

struct FindTest : testing::Test {
    FindTest() {
        for (const Planted& p : kPlanted) {
            storeName(f.state->db.key(p.slot), p.name);
        }
        test::playScript(f.backend, "{PD}{PU}|");  // the table drawn with the planted names
        f.run();
        before = f.video();
    }

    // Selects player `slot` as a find would, on his team.
    void select(int slot) { showPlayer(*f.state, slot, false); }
    int selectedSlot() const { return keySlotOf(f.state->view, f.state->view.selected); }

    test::EditorFixture f;
    VideoBuffer before;
};

TEST_F(FindTest, NextMatchLooksAfterTheSelectedRoundAllTeams) {
    const struct {
        const char* what;
        int from;
        const char* text;
        int found;
    } cases[] = {
        {"later on the same team", 1, "qxv", 5},
        {"on the same team, any case", 5, "QxV", 23},
        {"a last name's middle on a later team", 23, "qxv", 100},
        {"the last team", 100, "qxvo", 620},
        {"round to an earlier team", 620, "qxv", 5},
        {"round to the selected himself", 100, "lunq", 100},
        {"first name, a blank and last name as shown", 1, "olli qx", 5},
        {"none", 1, "zzqxvzz", 0},
        {"nothing to look for", 1, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextMatch(f.state->db, c.from, c.text), c.found) << c.what;
    }
}

TEST_F(FindTest, EnterShowsTheMatchOnHisTeamSelected) {
    const struct {
        const char* what;
        int from;
        int team, top, selected;
    } cases[] = {
        {"on the same screen", 1, 1, 1, 5},
        {"scrolled into view", 5, 1, 3, 23},
        {"on a later team", 23, 5, 1, 100 - keyBaseOf(5)},
        {"round to an earlier team", 620, 1, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.from);
        test::playScript(f.backend, "{CF}|qxv{E}|");
        f.run();
        const ViewState& v = f.state->view;
        EXPECT_EQ(v.team, c.team);
        EXPECT_EQ(v.top, c.top);
        EXPECT_EQ(v.selected, c.selected);
        EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
        EXPECT_EQ(f.backend.bells(), 0);
    }
}

TEST_F(FindTest, CtrlGStepsThroughEveryMatchAndRoundAgain) {
    test::playScript(f.backend, "{CF}|qxv{E}|");
    f.run();
    std::vector<int> seen{selectedSlot()};
    for (int i = 0; i < 4; ++i) {
        test::playScript(f.backend, "{CG}|");
        f.run();
        seen.push_back(selectedSlot());
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 23, 100, 620, 5}));
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
}

TEST_F(FindTest, CtrlGWithoutASearchRingsAndStays) {
    test::playScript(f.backend, "{CG}|");
    f.run();
    EXPECT_EQ(f.backend.bells(), 1);
    EXPECT_EQ(selectedSlot(), 1);
    EXPECT_EQ(f.video().bytes, before.bytes);
}

TEST_F(FindTest, NoMatchRingsAndSaysSoInTheWindow) {
    test::playScript(f.backend, "{CF}|zzq{E}|");
    f.run();  // the window waits for another try
    EXPECT_EQ(f.backend.bells(), 1);
    EXPECT_EQ(f.text(12, 27, 45, f.backend.shown()), " No player matches.");
    EXPECT_EQ(f.text(10, 35, 40, f.backend.shown()), " FIND ");
    EXPECT_EQ(selectedSlot(), 1);
}

// Esc, Enter on an empty line and a click all close the window, put back what
// it covered and change nothing; the click does not act on the table.
TEST_F(FindTest, EscEnterAndAClickCloseTheWindowAndChangeNothing) {
    for (const char* script : {"{CF}|ab{X}|", "{CF}|{E}|", "{CF}|ab|{LP 10 12}|"}) {
        SCOPED_TRACE(script);
        test::playScript(f.backend, script);
        f.run();
        EXPECT_EQ(f.video().bytes, before.bytes);
        EXPECT_EQ(selectedSlot(), 1);
        EXPECT_TRUE(mouseVisible(f.console()));
        EXPECT_EQ(f.backend.bells(), 0);
    }
}

}  // namespace
}  // namespace rink
