// The recovery file of unsaved changes: what it holds and how a damaged one
// is told apart; when the editor writes, offers and removes it, on the
// scripted backend's virtual clock; and the import that refuses beside one.
#include "app/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/main_loop.h"
#include "app/save_command.h"
#include "app/startup.h"
#include "console/last_words.h"
#include "roster/generations.h"
#include "roster/recovery_file.h"
#include "roster/save.h"
#include "support/csv_fixture.h"
#include "support/demo_fixture.h"
#include "support/editor_run.h"
#include "support/faulty_file_ops.h"
#include "support/key_script.h"
#include "support/memory_file_ops.h"
#include "support/names_in.h"
#include "support/scripted_backend.h"
#include "support/status_message.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

RecoveryFile sampleFile() {
    RecoveryFile file;
    file.processId = 77;
    file.time = 1'800'000'000;
    file.playersChanged = 3;
    file.baseAtt = test::demoAttBytes(1);
    file.baseKey = test::demoKeyBytes(1);
    file.att = Bytes(kTeamBlocksBytes, 5);
    file.key = Bytes(kKeyFileBytes, 6);
    return file;
}

TEST(RecoveryFileFormat, RoundTripAndEveryCutOrDamageIsTold) {
    const Bytes whole = encodeRecovery(sampleFile());
    RecoveryFile back;
    ASSERT_EQ(decodeRecovery(whole, back), RecoveryRead::valid);
    EXPECT_EQ(back.processId, 77u);
    EXPECT_EQ(back.time, 1'800'000'000);
    EXPECT_EQ(back.playersChanged, 3u);
    EXPECT_EQ(back.baseKey, test::demoKeyBytes(1));
    EXPECT_EQ(back.att, Bytes(kTeamBlocksBytes, 5));
    for (std::size_t length = 0; length < whole.size(); length += length < 300 ? 1 : 499) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(decodeRecovery(cut, back), RecoveryRead::damaged) << length;
    }
    for (std::size_t at = 0; at < whole.size(); at += at < 100 ? 1 : 997) {
        Bytes damaged = whole;
        damaged[at] ^= 0x04;
        ASSERT_EQ(decodeRecovery(damaged, back), RecoveryRead::damaged) << at;
    }
}

// Set aside, a recovery file is at its own name or at the next free REC
// name in RINKBAK, whole, whatever call fails and wherever a crash cuts it
// short; the name it got is said only when it got one, and nothing set
// aside before is written over.
TEST(RecoveryFileSetAside, NeverLostAtAnyFaultOrCrash) {
    const Bytes bytes = encodeRecovery(sampleFile());
    for (const bool crash : {false, true}) {
        for (int call = 0; call <= 12; ++call) {
            SCOPED_TRACE(std::to_string(call) + (crash ? " crash" : " fault"));
            test::MemoryFileOps disk;
            disk.files["mem:/RINKWRT.REC"] = bytes;
            disk.dirs.insert("mem:/RINKBAK");
            disk.files["mem:/RINKBAK/REC00007"] = {7};
            test::FaultyFileOps ops(disk);
            if (call > 0) {  // 0: nothing goes wrong
                (crash ? ops.stopAfter : ops.failCall) = call;
            }
            const std::string where = setAsideRecoveryFile("mem:/", ops);
            const bool moved = disk.files.count("mem:/RINKBAK/REC00008") != 0;
            EXPECT_NE(moved, disk.files.count("mem:/RINKWRT.REC") != 0);
            EXPECT_EQ(moved ? disk.files["mem:/RINKBAK/REC00008"] : disk.files["mem:/RINKWRT.REC"],
                      bytes);
            EXPECT_EQ(disk.files["mem:/RINKBAK/REC00007"], Bytes{7});
            if (!crash) {
                EXPECT_EQ(where, moved ? "RINKBAK/REC00008" : "");
            }
        }
    }
    // RINKBAK is made when there is none.
    test::MemoryFileOps fresh;
    fresh.files["mem:/RINKWRT.REC"] = bytes;
    EXPECT_EQ(setAsideRecoveryFile("mem:/", fresh), "RINKBAK/REC00001");
    EXPECT_EQ(fresh.files["mem:/RINKBAK/REC00001"], bytes);
}

