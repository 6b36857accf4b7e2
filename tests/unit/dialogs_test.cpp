#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "roster/load.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/patterned_screen.h"
#include "support/scripted_backend.h"

namespace rink {
namespace {

constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF4 = 62;
constexpr std::uint8_t kF10 = 68;

std::string rowText(const VideoBuffer& video, int row, int c1, int c2) {
    std::string s;
    for (int c = c1; c <= c2; ++c) {
        s.push_back(static_cast<char>(video.charAt(c, row)));
    }
    return s;
}

// The demo database on disk and in memory, with one unsaved change in each
// file that only a save can put on the disk.
struct DiskDatabase {
    explicit DiskDatabase(EditorState& state) {
        state.fileOps = &ops;
        dir.writeDemo();
        state.dataDir = dir.path() + "/";
        EXPECT_EQ(loadDatabase(state.db, state.files, state.dataDir, systemFileOps()),
                  LoadResult::loaded);
        attBefore = test::readFileBytes(dir.file("ATT.DB"));
        keyBefore = test::readFileBytes(dir.file("KEY.DB"));
        // Bytes that the screen does not show, so that the roster screen stays as drawn.
        state.db.skater(1).bytes[8] ^= 0x01;  // ATT.DB byte 8
        state.db.key(1).bytes[40] ^= 0x01;    // KEY.DB byte 40
        state.flags.modified = true;
    }

    bool attWritten() const {
        const auto now = test::readFileBytes(dir.file("ATT.DB"));
        return now.size() == attBefore.size() && now[8] == (attBefore[8] ^ 0x01);
    }
    bool keyWritten() const {
        const auto now = test::readFileBytes(dir.file("KEY.DB"));
        return now.size() == keyBefore.size() && now[40] == (keyBefore[40] ^ 0x01);
    }
    bool untouched() const {
        return test::readFileBytes(dir.file("ATT.DB")) == attBefore &&
               test::readFileBytes(dir.file("KEY.DB")) == keyBefore;
    }
    // The save cannot open ATT.DB for writing until it is mended.
    void breakAtt() { ops.failOpen = ops.opens + 1; }
    void mendAtt() { ops.failOpen = 0; }

    test::FaultyFileOps ops;
    test::TempDir dir;
    std::vector<std::uint8_t> attBefore, keyBefore;
};

// Notes whether the pointer was visible when the script ran out, that is while
// the dialog waited: the unwinding that follows closes the window.
class WaitWatchingBackend : public ScriptedBackend {
public:
    void waitForInput(int timeoutMs) override {
        if (scriptEmpty() && console != nullptr) {
            pointerVisibleAtEnd = mouseVisible(*console);
        }
        ScriptedBackend::waitForInput(timeoutMs);
    }

    const Console* console = nullptr;
    bool pointerVisibleAtEnd = true;
};

// A dialog called straight over a patterned screen, as the main loop calls it
// for F10 with unsaved changes.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.console = &console;
        mouseReset(console);
        mouseShow(console);
        beginFullScreen(console);
        test::paintPattern(console.video);
        state.commandKey = kF10;
        before = console.video;
    }

