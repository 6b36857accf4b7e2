#include "screen/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "roster/teams.h"
#include "support/editor_fixture.h"
#include "support/patterned_screen.h"

namespace rink {
namespace {

TEST(RatingText, ShowsHandsRatingsAndTheirTwoCellForms) {
    const struct {
        int k;
        int raw;
        const char* shown;
    } cases[] = {
        {1, 0, " R"},  {1, 1, " L"},  {1, 2, "35"},  {1, 15, "00"},   {2, 0, "25"},   {2, 1, "30"},
        {2, 14, "95"}, {2, 15, "00"}, {2, 16, "10"}, {15, 255, "13"}, {11, 15, "00"}, {7, 3, "40"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ratingText(c.k, c.raw), c.shown) << "k " << c.k << " raw " << c.raw;
    }
}

struct TableTest : ::testing::Test {
    test::EditorFixture f;
    EditorState& state = *f.state;

    // Shows `team` from player `top`, as a change of team or a swap would redraw it.
    void show(int team, int top, int selected = 0) {
        state.view = ViewState{team,
                               keyBaseOf(team),
                               skaterBaseOf(team),
                               goalieBaseOf(team),
                               top,
                               selected == 0 ? top : selected};
        drawTable(screenOf(state), state.view.keyBase + top);
        highlightSelected(screenOf(state));
    }

    std::string number(int value) const {
        char text[8];
        std::snprintf(text, sizeof text, "%2d", value);
        return text;
    }

    void expectIdentity(int row, int player) const {
        const KeyRecord& key = state.db.key(state.view.keyBase + player);
        EXPECT_EQ(f.text(row, 1, 2), number(key.bytes[kNumberByte])) << "row " << row;
        EXPECT_EQ(f.video().charAt(4, row), key.bytes[kPositionByte]) << "row " << row;
        EXPECT_EQ(f.video().charAt(6, row), key.bytes[kFirstNameByte]) << "row " << row;
    }

    void expectSkaterRow(int row, int skater) const {
        expectIdentity(row, skater);
        const SkaterRecord& r = state.db.skater(state.view.skaterBase + skater);
        for (int k = 1; k <= kSkaterColumnCount; ++k) {
            const int column = ratingColumnStart(k);
            EXPECT_EQ(f.text(row, column, column + 1),
                      ratingText(k, r.bytes[kSkaterColumns[static_cast<std::size_t>(k)].byte]))
                << "row " << row << " column " << k;
        }
    }

    void expectGoalieRow(int row, int goalie) const {
        expectIdentity(row, skaterCount(state.view.team) + goalie);
        const GoalieRecord& r = state.db.goalie(state.view.goalieBase + goalie);
        for (int k = 1; k <= kGoalieColumnCount; ++k) {
            const int column = ratingColumnStart(k);
            EXPECT_EQ(f.text(row, column, column + 1),
                      ratingText(k, r.bytes[kGoalieColumns[static_cast<std::size_t>(k)].byte]))
                << "row " << row << " column " << k;
        }
        // No goalie rating under AR, EN, BI and FO; the dividers stay.
        EXPECT_EQ(f.text(row, 63, 73), "  \xB3  \xB3  \xB3  ") << "row " << row;
    }