// The editor through its own start-up on a demo directory, the script's
// keys, then the state where the script ran out.
struct EditorRun {
    explicit EditorRun(const test::TempDir& d) : dir(d) {}
    int start(ScriptedBackend& backend) {
        state = std::make_unique<EditorState>(backend, systemFileOps());
        return test::startEditorOn(*state, dir.path());
    }
    std::string message() const { return test::statusMessage(state->console.video); }
    const test::TempDir& dir;
    std::unique_ptr<EditorState> state;
};

using test::renameFirstPlayer;

// A session that renames the first player, runs past the moment its
// recovery file is written and ends there unsaved, the file left behind.
void endWithARecoveryFile(const test::TempDir& dir) {
    ScriptedBackend backend;
    renameFirstPlayer(backend);
    backend.advance(kRecoveryDelayMs);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
}

TEST(EditorRecovery, WrittenAMomentAfterTheLastChangeAndGoneOnceSaved) {
    test::TempDir dir;
    dir.writeDemo();
    {
        ScriptedBackend backend;
        renameFirstPlayer(backend);
        backend.advance(kRecoveryDelayMs - 100);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));  // not yet
        ASSERT_NE(lastWords(), nullptr);                    // but ready for an ending signal
        RecoveryFile ready;
        ASSERT_EQ(decodeRecovery(lastWords()->bytes, ready), RecoveryRead::valid);
        EXPECT_EQ(ready.key, keyWritten(run.state->db));
    }
    {
        ScriptedBackend backend;
        renameFirstPlayer(backend);
        backend.advance(kRecoveryDelayMs);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
        RecoveryFile kept;
        ASSERT_EQ(readRecoveryFile(dir.path() + "/", systemFileOps(), kept), RecoveryRead::valid);
        EXPECT_EQ(kept.key, keyWritten(run.state->db));
        EXPECT_EQ(kept.baseKey, test::demoKeyBytes());
        EXPECT_EQ(kept.playersChanged, 1u);
        EXPECT_EQ(kept.processId, backend.processId());
    }
    {
        // The next start offers it (Y), F1 saves: the file and the words go.
        ScriptedBackend backend;
        backend.key('y').extended(59).extended(68);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), 0);
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
        EXPECT_EQ(lastWords(), nullptr);
        EXPECT_NE(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
    }
}

// Edits that arrive in one burst (a paste of names, typing ahead) are all
// in the words ready for an ending signal once the input stops.
TEST(EditorRecovery, ABurstOfEditsIsReadyWholeOnceTheInputStops) {
    test::TempDir dir;
    dir.writeDemo();
    ScriptedBackend backend;
    renameFirstPlayer(backend);
    backend.extended(80).keys("Amy").key(13).extended(80).keys("Bo").key(13);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    ASSERT_NE(lastWords(), nullptr);
    RecoveryFile ready;
    ASSERT_EQ(decodeRecovery(lastWords()->bytes, ready), RecoveryRead::valid);
    EXPECT_EQ(ready.playersChanged, 3u);
    EXPECT_EQ(ready.key, keyWritten(run.state->db));
}

// Changes put back are undone one by one, as typed ones are: the one
// change of this file, undone, leaves nothing unsaved and nothing to keep.
TEST(EditorRecovery, ChangesPutBackAreUndoneLikeTypedOnes) {
    test::TempDir dir;
    dir.writeDemo();
    endWithARecoveryFile(dir);
    ScriptedBackend backend;
    backend.key('y').key(26).extended(68);  // Y, Ctrl-Z, F10 with nothing unsaved
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), 0);
    EXPECT_FALSE(run.state->flags.modified);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes());
}

// Undoing every change leaves nothing unsaved, and so nothing to keep.
TEST(EditorRecovery, NothingUnsavedKeepsNothing) {
    test::TempDir dir;
    dir.writeDemo();
    ScriptedBackend backend;
    renameFirstPlayer(backend);
    backend.advance(kRecoveryDelayMs);
    backend.key(26);  // Ctrl-Z
    backend.advance(kRecoveryDelayMs);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    EXPECT_FALSE(run.state->flags.modified);
    EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(lastWords(), nullptr);
}