    // False when the dialog was still waiting for a key when the script ran out.
    bool run(const std::function<void(EditorState&)>& dialog) {
        try {
            dialog(state);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }

    void expectClosedCleanly() {
        EXPECT_EQ(console.video.bytes, before.bytes);
        EXPECT_EQ(console.cursor.column, 81);
        EXPECT_EQ(console.cursor.row, 25);
        EXPECT_TRUE(mouseVisible(console));
        EXPECT_EQ(console.attribute, 0x07);
        EXPECT_EQ(console.window.x1, 1);
        EXPECT_EQ(console.window.x2, 80);
        EXPECT_EQ(console.window.y1, 1);
        EXPECT_EQ(console.window.y2, 25);
    }

    // The QUIT dialog with its answer kept in `answer`.
    bool runQuit() {
        return run([this](EditorState& s) { answer = quitDialog(s); });
    }

    WaitWatchingBackend backend;
    EditorState state{backend, systemFileOps()};
    QuitChoice answer = QuitChoice::stay;
    Console& console = state.console;
    DiskDatabase disk{state};
    VideoBuffer before;
};

enum class Outcome { saves, quits, cancels, staysOpen };

struct QuitCase {
    const char* name;
    std::function<void(ScriptedBackend&)> script;
    Outcome outcome;
};

const QuitCase kQuitCases[] = {
    {"LowerY", [](ScriptedBackend& b) { b.keys("y"); }, Outcome::saves},
    {"UpperY", [](ScriptedBackend& b) { b.keys("Y"); }, Outcome::saves},
    {"LowerN", [](ScriptedBackend& b) { b.keys("n"); }, Outcome::quits},
    {"UpperN", [](ScriptedBackend& b) { b.keys("N"); }, Outcome::quits},
    {"LowerC", [](ScriptedBackend& b) { b.keys("c"); }, Outcome::cancels},
    {"UpperC", [](ScriptedBackend& b) { b.keys("C"); }, Outcome::cancels},
    // The second code of an extended key is a code like any other.
    {"F9AnswersC", [](ScriptedBackend& b) { b.extended(67); }, Outcome::cancels},
    {"EscAnswersC", [](ScriptedBackend& b) { b.keys("x\x1by"); }, Outcome::cancels},
    {"ShiftF6AnswersY", [](ScriptedBackend& b) { b.extended(89); }, Outcome::saves},
    {"AltF7AnswersN", [](ScriptedBackend& b) { b.extended(110); }, Outcome::quits},
    {"OtherKeysAreSkipped",
     [](ScriptedBackend& b) { b.keys("x1 \r").extended(kF1).extended(21).keys("n"); },
     Outcome::quits},
    {"OtherKeysLeaveItOpen",
     [](ScriptedBackend& b) { b.keys("xq?").advance(50).extended(21).extended(kF10); },
     Outcome::staysOpen},
};

class QuitAnswer : public DialogTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitAnswer, ActsOnTheAnswer) {
    GetParam().script(backend);
    const bool closed = runQuit();
    EXPECT_EQ(backend.bells(), 1);
    switch (GetParam().outcome) {
        case Outcome::saves:
            ASSERT_TRUE(closed);
            expectClosedCleanly();
            EXPECT_EQ(answer, QuitChoice::leave);
            EXPECT_FALSE(state.flags.modified);
            EXPECT_TRUE(disk.attWritten());
            EXPECT_TRUE(disk.keyWritten());
            break;
        case Outcome::quits:
        case Outcome::cancels:
            ASSERT_TRUE(closed);
            expectClosedCleanly();
            EXPECT_EQ(answer,
                      GetParam().outcome == Outcome::quits ? QuitChoice::leave : QuitChoice::stay);
            EXPECT_TRUE(state.flags.modified);
            EXPECT_TRUE(disk.untouched());
            break;
        case Outcome::staysOpen:
            EXPECT_FALSE(closed);
            EXPECT_EQ(rowText(backend.shown(), 11, 26, 47), " Save changes? (Y/N/C)");
            EXPECT_EQ(state.commandKey, kF10);
            EXPECT_TRUE(disk.untouched());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitAnswer, ::testing::ValuesIn(kQuitCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DialogTest, QuitRingsAndAsksWithTheCursorAndPointerHidden) {
    EXPECT_FALSE(runQuit());
    EXPECT_EQ(backend.bells(), 1);
    // What the user saw while the dialog waited.
    const VideoBuffer& shown = backend.shown();
    EXPECT_EQ(rowText(shown, 11, 25, 49), "\xBA Save changes? (Y/N/C) \xBA");
    for (int col = 26; col <= 47; ++col) {
        EXPECT_EQ(shown.attrAt(col, 11), 0x4F) << col;
    }
    EXPECT_EQ(backend.shownCursor().column, 81);
    EXPECT_EQ(backend.shownCursor().row, 25);
    EXPECT_FALSE(backend.pointerVisibleAtEnd);
}

TEST_F(DialogTest, FailedSaveKeepsTheEditorRunningWithWriteError) {
    disk.breakAtt();
    backend.keys("y");
    ASSERT_TRUE(runQuit());
    EXPECT_EQ(answer, QuitChoice::stay);
    EXPECT_TRUE(state.flags.modified);
    EXPECT_TRUE(state.flags.statusMessageShown);
    EXPECT_EQ(rowText(console.video, 25, 56, 67), "Write error!");
    // The restore leaves the message alone and puts back everything else.
    VideoBuffer expected = before;
    for (int col = 56; col <= 67; ++col) {
        expected.charAt(col, 25) = console.video.charAt(col, 25);
        expected.attrAt(col, 25) = console.video.attrAt(col, 25);
    }
    EXPECT_EQ(console.video.bytes, expected.bytes);
    EXPECT_EQ(test::readFileBytes(disk.dir.file("KEY.DB")), disk.keyBefore);

    // Once the cause is mended, the same answer saves and lets the program end.
    disk.mendAtt();
    backend.keys("Y");
    ASSERT_TRUE(runQuit());
    EXPECT_EQ(answer, QuitChoice::leave);
    EXPECT_FALSE(state.flags.modified);
    EXPECT_TRUE(disk.attWritten());
    EXPECT_TRUE(disk.keyWritten());
}

TEST_F(DialogTest, HelpShowsTheThirteenLinesInWhiteOnMagenta) {
    const char* const lines[] = {
        " SP - speed          PA - passing",
        " AG - agility        OA - offensive awareness",
        " WT - weight         DA - defensive awareness",
        " PW - shot power     AR - aggressiveness",
        " CH - checking       EN - endurance",
        " HA - stickhandling  BI - shoot/pass bias",
        " AC - accuracy       FO - faceoffs",
        "",
        " GL - glove left     SP - speed",
        " GR - glove right    AG - agility",
        " SL - stick left     WT - weight",
        " SR - stick right    OA - offensive awareness",
        " PC - puck control   DA - defensive awareness",
    };
    EXPECT_FALSE(run(helpDialog));
    const VideoBuffer& shown = backend.shown();
    EXPECT_EQ(rowText(shown, 5, 30, 35), " HELP ");
    for (int i = 0; i < 13; ++i) {
        std::string line = lines[i];
        line.resize(46, ' ');
        EXPECT_EQ(rowText(shown, 6 + i, 11, 56), line) << "row " << 6 + i;
        for (int col = 11; col <= 56; ++col) {
            EXPECT_EQ(shown.attrAt(col, 6 + i), 0x5F);
        }
    }
    EXPECT_EQ(backend.shownCursor().column, 81);
    EXPECT_EQ(backend.shownCursor().row, 25);
    EXPECT_FALSE(backend.pointerVisibleAtEnd);
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(DialogTest, HelpDiscardsKeysTypedBeforeItOpened) {
    backend.keys("ab").extended(kF1);
    EXPECT_FALSE(run(helpDialog));
    EXPECT_TRUE(console.keys.empty());
}

TEST_F(DialogTest, HelpConsumesTheClosingKeyWithBothCodesAndWhatFollows) {
    backend.advance(10).extended(kF1).keys("xy").advance(10).keys("z");
    ASSERT_TRUE(run(helpDialog));
    expectClosedCleanly();
    EXPECT_EQ(readKey(console), 'z');
}

TEST_F(DialogTest, HelpStaysOpenThroughClicks) {
    backend.advance(10).click(20, 8).advance(10).click(40, 12, 1).advance(10);
    EXPECT_FALSE(run(helpDialog));
    EXPECT_EQ(rowText(backend.shown(), 5, 30, 35), " HELP ");
}

struct ClickCase {
    const char* name;
    std::function<void(EditorState&)> dialog;
    char closingKey;
};

class ClickInDialog : public DialogTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickInDialog, PressesAreConsumedByTheClosingPoll) {
    backend.advance(10).click(30, 11).click(31, 12, 1).advance(10).key(
        static_cast<std::uint8_t>(GetParam().closingKey));
    ASSERT_TRUE(run(GetParam().dialog));
    // The closing poll went into the main loop's sample and took the presses
    // with it, so the loop's next poll finds none.
    EXPECT_EQ(state.sample.column, 31);
    EXPECT_EQ(state.sample.row, 12);
    MouseSample next;
    mousePoll(console, next);
    EXPECT_EQ(next.leftPressed, 0);
    EXPECT_EQ(next.rightPressed, 0);
}

INSTANTIATE_TEST_SUITE_P(BothWindows, ClickInDialog,
                         ::testing::Values(ClickCase{"Quit", quitDialog, 'c'},
                                           ClickCase{"Help", helpDialog, 'q'}),
                         [](const auto& p) { return std::string(p.param.name); });

// The dialogs as the main loop opens them, over the roster screen.
class DialogLoopTest : public ::testing::Test {
protected:
    void SetUp() override { before = f.video(); }

    // Whether a size notice on the way asked the QUIT window's question.
    bool asked() const {
        for (const std::vector<std::string>& notice : f.backend.noticesSeen()) {
            if (!notice.empty() && notice.back() == "Save changes? (Y/N/C)") {
                return true;
            }
        }
        return false;
    }

    test::EditorFixture f;
    DiskDatabase disk{*f.state};
    VideoBuffer before;
};

TEST_F(DialogLoopTest, CancelReturnsUnchangedAndTheNextF10AsksAgain) {
    f.backend.extended(kF10).keys("c").advance(50);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.video().bytes, before.bytes);
    EXPECT_TRUE(f.state->flags.modified);

    f.backend.extended(kF10).advance(50);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.backend.bells(), 2);
    EXPECT_EQ(rowText(f.backend.shown(), 11, 26, 47), " Save changes? (Y/N/C)");
    EXPECT_TRUE(disk.untouched());
}