    // Different goalie bytes in every place, so that a row drawn from the
    // wrong goalie cannot pass for the right one.
    void markGoalies(int team) {
        for (int g = 1; g <= goalieCount(team); ++g) {
            GoalieRecord& r = state.db.goalie(goalieBaseOf(team) + g);
            for (int k = 2; k <= kGoalieColumnCount; ++k) {
                r.bytes[kGoalieColumns[static_cast<std::size_t>(k)].byte] =
                    static_cast<std::uint8_t>((g * 3 + k) % 15);
            }
        }
    }
};

TEST_F(TableTest, JerseyNumbersAreRightAlignedAndLongOnesCoverTheDivider) {
    state.db.key(1).bytes[kNumberByte] = 7;
    state.db.key(2).bytes[kNumberByte] = 123;
    show(1, 1);
    EXPECT_EQ(f.text(3, 1, 3), " 7\xB3");
    EXPECT_EQ(f.text(4, 1, 3), "123");
}

TEST_F(TableTest, TeamOfTwentySkatersShowsItsGoaliesFromTheFirst) {
    const int team = 20;  // 20 skaters, 2 goalies
    markGoalies(team);
    const struct {
        int top;
        int goalieRows;
    } cases[] = {{1, 1}, {2, 2}};
    for (const auto& c : cases) {
        show(team, c.top);
        const int skaterRows = 21 - c.goalieRows;
        for (int i = 0; i < skaterRows; ++i) {
            expectSkaterRow(3 + i, c.top + i);
        }
        for (int g = 1; g <= c.goalieRows; ++g) {
            expectGoalieRow(3 + skaterRows + g - 1, g);
        }
    }
}

TEST_F(TableTest, TeamOfTwentyTwoSkatersAtTheTopShowsNoGoalie) {
    show(1, 1);
    for (int row = 3; row <= 23; ++row) {
        expectSkaterRow(row, row - 2);
    }
}

TEST_F(TableTest, GoalieRowsBlankWhatSkaterRowsLeftInTheLastFourColumns) {
    // The first screen shows team 1 with skaters on every row.
    ASSERT_NE(f.text(23, 63, 64), "  ");
    markGoalies(20);
    show(20, 2);
    expectGoalieRow(22, 1);
    expectGoalieRow(23, 2);
}

TEST_F(TableTest, NamesStopAtTheirNulAndPadToTheNameColumnsEnd) {
    const struct {
        std::string first;  // from byte 3, NUL and later bytes included
        std::string last;   // from byte 19
        std::string shown;  // from column 6
    } cases[] = {
        {std::string("Ann\0XYZ", 7), std::string("Lee\0Q", 5), "Ann Lee" + std::string(16, ' ')},
        {std::string("Bartholomew\0", 12), std::string("Featherstonehaugh\0", 18),
         "Bartholomew Featherstonehaugh"},
        {std::string("\0", 1), std::string("Solo\0", 5), " Solo" + std::string(18, ' ')},
    };
    for (const auto& c : cases) {
        KeyRecord key;
        key.byteCount = 52;
        c.first.copy(reinterpret_cast<char*>(&key.bytes[kFirstNameByte]), c.first.size());
        c.last.copy(reinterpret_cast<char*>(&key.bytes[kLastNameByte]), c.last.size());
        test::paintPattern(state.console.video);
        const VideoBuffer before = state.console.video;
        gotoCell(state.console, 6, 10);
        drawPlayerName(state.console, key);
        const int end = 6 + static_cast<int>(c.shown.size());
        EXPECT_EQ(f.text(10, 6, end - 1), c.shown);
        // Nothing after the name: a long one is not padded and wipes nothing more.
        EXPECT_EQ(f.video().charAt(end, 10), before.charAt(end, 10)) << c.shown;
        EXPECT_EQ(f.video().charAt(5, 10), before.charAt(5, 10)) << c.shown;
    }
}

TEST_F(TableTest, NameWithoutNulStopsAtTheEndOfItsRecordAndTheGrid) {
    KeyRecord key;
    key.byteCount = 52;
    for (std::size_t i = kFirstNameByte; i < key.bytes.size(); ++i) {
        key.bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
    }
    test::paintPattern(state.console.video);
    const VideoBuffer before = state.console.video;
    gotoCell(state.console, 6, 23);
    drawPlayerName(state.console, key);

    // The first name runs to the end of the record, bytes 3..51.
    for (std::size_t i = kFirstNameByte; i < key.bytes.size(); ++i) {
        EXPECT_EQ(f.video().charAt(6 + static_cast<int>(i - kFirstNameByte), 23), key.bytes[i]);
    }
    // Nothing right of the grid and nothing on the next row.
    for (int column = 74; column <= 80; ++column) {
        EXPECT_EQ(f.video().charAt(column, 23), before.charAt(column, 23)) << column;
    }
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(f.video().charAt(column, 24), before.charAt(column, 24)) << column;
        EXPECT_EQ(f.video().attrAt(column, 24), before.attrAt(column, 24)) << column;
    }
}

TEST_F(TableTest, EmptySlotDrawsNoName) {
    test::paintPattern(state.console.video);
    const VideoBuffer before = state.console.video;
    gotoCell(state.console, 6, 10);
    drawPlayerName(state.console, KeyRecord{});
    EXPECT_EQ(state.console.video.bytes, before.bytes);
}

TEST_F(TableTest, SelectedNameAloneIsYellow) {
    show(3, 2, 6);
    for (int row = 3; row <= 23; ++row) {
        EXPECT_EQ(f.attr(6, row), row == 7 ? 0x0E : 0x07) << "row " << row;
    }
    EXPECT_EQ(state.console.attribute, 0x07);
    EXPECT_EQ(state.console.cursor.column, 81);
}

// A one-line scroll must leave the table as a full redraw of the new view would.
TEST_F(TableTest, ScrollsMoveOneLineAndMatchAFullRedraw) {
    const struct {
        int team;
        int top;
        int step;           // +1 forward, -1 back
        int lastRowGoalie;  // the goalie on row 23 after the scroll, 0 for a skater
    } cases[] = {
        {14, 5, +1, 3},                  // the last goalie comes onto row 23
        {20, 1, +1, 2}, {20, 2, -1, 1},  // a skater comes back onto row 3
        {1, 4, -1, 1},  {22, 3, -1, 0},
    };
    for (const auto& c : cases) {
        markGoalies(c.team);
        show(c.team, c.top);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 74; column <= 80; ++column) {
                if (column == 75 && (row == 9 || row == 10 || row == 12 || row == 13)) {
                    continue;
                }
                state.console.video.charAt(column, row) = static_cast<std::uint8_t>('a' + row);
            }
        }
        const VideoBuffer before = state.console.video;
        state.console.scrolls.clear();