// A recovery file that cannot be applied (of other files, or of a save that
// was finished since) is never offered and never switches protection off:
// it is moved into RINKBAK under the next free REC number, said in one
// line, and this session keeps its own. A damaged one is removed.
TEST(EditorRecovery, NeverOfferedBlindlyNorLeftInTheWay) {
    struct Case {
        const char* label;
        int files;  // the demo seed of the files on disk
        bool savedAlready;
        bool damaged;
        const char* message;
    };
    const Case cases[] = {
        {"files changed since", 2, false, false,
         "RINKWRT.REC holds changes of other files; moved to RINKBAK/REC00002."},
        {"a save holds it", 1, true, false,
         "RINKWRT.REC was saved already; moved to RINKBAK/REC00002."},
        {"damaged", 1, false, true, "RINKWRT.REC was damaged and could not be offered; removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        dir.writeDemo(c.files);
        RecoveryFile stale = sampleFile();
        if (c.savedAlready) {
            // What it would write is what the files hold now.
            stale.baseAtt = test::demoAttBytes(3);
            const Bytes att = test::demoAttBytes(1);
            stale.att.assign(att.begin(), att.begin() + kTeamBlocksBytes);
            stale.key = test::demoKeyBytes(1);
        }
        Bytes bytes = encodeRecovery(stale);
        if (c.damaged) {
            bytes.resize(bytes.size() / 2);
        }
        test::writeFileBytes(dir.file("RINKWRT.REC"), bytes);
        // One set aside earlier: the next number is taken, none written over.
        fs::create_directory(dir.file("RINKBAK"));
        test::writeFileBytes(dir.file("RINKBAK/REC00001"), {1, 2, 3});
        {
            ScriptedBackend backend;  // no key: the start's line still stands
            EditorRun run(dir);
            EXPECT_EQ(run.start(backend), -1);
            EXPECT_EQ(run.message(), test::shownOnThisSystem(c.message));
            EXPECT_EQ(backend.plainOutput().find("Put them back"), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(dir.file("RINKWRT.REC")));
        EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/REC00001")), (Bytes{1, 2, 3}));
        EXPECT_EQ(fs::exists(dir.file("RINKBAK/REC00002")), !c.damaged);
        if (!c.damaged) {
            EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/REC00002")), bytes);
        }
        {
            // The next session is protected as any other.
            ScriptedBackend backend;
            renameFirstPlayer(backend);
            backend.advance(kRecoveryDelayMs);
            EditorRun run(dir);
            EXPECT_EQ(run.start(backend), -1);
            RecoveryFile own;
            ASSERT_EQ(readRecoveryFile(dir.path() + "/", systemFileOps(), own),
                      RecoveryRead::valid);
            EXPECT_EQ(own.key, keyWritten(run.state->db));
        }
    }
}

// Where it cannot be moved aside (RINKBAK is a file here), the stale file
// is left as it is and the session says that it keeps none, rather than
// write over it or go unprotected without a word.
TEST(EditorRecovery, OneThatCannotBeMovedAsideIsSaidToLeaveTheSessionUnprotected) {
    test::TempDir dir;
    dir.writeDemo(2);
    const Bytes bytes = encodeRecovery(sampleFile());
    test::writeFileBytes(dir.file("RINKWRT.REC"), bytes);
    test::writeFileBytes(dir.file("RINKBAK"), {1});
    ScriptedBackend backend;
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    EXPECT_EQ(run.message(),
              "RINKWRT.REC holds changes of other files; left as is, none kept here.");
    EXPECT_TRUE(run.state->unsaved.keepNone);
    EXPECT_EQ(test::readFileBytes(dir.file("RINKWRT.REC")), bytes);
}

// Kept for the next start, a recovery file stays where it is until this
// session has a change of its own to keep: then it goes into RINKBAK, and
// this session's takes its name.
TEST(EditorRecovery, OneKeptForTheNextStartMakesWayForThisSessionsOwn) {
    test::TempDir dir;
    dir.writeDemo();
    RecoveryFile kept = sampleFile();
    kept.baseAtt = test::demoAttBytes(1);
    kept.baseKey = test::demoKeyBytes(1);
    const Bytes bytes = encodeRecovery(kept);
    test::writeFileBytes(dir.file("RINKWRT.REC"), bytes);
    {
        ScriptedBackend backend;
        backend.key('n').key('n').extended(68);  // not put back, not discarded, F10
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), 0);
    }
    EXPECT_EQ(test::readFileBytes(dir.file("RINKWRT.REC")), bytes);
    ScriptedBackend backend;
    backend.key('n').key('n');
    renameFirstPlayer(backend);
    backend.advance(kRecoveryDelayMs);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    EXPECT_EQ(test::readFileBytes(dir.file("RINKBAK/REC00001")), bytes);
    RecoveryFile own;
    ASSERT_EQ(readRecoveryFile(dir.path() + "/", systemFileOps(), own), RecoveryRead::valid);
    EXPECT_EQ(own.key, keyWritten(run.state->db));
}

