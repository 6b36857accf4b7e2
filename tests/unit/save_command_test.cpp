#include "app/save_command.h"

#include <gtest/gtest.h>

#include "console/scripted_backend.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"

namespace rink {
namespace {

struct SaveCommand : testing::Test {
    SaveCommand() : state(backend, ops) {
        dir.writeDemo();
        EXPECT_EQ(loadDatabase(state.db, state.files, dir.path() + "/", ops), LoadResult::loaded);
        beginFullScreen(state.console);
        // Something on the status row for the message to cover.
        gotoCell(state.console, 1, 25);
        writeText(state.console, std::string(73, '='));
        before = state.console.video;
    }

    std::string row25(int c1, int c2) const {
        std::string s;
        for (int c = c1; c <= c2; ++c) {
            s.push_back(static_cast<char>(state.console.video.charAt(c, 25)));
        }
        return s;
    }
    int cellsChanged() const {
        int n = 0;
        for (int row = 1; row <= kScreenRows; ++row) {
            for (int col = 1; col <= kScreenColumns; ++col) {
                n += state.console.video.charAt(col, row) != before.charAt(col, row) ||
                     state.console.video.attrAt(col, row) != before.attrAt(col, row);
            }
        }
        return n;
    }

    test::TempDir dir;
    ScriptedBackend backend;
    test::FaultyFileOps ops;
    EditorState state;
    VideoBuffer before;
};

TEST_F(SaveCommand, SuccessClearsModifiedAndDrawsNothing) {
    state.flags.modified = true;
    state.flags.writeErrorShown = true;
    saveDatabase(state);
    EXPECT_FALSE(state.flags.modified);
    EXPECT_FALSE(state.flags.writeErrorShown);
    EXPECT_EQ(cellsChanged(), 0);
    EXPECT_EQ(backend.bells(), 0);
    // Every record, the two backups of a first save and the journal.
    EXPECT_EQ(ops.writes, kTeamPlayers + kKeyRecordsInFile + 3);
}

// The message stands at columns 56..67 of row 25, white on black, whatever
// window and background a dialog had set, and only there.
TEST_F(SaveCommand, FailureShowsWriteErrorAndKeepsModified) {
    struct Case {
        bool modified;
        bool insideDialog;
    };
    for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        ops.failOpen = ops.opens + 1;
        state.flags.modified = c.modified;
        state.console.video = before;
        setWindow(state.console, 1, 1, kScreenColumns, kScreenRows);
        setTextColour(state.console, 7);
        setBackground(state.console, 0);
        if (c.insideDialog) {
            setWindow(state.console, 25, 8, 55, 14);
            setBackground(state.console, 1);
        }
        const TextWindow window = state.console.window;
        const int bells = backend.bells();

        saveDatabase(state);

        EXPECT_EQ(state.flags.modified, c.modified);
        EXPECT_TRUE(state.flags.writeErrorShown);
        EXPECT_EQ(row25(56, 67), "Write error!");
        for (int col = 56; col <= 67; ++col) {
            EXPECT_EQ(state.console.video.attrAt(col, 25), 0x0F) << col;
        }
        EXPECT_EQ(cellsChanged(), 12);
        EXPECT_EQ(backend.bells(), bells + 1);
        EXPECT_EQ(state.console.window.x1, window.x1);
        EXPECT_EQ(state.console.window.y1, window.y1);
        EXPECT_EQ(state.console.window.x2, window.x2);
        EXPECT_EQ(state.console.window.y2, window.y2);
        EXPECT_EQ(state.console.attribute, c.insideDialog ? 0x17 : 0x07);
        EXPECT_EQ(state.console.cursor.column, 81);
        EXPECT_EQ(state.console.cursor.row, 25);
    }
}

// A new save clears the old message's flag first, and a good save after a
// failed one succeeds.
TEST_F(SaveCommand, SaveAfterFailureSucceeds) {
    state.flags.modified = true;
    ops.failWrite = 1;
    saveDatabase(state);
    ASSERT_TRUE(state.flags.writeErrorShown);
    saveDatabase(state);
    EXPECT_FALSE(state.flags.writeErrorShown);
    EXPECT_FALSE(state.flags.modified);
}

}  // namespace
}  // namespace rink