        // The selection moves only when it would leave the screen, as the arrows move it.
        state.view.top += c.step;
        state.view.selected = std::clamp(state.view.selected, state.view.top, state.view.top + 20);
        if (c.step > 0) {
            scrollViewForward(screenOf(state));
        } else {
            scrollViewBack(screenOf(state));
        }
        highlightSelected(screenOf(state));
        const VideoBuffer scrolled = state.console.video;
        if (c.lastRowGoalie != 0) {
            expectGoalieRow(23, c.lastRowGoalie);
        } else {
            expectSkaterRow(23, state.view.top + 20);
        }

        ASSERT_EQ(state.console.scrolls.size(), 1u);
        const ScrollHint& hint = state.console.scrolls.front();
        EXPECT_EQ(hint.x1, 1);
        EXPECT_EQ(hint.y1, 3);
        EXPECT_EQ(hint.x2, 73);
        EXPECT_EQ(hint.y2, 23);
        EXPECT_EQ(hint.lines, c.step);
        // Only the table rows were written.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (row >= 3 && row <= 23 && column <= 73) {
                    continue;
                }
                EXPECT_EQ(scrolled.charAt(column, row), before.charAt(column, row))
                    << "team " << c.team << " column " << column << " row " << row;
                EXPECT_EQ(scrolled.attrAt(column, row), before.attrAt(column, row))
                    << "team " << c.team << " column " << column << " row " << row;
            }
        }

        drawTable(screenOf(state), state.view.keyBase + state.view.top);
        highlightSelected(screenOf(state));
        for (int row = 3; row <= 23; ++row) {
            for (int column = 1; column <= 73; ++column) {
                EXPECT_EQ(scrolled.charAt(column, row), f.video().charAt(column, row))
                    << "team " << c.team << " column " << column << " row " << row;
                EXPECT_EQ(scrolled.attrAt(column, row), f.video().attrAt(column, row))
                    << "team " << c.team << " column " << column << " row " << row;
            }
        }
    }
}

}  // namespace
}  // namespace rink