TEST(EditorRecovery, ImportAndRestoreRefuseBesideUnsavedChangesOfTheseFiles) {
    test::DemoDir d;
    RecoveryFile file = sampleFile();
    test::writeFileBytes(d.dir.file("RINKWRT.REC"), encodeRecovery(file));
    const std::string csv = d.csvFile("team,player,number\n1,1,99\n");
    const test::CsvRun refused = test::csv({"import", d.dir.path(), csv});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("RINKWRT.REC holds an editor session's unsaved changes"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(d.untouched());
    // Nor does a restore write over them.
    ASSERT_TRUE(keepGeneration(d.dir.path() + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 1000, kDefaultKeep, systemFileOps()));
    const test::CsvRun restore = test::csv({"restore", d.dir.path()});
    EXPECT_EQ(restore.code, 1);
    EXPECT_NE(restore.err.find("then restore."), std::string::npos) << restore.err;
    EXPECT_TRUE(d.untouched());
    // One of other files is no reason to refuse.
    file.baseAtt = test::demoAttBytes(3);
    test::writeFileBytes(d.dir.file("RINKWRT.REC"), encodeRecovery(file));
    EXPECT_EQ(test::csv({"import", d.dir.path(), csv}).code, 0);
}

// The text of a screen row, for telling which window is still open.
std::string rowText(const VideoBuffer& video, int row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
        text.push_back(static_cast<char>(video.charAt(column, row)));
    }
    return text;
}

