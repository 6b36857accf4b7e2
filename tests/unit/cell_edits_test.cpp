#include "edit/cell_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/records.h"
#include "support/database_diff.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"

namespace rink {
namespace {

using Changes = std::vector<std::string>;

constexpr std::uint8_t kLightGrey = 0x07;
constexpr std::uint8_t kWhite = 0x0F;
// Team 1 scrolled to its last position: rows 3..21 show skaters 4..22, rows
// 22 and 23 its goalies 1 and 2.
constexpr const char* kShowGoalies = "{DN}{DN}{DN}|";

struct CellEditTest : ::testing::Test {
    test::EditorFixture f;
    RosterDatabase before = f.state->db;  // the demo database as the editor started
    RosterDatabase expected = before;     // what each test expects the editor to leave

    RosterDatabase& db() { return f.state->db; }
    // Runs a script through the main loop; true when it ran out with the
    // cursor parked, that is, with no field left open.
    bool runToIdle(std::string_view script) {
        test::playScript(f.backend, script);
        f.run();
        return f.state->console.cursor.column == 81 && f.state->console.cursor.row == 25;
    }
    Changes unexpected() const { return test::changedBytes(expected, f.state->db); }
    std::string cell(int column, int row) const { return f.text(row, column, column + 1); }
};

TEST_F(CellEditTest, JerseyNumbersFromTwoDigits) {
    struct Case {
        const char* typed;
        int stored;
        const char* shown;
    };
    const Case cases[] = {{"07", 7, " 7"}, {"42", 42, "42"}, {"00", 0, " 0"}, {"99", 99, "99"}};
    int row = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(runToIdle("{LP 2 " + std::to_string(row) + "}|" + c.typed + "|"));
        expected.key(row - 2).bytes[kNumberByte] = static_cast<std::uint8_t>(c.stored);
        EXPECT_EQ(cell(1, row), c.shown);
        EXPECT_EQ(f.attr(1, row), kLightGrey);
        EXPECT_EQ(f.attr(2, row), kLightGrey);
        ++row;
    }
    EXPECT_EQ(unexpected(), Changes{});
    EXPECT_TRUE(f.state->flags.modified);
}

TEST_F(CellEditTest, RatingsStoreTheScaleAndShowItBack) {
    struct Case {
        const char* typed;
        int raw;
        const char* shown;
    };
    const Case cases[] = {
        {"00", 15, "00"}, {"01", 0, "25"}, {"24", 0, "25"},  {"25", 0, "25"},
        {"29", 0, "25"},  {"50", 5, "50"}, {"99", 14, "95"},
    };
    int row = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The press lands on the right half of the AC cell (51..52).
        ASSERT_TRUE(runToIdle("{LP 52 " + std::to_string(row) + "}|" + c.typed + "|"));
        expected.skater(row - 2).bytes[kSkaterColumns[8].byte] = static_cast<std::uint8_t>(c.raw);
        EXPECT_EQ(cell(51, row), c.shown);
        EXPECT_EQ(f.attr(51, row), kLightGrey);
        EXPECT_EQ(f.attr(52, row), kLightGrey);
        ++row;
    }
    EXPECT_EQ(unexpected(), Changes{});
    EXPECT_TRUE(f.state->flags.modified);
}

TEST_F(CellEditTest, AGoalieRatingGoesToHisGoalieRecord) {
    ASSERT_TRUE(runToIdle(std::string(kShowGoalies) + "{LP 58 23}|00|"));
    expected.goalie(2).bytes[kGoalieColumns[10].byte] = 15;
    EXPECT_EQ(unexpected(), Changes{});
    EXPECT_EQ(cell(57, 23), "00");
}

TEST_F(CellEditTest, TheCellBeingTypedIsWhite) {
    test::playScript(f.backend, "{LP 36 6}|4");
    f.run();  // the script ends while the field is open
    EXPECT_EQ(f.attr(36, 6), kWhite);
    EXPECT_EQ(f.attr(37, 6), kWhite);
    EXPECT_EQ(f.text(6, 36, 36), "4");
    EXPECT_EQ(f.state->console.cursor.column, 37);
    EXPECT_EQ(f.state->console.cursor.row, 6);
}