TEST_F(DialogLoopTest, NoEndsWithoutWriting) {
    f.backend.extended(kF10).keys("n");
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.state->commandKey, kF10);
    EXPECT_TRUE(disk.untouched());
}

TEST_F(DialogLoopTest, YesWritesBothFilesAndEnds) {
    f.backend.extended(kF10).keys("y");
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(disk.attWritten());
    EXPECT_TRUE(disk.keyWritten());
    EXPECT_FALSE(f.state->flags.modified);
}

class FailedQuitSave : public DialogLoopTest,
                       public ::testing::WithParamInterface<std::function<void(ScriptedBackend&)>> {
};

TEST_P(FailedQuitSave, KeepsTheEditorRunningUntilASaveSucceeds) {
    disk.breakAtt();
    f.backend.extended(kF10).keys("y").advance(50);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.text(25, 56, 67), "Write error!");
    EXPECT_TRUE(f.state->flags.modified);
    EXPECT_EQ(test::readFileBytes(disk.dir.file("KEY.DB")), disk.keyBefore);
    // Everything above the status row is the roster screen again.
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(f.text(row), rowText(before, row, 1, 80)) << "row " << row;
    }

    disk.mendAtt();
    GetParam()(f.backend);
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(disk.attWritten());
    EXPECT_TRUE(disk.keyWritten());
    EXPECT_FALSE(f.state->flags.modified);
}