bool screenShows(const VideoBuffer& video, std::string_view text) {
    for (int row = 1; row <= kScreenRows; ++row) {
        if (rowText(video, row).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whatever waits when the edits stop, a field, a walk, a dialog or the size
// notice, the words for an ending signal hold every stored change and the
// file is written a moment after the last: the script ends in that wait,
// which never returned to the main loop.
TEST(EditorRecovery, KeptWhileAnyModeWaits) {
    struct Case {
        const char* label;
        const char* script;   // after the first player's rename (a change a moment old)
        bool renamed;         // the script begins with the rename
        const char* showing;  // what the screen shows as the script ends ("" for the notice)
    };
    const Case cases[] = {
        // The second cell's field stays open: its digit is no stored change.
        {"an advance walk", "{F3}|{LP 33 3}|5|0|6|0|7", false, ""},
        // A letter opens the name field again; "Q" is not in the database yet.
        {"a name field", "Q", true, ""},
        {"the QUIT dialog", "{F10}", true, "QUIT"},
        {"the HELP window", "{F4}", true, "HELP"},
        {"the keys window", "{F5}", true, "KEYS"},
        {"the find window", "{CF}Ab", true, "FIND"},
        {"the QUIT question behind the size notice", "{SMALL}{F10}", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        dir.writeDemo();
        ScriptedBackend backend;
        if (c.renamed) {
            renameFirstPlayer(backend);
        }
        std::string script = c.script;
        const bool small = script.starts_with("{SMALL}");
        if (small) {
            backend.resize(60, 20);
            script.erase(0, 7);
        }
        test::playScript(backend, script);
        backend.advance(kRecoveryDelayMs + 500);
        EditorRun run(dir);
        EXPECT_EQ(run.start(backend), -1);
        const EditorState& state = *run.state;
        ASSERT_TRUE(state.flags.modified);
        RecoveryFile kept;
        ASSERT_EQ(readRecoveryFile(dir.path() + "/", systemFileOps(), kept), RecoveryRead::valid);
        EXPECT_EQ(kept.att, attWritten(state.db));
        EXPECT_EQ(kept.key, keyWritten(state.db));
        EXPECT_EQ(kept.playersChanged, 1u);
        ASSERT_NE(lastWords(), nullptr);
        EXPECT_EQ(lastWords()->bytes, test::readFileBytes(dir.file("RINKWRT.REC")));
        if (c.renamed) {
            EXPECT_NE(kept.key, test::demoKeyBytes());
        } else {
            // Both ratings the walk stored, and nothing of the field it has open.
            const auto& ratings = state.db.skater(1).bytes;
            EXPECT_EQ(ratings[kSkaterColumns[2].byte], rawFromRating(50));  // SP
            EXPECT_EQ(ratings[kSkaterColumns[3].byte], rawFromRating(60));  // AG
            EXPECT_NE(kept.att, test::demoAttBytes());
        }
        if (small) {
            ASSERT_FALSE(backend.noticeShown().empty());
            EXPECT_EQ(backend.noticeShown().back(), "Save changes? (Y/N/C)");
        } else if (*c.showing != 0) {
            EXPECT_TRUE(screenShows(backend.shown(), c.showing));
        } else {
            EXPECT_LE(backend.shownCursor().column, kScreenColumns);  // a field has the cursor
        }
    }
}

// The question of the recovery file waits as every mode does; with nothing
// unsaved yet, its keeping leaves the ended session's file as it is.
TEST(EditorRecovery, TheQuestionWaitsWithoutTouchingTheFileItOffers) {
    test::TempDir dir;
    dir.writeDemo();
    endWithARecoveryFile(dir);
    const Bytes offered = test::readFileBytes(dir.file("RINKWRT.REC"));
    ScriptedBackend backend;
    backend.advance(3 * kRecoveryDelayMs);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    EXPECT_TRUE(screenShows(backend.shown(), "Put them back? (Y/N)"));
    EXPECT_EQ(test::readFileBytes(dir.file("RINKWRT.REC")), offered);
    // Nothing is due: the question sleeps through the step, it never spins.
    EXPECT_LE(backend.waits(), 3);
}

using test::namesIn;

// The game directory moved away and a new database put under its name
// while the editor runs: neither the recovery file nor a save goes into the
// new one, and the user is told; the old one, put back, is written again.
TEST(EditorRecovery, NothingWrittenIntoAnotherDirectoryUnderTheName) {
    test::TempDir dir;
    dir.writeDemo();
    test::TempDir away;
    const std::string old = away.file("game.old");
    ScriptedBackend backend;
    renameFirstPlayer(backend);
    EditorRun run(dir);
    EXPECT_EQ(run.start(backend), -1);
    EditorState& state = *run.state;
    ASSERT_TRUE(state.flags.modified);

    fs::rename(dir.path(), old);
    fs::create_directory(dir.path());
    dir.writeDemo(2);
    const std::vector<std::string> pair{"ATT.DB", "KEY.DB"};
    const auto runOn = [&] {
        try {
            mainLoop(state);
        } catch (const ScriptEnded&) {
        }
    };
    backend.advance(kRecoveryDelayMs + 100);
    runOn();
    EXPECT_EQ(run.message(), kDirectoryMovedText);
    EXPECT_EQ(namesIn(dir.path()), pair);
    // The session's own lock file is all that is new in the directory it loaded.
    EXPECT_EQ(namesIn(old), (std::vector<std::string>{"ATT.DB", "KEY.DB", "RINKWRT.LCK"}));
    backend.extended(59);  // F1
    runOn();
    EXPECT_EQ(run.message(), kDirectoryMovedText);
    EXPECT_TRUE(state.flags.modified);
    EXPECT_EQ(namesIn(dir.path()), pair);
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes(2));
    EXPECT_EQ(test::readFileBytes(dir.file("ATT.DB")), test::demoAttBytes(2));
    // The ending handlers' words know their directory, and it is the old one.
    ASSERT_NE(lastWords(), nullptr);
    EXPECT_TRUE(lastWords()->homeKnown);

    fs::rename(dir.path(), away.file("new"));
    fs::rename(old, dir.path());
    backend.keys("Q").key(13).advance(kRecoveryDelayMs + 100);
    runOn();
    EXPECT_TRUE(fs::exists(dir.file("RINKWRT.REC")));
    EXPECT_EQ(namesIn(away.file("new")), pair);
}

}  // namespace
}  // namespace rink
