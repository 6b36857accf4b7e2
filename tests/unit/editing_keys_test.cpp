// The status row's unsaved mark and "Saved", Ctrl-Q, the wheel, and the
// table's redraws leaving no stale cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "edit/cell_edits.h"
#include "roster/load.h"
#include "screen/frame.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/fresh_draw.h"
#include "support/key_script.h"

namespace rink {
namespace {

constexpr std::uint8_t kIndicatorAttr = 0x07;  // light grey on black in the blue row
constexpr std::uint8_t kStatusAttr = 0x17;
constexpr std::uint8_t kMessageAttr = 0x0F;

std::string statusText(const test::EditorFixture& f) {
    return f.text(kStatusRow, 1, kLastGridColumn);
}

// The editor on the demo files of a temporary directory, so that F1 can write.
struct OnDisk {
    OnDisk() {
        dir.writeDemo();
        EditorState& s = *f.state;
        s.dataDir = dir.path() + "/";
        EXPECT_EQ(loadDatabase(s.db, s.files, s.dataDir, systemFileOps()), LoadResult::loaded);
    }
    test::EditorFixture f;
    test::TempDir dir;
};

TEST(StatusRow, TheUnsavedMarkAndSavedComeAndGo) {
    OnDisk disk;
    test::EditorFixture& f = disk.f;
    const std::string legend = statusText(f);
    EXPECT_EQ(f.video().charAt(kUnsavedIndicatorColumn, kStatusRow), ' ');

    test::playScript(f.backend, "{LP 4 3}|");
    f.run();
    EXPECT_EQ(f.video().charAt(kUnsavedIndicatorColumn, kStatusRow), '*');
    EXPECT_EQ(f.attr(kUnsavedIndicatorColumn, kStatusRow), kIndicatorAttr);

    test::playScript(f.backend, "{F1}|");
    f.run();
    // The whole F10 legend item is covered, its "]" in column 68 too.
    EXPECT_EQ(f.text(kStatusRow, 56, 69), "Saved         ");
    for (int column = 56; column <= 68; ++column) {
        EXPECT_EQ(f.attr(column, kStatusRow), kMessageAttr) << column;
    }
    EXPECT_EQ(f.video().charAt(kUnsavedIndicatorColumn, kStatusRow), ' ');
    EXPECT_EQ(f.attr(kUnsavedIndicatorColumn, kStatusRow), kStatusAttr);
    EXPECT_EQ(f.backend.bells(), 0);

    // A click leaves the message; the next key takes it away.
    test::playScript(f.backend, "{LP 10 5}|");
    f.run();
    EXPECT_EQ(f.text(kStatusRow, 56, 68), "Saved        ");
    test::playScript(f.backend, "{DN}|");
    f.run();
    EXPECT_EQ(statusText(f), legend);
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
}

// "Saved" follows only a save that succeeded; a failed one leaves its own
// message, and the next F1 that succeeds says "Saved" in its place.
TEST(StatusRow, SavedOnlyAfterASaveThatSucceeded) {
    OnDisk disk;
    test::EditorFixture& f = disk.f;
    test::FaultyFileOps faulty;
    faulty.failWrite = 1;
    f.state->fileOps = &faulty;

    // The first write keeps the generation of the files as they were.
    test::playScript(f.backend, "{LP 4 3}|{F1}|");
    f.run();
    EXPECT_EQ(f.text(kStatusRow, 56, 68), "Backup error!");
    EXPECT_EQ(f.backend.bells(), 1);
    EXPECT_TRUE(f.state->flags.modified);

    faulty.failWrite = 0;
    test::playScript(f.backend, "{F1}|");
    f.run();
    EXPECT_EQ(f.text(kStatusRow, 56, 68), "Saved        ");
    EXPECT_EQ(f.backend.bells(), 1);
    EXPECT_FALSE(f.state->flags.modified);
}

// A cell stored inside an advance walk shows the mark at once, while the walk
// waits in the next cell, in the status row's own colours.
TEST(StatusRow, TheUnsavedMarkComesWithTheFirstCellOfAWalk) {
    for (const char* script :
         {"{F3}|{LP 33 4}|50|", "{F3}{F3}|{LP 33 4}|50|", "{F3}{F3}|{LP 1 4}|12|"}) {
        SCOPED_TRACE(script);
        test::EditorFixture f;
        test::playScript(f.backend, script);
        f.run();  // the script runs out in the walk's next cell
        ASSERT_TRUE(f.state->flags.modified);
        EXPECT_EQ(f.backend.shown().charAt(kUnsavedIndicatorColumn, kStatusRow), '*');
        EXPECT_EQ(f.backend.shown().attrAt(kUnsavedIndicatorColumn, kStatusRow), kIndicatorAttr);
    }
}

TEST(QuitKey, CtrlQActsAsF10) {
    {
        test::EditorFixture f;
        test::playScript(f.backend, "{CQ}");
        EXPECT_TRUE(f.run()) << "no changes: ends at once";
        EXPECT_EQ(f.backend.bells(), 0);
    }
    test::EditorFixture f;
    test::playScript(f.backend, "{LP 4 3}|{CQ}|");
    EXPECT_FALSE(f.run()) << "the QUIT window waits for its answer";
    EXPECT_EQ(f.backend.bells(), 1);
    EXPECT_EQ(f.text(11, 26, 47, f.backend.shown()), " Save changes? (Y/N/C)");
    test::playScript(f.backend, "{CQ}|c|{DN}|");
    EXPECT_FALSE(f.run()) << "C carries on";
    EXPECT_EQ(f.state->view.top, 2);
    EXPECT_TRUE(f.state->flags.modified);
}

// Each notch does what one Up or Down does, bounds included; the pointer's
// cell does not matter.
TEST(Wheel, EachNotchScrollsAsUpOrDown) {
    const struct {
        const char* wheel;
        const char* keys;
    } cases[] = {
        {"{WD}|", "{DN}|"},
        {"{WD}{WD}{WD}|", "{DN}{DN}{DN}|"},
        {"{WD}|{WD}|{WU}|", "{DN}|{DN}|{UP}|"},
        {"{WU}|", "{UP}|"},
        {"{WD 40 3}{WD 75 9}{WD 5 23}{WD}{WD}{WD}|", "{DN}{DN}{DN}{DN}{DN}{DN}|"},
        {"{LP 10 23}|{WD}{WD}|{WU}|", "{LP 10 23}|{DN}{DN}|{UP}|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wheel);
        test::EditorFixture byWheel;
        test::EditorFixture byKeys;
        test::playScript(byWheel.backend, c.wheel);
        test::playScript(byKeys.backend, c.keys);
        byWheel.run();
        byKeys.run();
        EXPECT_EQ(byWheel.state->view.top, byKeys.state->view.top);
        EXPECT_EQ(byWheel.state->view.selected, byKeys.state->view.selected);
        EXPECT_EQ(byWheel.video().bytes, byKeys.video().bytes);
    }
}

TEST(Wheel, NotchesTurnedWhileAWindowIsOpenAreDropped) {
    test::EditorFixture f;
    test::playScript(f.backend, "{DN}|>|{WD}{WD}|x|");
    f.run();
    EXPECT_EQ(f.state->view.top, 2);
}

// A team whose first player has a three-digit number and a name longer than
// its 23 cells: nothing of either may stay when another team is shown, or
// when he is renamed.
struct StaleCells : testing::Test {
    StaleCells() {
        KeyRecord& key = f.state->db.key(1);
        key.bytes[kNumberByte] = 123;
        storeName(key, "Maximiliano Quist Vanderbergen");  // 26 cells as stored
        test::playScript(f.backend, "{PD}{PU}|");
        f.run();
        EXPECT_EQ(f.video().charAt(3, 3), '3');
        EXPECT_NE(f.video().charAt(29, 3), 0xB3) << "the name runs over the divider";
    }
    test::EditorFixture f;
};

TEST_F(StaleCells, TheNextTeamsTableEqualsAFreshDraw) {
    for (const char* step : {"{PD}|", "{PU}|{DN}|{PD}|"}) {
        SCOPED_TRACE(step);
        test::playScript(f.backend, step);
        f.run();
        EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
    }
}

TEST_F(StaleCells, ARenamedPlayersRowEqualsAFreshDraw) {
    test::playScript(f.backend, "Al Bo{E}|");
    f.run();
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
}

// The long name, drawn over the hand column while it is highlighted, gives
// the column back when another player is selected on the same screen.
TEST_F(StaleCells, ALongNameLeftByTheSelectionEqualsAFreshDraw) {
    for (const char* step : {"{LP 10 4}|", "{LP 10 3}|{CF}|a{E}|"}) {
        SCOPED_TRACE(step);
        test::playScript(f.backend, step);
        f.run();
        ASSERT_NE(f.state->view.selected, 1);
        EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
    }
}

TEST_F(StaleCells, ANumberEditOfAThreeDigitNumberPutsTheDividerBack) {
    test::playScript(f.backend, "{LP 1 3}|45|");
    f.run();
    EXPECT_EQ(f.text(3, 1, 3), "45\xB3");
    EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
}

// A key read in the pass of the click that starts a number or rating edit is
// the first digit of the first cell; the cells that an advance walk goes on to
// start empty.
TEST(FirstKey, TheKeyOfTheClicksPassGoesIntoTheFirstCellOnly) {
    const struct {
        const char* mode;
        int column;
        int secondColumn, secondRow;  // the cell the walk goes on to
    } cases[] = {
        {"{F3}{F3}|", 1, 1, 4},    // jersey numbers, down
        {"{F3}|", 33, 36, 3},      // skater ratings, right
        {"{F3}{F3}|", 36, 36, 4},  // skater ratings, down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " column " + std::to_string(c.column));
        test::EditorFixture f;
        test::playScript(f.backend, c.mode);
        f.run();
        f.backend.click(c.column, 3).key('7');  // both in one pass
        test::playScript(f.backend, "|5|35|{X}|");
        f.run();
        EXPECT_EQ(f.text(3, c.column, c.column + 1), "75");
        EXPECT_EQ(f.text(c.secondRow, c.secondColumn, c.secondColumn + 1), "35");
        EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
    }
}

// Typing over a name replaces it: while it is typed the field shows nothing
// of the old name, and once stored the screen shows what was stored. The
// longest names of the first screen, where a tail would show most.
TEST(NameEdit, TypingOverALongNameLeavesNoOldLetterOnScreen) {
    test::EditorFixture probe;
    std::vector<std::pair<std::size_t, int>> lengths;  // shown name length, row
    for (int row = kFirstTableRow; row <= kLastTableRow; ++row) {
        const std::string shown = probe.text(row, kNameColumn, kNameEndColumn);
        lengths.emplace_back(shown.find_last_not_of(' ') + 1, row);
    }
    std::sort(lengths.rbegin(), lengths.rend());
    ASSERT_GT(lengths.front().first, 15u);
    for (int i = 0; i < 3; ++i) {
        const int row = lengths[static_cast<std::size_t>(i)].second;
        SCOPED_TRACE("row " + std::to_string(row));
        const std::string typing = "{LP 10 " + std::to_string(row) + "}|FxxQ";
        test::EditorFixture open;
        test::playScript(open.backend, typing);
        open.run();  // the script ends while the field is open
        EXPECT_EQ(open.text(row, kNameColumn, kNameEndColumn), "FxxQ" + std::string(19, ' '));
        test::EditorFixture f;
        test::playScript(f.backend, typing + "{E}|");
        f.run();
        const KeyRecord& key = f.state->db.key(playerOnRow(f.state->view, row));
        EXPECT_STREQ(reinterpret_cast<const char*>(&key.bytes[kFirstNameByte]), "FxxQ");
        EXPECT_EQ(key.bytes[kLastNameByte], 0);
        EXPECT_EQ(f.text(row, kNameColumn, kNameEndColumn), "FxxQ" + std::string(19, ' '));
        EXPECT_EQ(test::differenceFromFreshDraw(*f.state, f.video()), "");
    }
}

}  // namespace
}  // namespace rink
