#include "app/save_command.h"

#include <gtest/gtest.h>

#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/scripted_backend.h"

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
    state.flags.statusMessageShown = true;
    saveDatabase(state);
    EXPECT_FALSE(state.flags.modified);
    EXPECT_FALSE(state.flags.statusMessageShown);
    EXPECT_EQ(cellsChanged(), 0);
    EXPECT_EQ(backend.bells(), 0);
    // Every record and the journal; the files held these bytes already, so
    // no generation is kept.
    EXPECT_EQ(ops.writes, kTeamPlayers + kKeyRecordsInFile + 1);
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
        EXPECT_TRUE(state.flags.statusMessageShown);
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
    ASSERT_TRUE(state.flags.statusMessageShown);
    saveDatabase(state);
    EXPECT_FALSE(state.flags.statusMessageShown);
    EXPECT_FALSE(state.flags.modified);
}

// File primitives that count the calls made while no signal hold was on.
struct HoldWatcher : FileOps {
    HoldWatcher(FileOps& inner, const ScriptedBackend& b) : real(inner), backend(b) {}
    FileOps& see() {
        ++calls;
        if (backend.signalHolds() != 1) {
            ++outsideHold;
        }
        return real;
    }
    int dosOpen(const std::string& path, OpenMode mode) override {
        return see().dosOpen(path, mode);
    }
    int openNoFollow(const std::string& path, OpenMode mode) override {
        return see().openNoFollow(path, mode);
    }
    int createNew(const std::string& path) override { return see().createNew(path); }
    bool createRefused() const override { return real.createRefused(); }
    bool dosClose(int handle) override { return see().dosClose(handle); }
    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        return see().dosRead(handle, buffer, count);
    }
    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        return see().dosWrite(handle, bytes, count);
    }
    bool dosSeek(int handle, std::uint64_t offset) override {
        return see().dosSeek(handle, offset);
    }
    bool dosFlush(int handle) override { return see().dosFlush(handle); }
    bool identify(int handle, FileIdentity& identity) override {
        return see().identify(handle, identity);
    }
    bool isLink(const std::string& path) override { return see().isLink(path); }
    bool exists(const std::string& path) override { return see().exists(path); }
    bool removeFile(const std::string& path) override { return see().removeFile(path); }
    bool renameFile(const std::string& from, const std::string& to) override {
        return see().renameFile(from, to);
    }
    bool makeDirectory(const std::string& path) override { return see().makeDirectory(path); }
    bool removeDirectory(const std::string& path) override { return see().removeDirectory(path); }
    bool renameDirectory(const std::string& from, const std::string& to) override {
        return see().renameDirectory(from, to);
    }
    bool listDirectory(const std::string& path, std::vector<std::string>& names) override {
        return see().listDirectory(path, names);
    }
    std::vector<std::string> caseVariants(const std::string& directory,
                                          std::string_view name) override {
        return see().caseVariants(directory, name);
    }
    bool flushDirectory(const std::string& directory) override {
        return see().flushDirectory(directory);
    }
    int openLockFile(const std::string& path) override { return see().openLockFile(path); }
    LockTry lockFile(int handle) override { return see().lockFile(handle); }
    void closeLockFile(int handle, const std::string& path) override {
        see().closeLockFile(handle, path);
    }
    FileOps& real;
    const ScriptedBackend& backend;
    int calls = 0;
    int outsideHold = 0;
};

struct SaveUnderHold : SaveCommand {
    SaveUnderHold() { state.fileOps = &watcher; }
    HoldWatcher watcher{ops, backend};
};

// Every operation a save makes on the files, the probe and a failing one
// included, runs while the ending signals are held, and none are held after.
TEST_F(SaveUnderHold, EveryFileOperationRunsUnderTheSignalHold) {
    struct Fault {
        int test::FaultyFileOps::*which;
        int at;
    };
    for (const Fault f :
         {Fault{&test::FaultyFileOps::failOpen, 0}, Fault{&test::FaultyFileOps::failOpen, 2},
          Fault{&test::FaultyFileOps::failWrite, 300}, Fault{&test::FaultyFileOps::failFlush, 2},
          Fault{&test::FaultyFileOps::failClose, 3}}) {
        ops.failOpen = ops.failWrite = ops.failFlush = ops.failClose = 0;
        ops.opens = ops.writes = ops.flushes = ops.closes = 0;
        ops.*f.which = f.at;
        watcher.calls = watcher.outsideHold = 0;
        saveDatabase(state);
        EXPECT_GT(watcher.calls, 0);
        EXPECT_EQ(watcher.outsideHold, 0) << f.at;
        EXPECT_EQ(backend.signalHolds(), 0);
        EXPECT_EQ(state.flags.statusMessageShown, f.at != 0);
    }
}

}  // namespace
}  // namespace rink