INSTANTIATE_TEST_SUITE_P(
    LaterSaves, FailedQuitSave,
    ::testing::Values([](ScriptedBackend& b) { b.extended(kF1).advance(50).extended(kF10); },
                      [](ScriptedBackend& b) { b.extended(kF10).keys("y"); }),
    [](const auto& p) { return p.index == 0 ? "F1ThenF10" : "F10ThenYes"; });

// Behind the size notice the QUIT window cannot be seen: the notice asks its
// question, and the answers act as in the window.
struct NoticeAnswerCase {
    const char* name;
    const char* answer;
    Outcome outcome;
};

class QuitBehindTheNotice : public DialogLoopTest,
                            public ::testing::WithParamInterface<NoticeAnswerCase> {};

TEST_P(QuitBehindTheNotice, TheNoticeAsksAndTheAnswerActs) {
    const NoticeAnswerCase& c = GetParam();
    f.backend.resize(60, 20).key(0x11).advance(50).keys(c.answer).advance(50);  // Ctrl-Q
    const bool ended = f.run();
    EXPECT_TRUE(asked());
    EXPECT_EQ(f.backend.bells(), 1);
    EXPECT_EQ(ended, c.outcome != Outcome::cancels);
    EXPECT_EQ(disk.attWritten() && disk.keyWritten(), c.outcome == Outcome::saves);
    EXPECT_EQ(disk.untouched(), c.outcome != Outcome::saves);
    if (c.outcome == Outcome::cancels) {
        EXPECT_TRUE(f.state->flags.modified);
        EXPECT_EQ(f.backend.noticeShown().back(), "Make it larger, or press F10 to leave.");
        // The roster screen is back under the notice, and shows once it fits.
        f.backend.resize(80, 25).advance(50);
        EXPECT_FALSE(f.run());
        EXPECT_EQ(f.backend.shown().bytes, before.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitBehindTheNotice,
                         ::testing::Values(NoticeAnswerCase{"Y", "y", Outcome::saves},
                                           NoticeAnswerCase{"N", "N", Outcome::quits},
                                           NoticeAnswerCase{"C", "c", Outcome::cancels},
                                           NoticeAnswerCase{"Esc", "\x1b", Outcome::cancels},
                                           // Hidden keys do not answer first.
                                           NoticeAnswerCase{"OthersFirst", "x;\rn",
                                                            Outcome::quits}),
                         [](const auto& p) { return std::string(p.param.name); });

// A name edit open when the display shrinks: F10 cancels it, and with a
// change unsaved the notice asks.
TEST_F(DialogLoopTest, F10BehindTheNoticeCancelsAnOpenEditThenAsks) {
    const KeyRecord first = f.state->db.key(1);
    f.backend.keys("Zed").advance(50).resize(70, 20).advance(50).extended(kF10).advance(50).keys(
        "n");
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(asked());
    EXPECT_EQ(f.state->db.key(1).bytes, first.bytes);
    EXPECT_TRUE(disk.untouched());
}

// The QUIT window already open when the display shrinks: the notice asks.
TEST_F(DialogLoopTest, TheQuestionMovesIntoTheNoticeWhenTheDisplayShrinks) {
    f.backend.extended(kF10).advance(50).resize(60, 20).advance(50).resize(80, 25).advance(50).keys(
        "y");
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(asked());
    EXPECT_TRUE(f.backend.noticeShown().empty());
    EXPECT_TRUE(disk.attWritten());
}

struct LoopClickCase {
    const char* name;
    std::uint8_t openKey;
    int column, row;  // a table cell inside the window that would act if the press survived
    char closingKey;
};

class LoopClickInDialog : public DialogLoopTest,
                          public ::testing::WithParamInterface<LoopClickCase> {};

TEST_P(LoopClickInDialog, DoesNotActOnTheTableAfterwards) {
    const LoopClickCase& c = GetParam();
    const auto view = f.state->view;
    const RosterDatabase db = f.state->db;
    f.backend.extended(c.openKey)
        .advance(10)
        .click(c.column, c.row)
        .advance(10)
        .key(static_cast<std::uint8_t>(c.closingKey))
        .advance(50);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.video().bytes, before.bytes);
    EXPECT_EQ(f.state->view.selected, view.selected);
    EXPECT_EQ(f.state->view.top, view.top);
    for (int slot = 1; slot <= kSkaterCapacity; ++slot) {
        EXPECT_EQ(f.state->db.skater(slot).bytes, db.skater(slot).bytes) << "skater " << slot;
    }
    for (int slot = 1; slot <= kKeyCapacity; ++slot) {
        EXPECT_EQ(f.state->db.key(slot).bytes, db.key(slot).bytes) << "key " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, LoopClickInDialog,
                         ::testing::Values(LoopClickCase{"QuitOnAHand", kF10, 30, 11, 'c'},
                                           LoopClickCase{"HelpOnAName", kF4, 15, 10, 'q'},
                                           LoopClickCase{"HelpOnARating", kF4, 40, 12, 'q'}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rink