TEST_F(CellEditTest, VerticalAdvance) {
    struct Case {
        const char* name;
        const char* script;  // after F3 twice; typed values run one cell past where the loop ends
        std::vector<std::pair<int, int>> numbers;          // key slot, number
        std::vector<std::pair<int, int>> skaterSpeed;      // skater slot, raw SP
        std::vector<std::pair<int, int>> goalieGloveLeft;  // goalie slot, raw GL
    };
    const Case cases[] = {
        {"numbers end after row 23", "{LP 1 22}|11|12|34|", {{20, 11}, {21, 12}}, {}, {}},
        {"numbers run on through goalie rows",
         "{DN}{DN}{DN}|{LP 1 21}|11|22|33|",
         {{22, 11}, {23, 22}, {24, 33}},
         {},
         {}},
        {"skater ratings stop before the first goalie row",
         "{DN}{DN}{DN}|{LP 33 20}|50|60|70|",
         {},
         {{21, 5}, {22, 7}},
         {}},
        {"goalie ratings end after row 23",
         "{DN}{DN}{DN}|{LP 34 22}|50|60|70|",
         {},
         {},
         {{1, 5}, {2, 7}}},
        {"esc ends a number advance", "{LP 1 5}|11|{X}|22|", {{3, 11}}, {}, {}},
        {"a right click ends a number advance", "{LP 1 5}|11|{RP 10 10}|22|", {{3, 11}}, {}, {}},
        {"esc ends a rating advance", "{LP 33 5}|50|{X}|60|", {}, {{3, 5}}, {}},
        {"enter on an empty field ends a rating advance", "{LP 33 5}|50|{E}|60|", {}, {{3, 5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorFixture fresh;
        test::playScript(fresh.backend, std::string("{F3}{F3}|") + c.script);
        fresh.run();
        EXPECT_EQ(fresh.state->console.cursor.column, 81);
        RosterDatabase want = before;
        for (auto [slot, value] : c.numbers) {
            want.key(slot).bytes[kNumberByte] = static_cast<std::uint8_t>(value);
        }
        for (auto [slot, raw] : c.skaterSpeed) {
            want.skater(slot).bytes[kSkaterColumns[2].byte] = static_cast<std::uint8_t>(raw);
        }
        for (auto [slot, raw] : c.goalieGloveLeft) {
            want.goalie(slot).bytes[kGoalieColumns[2].byte] = static_cast<std::uint8_t>(raw);
        }
        EXPECT_EQ(test::changedBytes(want, fresh.state->db), Changes{});
    }
}

TEST_F(CellEditTest, HorizontalAdvanceWalksRightAndEndsAtTheLastColumn) {
    struct Case {
        const char* name;
        const char* script;  // after F3 once
        bool goalie;
        int slot;
        int firstK;
        int lastK;
    };
    const Case cases[] = {
        // A press on the separator right of a cell edits that cell.
        {"skater from SP to FO", "{LP 35 3}|", false, 1, 2, 15},
        {"skater from FO", "{LP 74 4}|", false, 2, 15, 15},
        {"goalie from GL to DA", "{DN}{DN}{DN}|{LP 33 22}|", true, 1, 2, 11},
        {"goalie from DA", "{DN}{DN}{DN}|{LP 62 23}|", true, 2, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorFixture fresh;
        std::string script = std::string("{F3}|") + c.script;
        for (int k = c.firstK; k <= c.lastK + 1; ++k) {
            script += "40|";  // one value more than the loop takes
        }
        test::playScript(fresh.backend, script);
        fresh.run();
        EXPECT_EQ(fresh.state->console.cursor.column, 81);
        RosterDatabase want = before;
        for (int k = c.firstK; k <= c.lastK; ++k) {
            if (c.goalie) {
                want.goalie(c.slot).bytes[kGoalieColumns[k].byte] = 3;
            } else {
                want.skater(c.slot).bytes[kSkaterColumns[k].byte] = 3;
            }
        }
        EXPECT_EQ(test::changedBytes(want, fresh.state->db), Changes{});
    }
}

TEST_F(CellEditTest, ALeftClickOnAnotherCellOfTheSameKindMovesTheEdit) {
    enum class Table { keys, skaters, goalies };
    struct Case {
        const char* name;
        const char* script;  // the first cell's typed digits are discarded
        Table table;
        int slot;
        std::size_t byte;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"number to number", "{LP 1 5}|4|{LP 2 8}|37|", Table::keys, 6, kNumberByte, 37},
        {"skater rating to skater rating", "{LP 33 5}|5|{LP 45 9}|60|", Table::skaters, 7,
         kSkaterColumns[6].byte, 7},
        {"goalie rating to goalie rating", "{DN}{DN}{DN}|{LP 33 22}|5|{LP 37 23}|50|",
         Table::goalies, 2, kGoalieColumns[3].byte, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorFixture fresh;
        test::playScript(fresh.backend, c.script);
        fresh.run();
        EXPECT_EQ(fresh.state->console.cursor.column, 81);
        RosterDatabase want = before;
        switch (c.table) {
            case Table::keys:
                want.key(c.slot).bytes[c.byte] = c.value;
                break;
            case Table::skaters:
                want.skater(c.slot).bytes[c.byte] = c.value;
                break;
            case Table::goalies:
                want.goalie(c.slot).bytes[c.byte] = c.value;
                break;
        }
        EXPECT_EQ(test::changedBytes(want, fresh.state->db), Changes{});
    }
}

TEST_F(CellEditTest, AClickThatEndsAnEditDoesNothingMore) {
    struct Case {
        const char* name;
        const char* script;  // then a value that no open field may take
    };
    const Case cases[] = {
        {"number, left click on a name", "{LP 1 5}|4|{LP 10 8}|"},
        {"number, right click on a position", "{LP 1 5}|4|{RP 4 8}|"},
        {"number, left click on a hand", "{LP 1 5}|4|{LP 30 8}|"},
        {"skater rating, left click on a name", "{LP 33 5}|4|{LP 10 8}|"},
        {"skater rating, left click on a number", "{LP 33 5}|4|{LP 1 8}|"},
        {"skater rating, right click on a rating", "{LP 33 5}|4|{RP 36 8}|"},
        {"goalie rating, left click on a skater rating", "{DN}{DN}{DN}|{LP 33 22}|5|{LP 33 10}|"},
        {"skater rating, left click on a goalie rating", "{DN}{DN}{DN}|{LP 33 10}|5|{LP 33 22}|"},
        {"goalie rating, left click beyond DA", "{DN}{DN}{DN}|{LP 33 22}|5|{LP 66 23}|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorFixture fresh;
        const std::uint8_t name = fresh.attr(6, 3);
        test::playScript(fresh.backend, std::string(c.script) + "55|");
        fresh.run();
        EXPECT_EQ(fresh.state->console.cursor.column, 81);
        EXPECT_EQ(test::changedBytes(before, fresh.state->db), Changes{});
        EXPECT_FALSE(fresh.state->flags.modified);
        EXPECT_EQ(fresh.state->view.selected, fresh.state->view.top);
        EXPECT_EQ(fresh.attr(6, 3), name);  // the highlight did not move
    }
}

TEST_F(CellEditTest, APressBeyondTheGoalieRatingsDoesNothing) {
    ASSERT_TRUE(runToIdle(kShowGoalies));
    const std::string row22 = f.text(22);
    const std::string row23 = f.text(23);
    ASSERT_TRUE(runToIdle("{LP 63 22}|{LP 74 23}|50|"));
    EXPECT_EQ(unexpected(), Changes{});
    EXPECT_FALSE(f.state->flags.modified);
    EXPECT_EQ(f.text(22), row22);
    EXPECT_EQ(f.text(23), row23);
}

TEST_F(CellEditTest, CyclePositionInBothOrders) {
    struct Case {
        char letter;
        bool right;
        char after;
    };
    const Case cases[] = {
        {'D', false, 'C'}, {'C', false, 'R'}, {'R', false, 'L'}, {'L', false, 'G'},
        {'G', false, 'D'}, {'D', true, 'G'},  {'C', true, 'D'},  {'R', true, 'C'},
        {'L', true, 'R'},  {'G', true, 'L'},  {'X', false, 'X'}, {'g', true, 'g'},
    };
    int row = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + (c.right ? " right" : " left"));
        f.state->flags.modified = false;
        KeyRecord& key = db().key(row - 2);
        key.bytes[kPositionByte] = static_cast<std::uint8_t>(c.letter);
        expected.key(row - 2).bytes[kPositionByte] = static_cast<std::uint8_t>(c.after);
        ASSERT_TRUE(
            runToIdle(std::string(c.right ? "{RP 4 " : "{LP 4 ") + std::to_string(row) + "}|"));
        EXPECT_EQ(key.bytes[kPositionByte], c.after);
        EXPECT_EQ(f.text(row, 4, 4), std::string(1, c.after));
        EXPECT_EQ(f.attr(4, row), kLightGrey);
        EXPECT_TRUE(f.state->flags.modified);
        ++row;
    }
    EXPECT_EQ(unexpected(), Changes{});
}

TEST_F(CellEditTest, ToggleHand) {
    struct Case {
        const char* name;
        bool goalie;
        int slot;
        int row;
        std::uint8_t hand;
        std::uint8_t after;
        const char* shown;  // the cell was painted "??" before the click
    };
    const Case cases[] = {
        {"skater right to left", false, 4, 3, 0, 1, "?L"},
        {"skater left to right", false, 5, 4, 1, 0, "?R"},
        {"skater other value stays and is not drawn", false, 6, 5, 2, 2, "??"},
        {"goalie right to left", true, 1, 22, 0, 1, "?L"},
        {"goalie left to right", true, 2, 23, 1, 0, "?R"},
    };
    ASSERT_TRUE(runToIdle(kShowGoalies));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.state->flags.modified = false;
        std::uint8_t& hand =
            c.goalie ? db().goalie(c.slot).bytes[kHandByte] : db().skater(c.slot).bytes[kHandByte];
        hand = c.hand;
        (c.goalie ? expected.goalie(c.slot).bytes[kHandByte]
                  : expected.skater(c.slot).bytes[kHandByte]) = c.after;
        f.state->console.video.charAt(30, c.row) = '?';
        f.state->console.video.charAt(31, c.row) = '?';
        ASSERT_TRUE(runToIdle("{LP 30 " + std::to_string(c.row) + "}|"));
        EXPECT_EQ(hand, c.after);
        EXPECT_EQ(cell(30, c.row), c.shown);
        EXPECT_TRUE(f.state->flags.modified);
    }
    EXPECT_EQ(unexpected(), Changes{});
}

TEST_F(CellEditTest, AGoalieCalledDefenderKeepsHisGoalieRow) {
    const std::string noSkaterColumns = "  \xB3  \xB3  \xB3  ";
    ASSERT_TRUE(runToIdle(std::string(kShowGoalies) + "{LP 4 23}|{UP}|{DN}|{LP 33 23}|50|"));
    expected.key(24).bytes[kPositionByte] = 'D';
    expected.goalie(2).bytes[kGoalieColumns[2].byte] = 5;
    EXPECT_EQ(unexpected(), Changes{});
    EXPECT_EQ(f.text(23, 4, 4), "D");
    // Redrawn by the scroll: still a goalie row, with no skater columns.
    EXPECT_EQ(f.text(23, 63, 73), noSkaterColumns);
    EXPECT_EQ(cell(33, 23), "50");
}

}  // namespace
}  // namespace rink
