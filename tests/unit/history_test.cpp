#include "edit/history.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "roster/load.h"
#include "support/database_diff.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/fresh_draw.h"
#include "support/key_script.h"

namespace rink {
namespace {

using Changes = std::vector<std::string>;

constexpr int kNew = -1;  // a database unlike any seen before in the case

// One step of a case: what the user does, then what must hold. `state` is the
// number of an earlier state the database must equal byte for byte (0 the
// start, n the state after step n) or kNew; `fromStart` how many bytes then
// differ from the start (-1: not checked).
struct Step {
    const char* script;
    int state;
    int fromStart;
    int team;
    int selected;  // the selected player of that team
    int row;       // his screen row
    bool modified;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const Case kCases[] = {
    {"a jersey number",
     {{"{LP 1 5}|42|", kNew, 1, 1, 1, 3, true},
      {"{CZ}|", 0, 0, 1, 3, 5, false},
      {"{CY}|", 1, 1, 1, 3, 5, true}}},
    {"a position step and a hand, one change each",
     {{"{LP 4 6}|", kNew, 1, 1, 1, 3, true},
      {"{LP 30 6}|", kNew, 2, 1, 1, 3, true},
      {"{CZ}|", 1, 1, 1, 4, 6, true},
      {"{CZ}|", 0, 0, 1, 4, 6, false},
      {"{CZ}|", 0, 0, 1, 4, 6, false},
      {"{CY}|{CY}|", 2, 2, 1, 4, 6, true}}},
    {"a horizontal advance walk, one change per cell",
     {{"{F3}{LP 33 4}|5060|{X}|", kNew, -1, 1, 1, 3, true},
      {"{CZ}|", kNew, -1, 1, 2, 4, true},
      {"{CZ}|", 0, 0, 1, 2, 4, false},
      {"{CY}|", 2, -1, 1, 2, 4, true}}},
    {"a name",
     {{"Zed Quill{E}|", kNew, -1, 1, 1, 3, true},
      {"{CZ}|", 0, 0, 1, 1, 3, false},
      {"{CY}|", 1, -1, 1, 1, 3, true}}},
    {"a swap across teams, both players at once",
     {{"{LP 10 4}{F2}|{PD}|{LP 10 6}|{F2}|", kNew, -1, 2, 4, 6, true},
      {"{PU}|", 1, -1, 1, 1, 3, true},
      {"{CZ}|", 0, 0, 2, 4, 6, false},
      {"{PU}|{CY}|", 1, -1, 2, 4, 6, true}}},
    {"the changed player is brought into view on his team",
     {{"{DN}{DN}{DN}|{LP 1 23}|07|", kNew, 1, 1, 4, 3, true},
      {"{PD}|{PD}|", 1, 1, 3, 1, 3, true},
      {"{CZ}|", 0, 0, 1, 24, 23, false}}},
    {"a new change empties the redo list",
     {{"{LP 1 3}|42|", kNew, 1, 1, 1, 3, true},
      {"{CZ}|", 0, 0, 1, 1, 3, false},
      {"{LP 1 4}|43|", kNew, 1, 1, 1, 3, true},
      {"{CY}|", 3, 1, 1, 1, 3, true},
      {"{CZ}|", 0, 0, 1, 2, 4, false}}},
    {"a change that changes no byte is none",
     {{"{LP 1 3}|42|", kNew, 1, 1, 1, 3, true},
      {"{LP 1 3}|42|", 1, 1, 1, 1, 3, true},
      {"{CZ}|", 0, 0, 1, 1, 3, false}}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class UndoRedo : public testing::TestWithParam<Case> {};

TEST_P(UndoRedo, EveryStepLeavesItsBytesViewAndScreen) {
    test::EditorFixture f;
    std::vector<RosterDatabase> states{f.state->db};
    int n = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n << " " << step.script);
        test::playScript(f.backend, step.script);
        f.run();
        const EditorState& s = *f.state;
        if (step.state == kNew) {
            for (std::size_t i = 0; i < states.size(); ++i) {
                EXPECT_NE(test::changedBytes(states[i], s.db), Changes{}) << "like state " << i;
            }
        } else {
            EXPECT_EQ(test::changedBytes(states[static_cast<std::size_t>(step.state)], s.db),
                      Changes{});
        }
        if (step.fromStart >= 0) {
            EXPECT_EQ(test::changedBytes(states[0], s.db).size(),
                      static_cast<std::size_t>(step.fromStart));
        }
        EXPECT_EQ(s.view.team, step.team);
        EXPECT_EQ(s.view.keyBase, keyBaseOf(step.team));
        EXPECT_EQ(s.view.selected, step.selected);
        EXPECT_EQ(screenRowOf(s.view, step.selected), step.row);
        EXPECT_EQ(s.flags.modified, step.modified);
        EXPECT_EQ(f.video().charAt(kUnsavedIndicatorColumn, kStatusRow), step.modified ? '*' : ' ');
        EXPECT_EQ(test::differenceFromFreshDraw(s, f.video()), "");
        states.push_back(s.db);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoRedo, testing::ValuesIn(kCases), [](const auto& param) {
    std::string name;
    for (const char ch : std::string(param.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

TEST(UndoRedoSwap, UndoAndRedoCancelAPendingSwap) {
    for (const char* key : {"{CZ}|", "{CY}|"}) {
        SCOPED_TRACE(key);
        test::EditorFixture f;
        test::playScript(f.backend, std::string("{LP 1 3}|42|{CZ}|{F2}|") + key);
        f.run();
        EXPECT_FALSE(swapPending(f.state->swap));
        EXPECT_EQ(f.video().charAt(kSwapIndicatorColumn, kStatusRow), ' ');
    }
}

// Saved, undone, saved again: the files hold the loaded bytes once more, and
// `modified` follows what was last saved.
TEST(UndoRedoSave, UndoingPastASaveAndSavingWritesTheOriginalBytes) {
    test::EditorFixture f;
    test::TempDir dir;
    dir.writeDemo();
    EditorState& s = *f.state;
    s.dataDir = dir.path() + "/";
    ASSERT_EQ(loadDatabase(s.db, s.files, s.dataDir, systemFileOps()), LoadResult::loaded);
    const auto att = test::readFileBytes(dir.file("ATT.DB"));
    const auto key = test::readFileBytes(dir.file("KEY.DB"));

    test::playScript(f.backend, "{LP 1 3}|42|{LP 33 3}|50|{F1}|");
    f.run();
    ASSERT_FALSE(s.flags.modified);
    ASSERT_NE(test::readFileBytes(dir.file("KEY.DB")), key);

    test::playScript(f.backend, "{CZ}|");
    f.run();
    EXPECT_TRUE(s.flags.modified) << "differs from what was saved";
    test::playScript(f.backend, "{CZ}|{F1}|");
    f.run();
    EXPECT_FALSE(s.flags.modified);
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), att);
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), key);

    test::playScript(f.backend, "{CY}|");
    f.run();
    EXPECT_TRUE(s.flags.modified);
}

TEST(UndoRedoQuit, UndoneBackToTheLoadedStateF10LeavesWithoutAsking) {
    test::EditorFixture f;
    test::playScript(f.backend, "{LP 1 3}|42|{LP 4 5}|{CZ}|{CZ}|{F10}");
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.backend.bells(), 0) << "no QUIT window";
}

// A kept change holds only the bytes it changed (with a head of five bytes
// a run), and the count of bytes that differ from the saved database follows
// every change, undo and redo.
TEST(UndoHistory, AChangeKeepsOnlyItsBytesAndTheCountFollows) {
    RosterDatabase db;
    test::loadDemoInto(db);
    History history;
    markSaved(history, db);
    Change change = openChange(db, 1, {{RecordTable::key, 1}, {RecordTable::skater, 1}});
    db.key(1).bytes[kNumberByte] ^= 0x01;
    db.key(1).bytes[kNumberByte + 1] ^= 0x01;
    db.skater(1).bytes[3] ^= 0x01;
    ASSERT_TRUE(recordChange(history, db, std::move(change)));
    EXPECT_EQ(history.done.back().runs.size(), (5U + 2 * 2) + (5U + 2 * 1));
    EXPECT_EQ(history.differing, 3U);
    EXPECT_TRUE(differsFromSaved(history, db));
    undoChange(history, db);
    EXPECT_EQ(history.differing, 0U);
    EXPECT_FALSE(differsFromSaved(history, db));
    redoChange(history, db);
    EXPECT_EQ(history.differing, 3U);
    markSaved(history, db);
    undoChange(history, db);
    EXPECT_EQ(history.differing, 3U) << "undone past the save";
    // A change behind the history's back is still seen when the count is zero.
    redoChange(history, db);
    ASSERT_EQ(history.differing, 0U);
    db.goalie(1).bytes[0] ^= 0x01;
    EXPECT_TRUE(differsFromSaved(history, db));
}

// The count by which the recovery keeping sees that the database moved on:
// one for every change kept, undone or redone, none for a command that
// changed nothing, an undo or redo with nothing to do, or a save.
TEST(UndoHistory, EveryChangeUndoAndRedoCountsOneAndNothingElseDoes) {
    RosterDatabase db;
    test::loadDemoInto(db);
    History history;
    markSaved(history, db);
    EXPECT_EQ(history.changeCount, 0U);
    EXPECT_FALSE(recordChange(history, db, openChange(db, 1, {{RecordTable::key, 1}})));
    EXPECT_EQ(history.changeCount, 0U);
    Change change = openChange(db, 1, {{RecordTable::key, 1}});
    ++db.key(1).bytes[kNumberByte];
    ASSERT_TRUE(recordChange(history, db, std::move(change)));
    EXPECT_EQ(history.changeCount, 1U);
    EXPECT_EQ(redoChange(history, db), 0);
    EXPECT_EQ(history.changeCount, 1U);
    undoChange(history, db);
    EXPECT_EQ(history.changeCount, 2U);
    EXPECT_EQ(undoChange(history, db), 0);
    EXPECT_EQ(history.changeCount, 2U);
    redoChange(history, db);
    markSaved(history, db);
    EXPECT_EQ(history.changeCount, 3U);
}

TEST(UndoHistory, DepthHasNoLimit) {
    RosterDatabase db;
    test::loadDemoInto(db);
    History history;
    markSaved(history, db);
    const RosterDatabase start = db;
    constexpr int kChanges = 5000;
    for (int i = 0; i < kChanges; ++i) {
        const int slot = i % kTeamPlayers + 1;
        Change change = openChange(db, slot, {{RecordTable::key, slot}});
        ++db.key(slot).bytes[kNumberByte];
        ASSERT_TRUE(recordChange(history, db, std::move(change)));
    }
    for (int i = kChanges; i > 0; --i) {
        ASSERT_EQ(undoChange(history, db), (i - 1) % kTeamPlayers + 1);
    }
    EXPECT_EQ(undoChange(history, db), 0);
    EXPECT_EQ(test::changedBytes(start, db), Changes{});
    EXPECT_FALSE(differsFromSaved(history, db));
}

}  // namespace
}  // namespace rink
