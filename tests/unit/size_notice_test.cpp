// The size notice that every backend shows on a display too small for the
// screen: its text, what gets through it, and the editor behind it.
#include "console/size_notice.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "console/key_codes.h"
#include "roster/teams.h"
#include "support/editor_fixture.h"

namespace rink {
namespace {

using Lines = std::vector<std::string>;

struct NoticeCase {
    const char* name;
    const char* display;
    DisplaySize size;
    const char* question;
    Lines lines;
    const char* advice = "";  // the backend's, on making the display larger
};

const NoticeCase kNoticeCases[] = {
    {"Terminal60x20",
     "terminal",
     {60, 20},
     "",
     {"Rinkwright needs a terminal of at least 80 x 24.", "This one is 60 x 20.",
      "Make it larger, or press F10 to leave."}},
    {"ConsoleWindow70x20",
     "console window",
     {70, 20},
     "",
     {"Rinkwright needs a console window of at least 80 x 24.", "This one is 70 x 20.",
      "Make it larger, or press F10 to leave."}},
    {"ConsoleWindow60x20",
     "console window",
     {60, 20},
     "",
     {"Rinkwright needs a console window of at least 80 x 24.", "This one is 60 x 20.",
      "Make it larger, or press F10 to leave."}},
    // The full screen stays on a display of 24 rows while a field or a
    // window is open; Esc closes it, and the compact screen follows.
    {"OneRowShort",
     "terminal",
     {100, 24},
     "",
     {"Rinkwright needs a terminal of at least 80 x 25 while a field or a window is open.",
      "This one is 100 x 24.", "Esc closes it, or press F10 to leave."},
     "No advice: the display is large enough once it is closed."},
    // The QUIT dialog's own question, in place of the way out.
    {"Question",
     "terminal",
     {70, 20},
     " Save changes? (Y/N/C)",
     {"Rinkwright needs a terminal of at least 80 x 24.", "This one is 70 x 20.",
      "Save changes? (Y/N/C)"}},
    {"WrappedBetweenWords",
     "terminal",
     {20, 10},
     "",
     {"Rinkwright needs a", "terminal of at least", "80 x 24.", "This one is 20 x 10.",
      "Make it larger, or", "press F10 to leave."}},
    // Too few rows: the way out stays.
    {"TwoRows",
     "terminal",
     {40, 2},
     "",
     {"Rinkwright needs a terminal of at least", "Make it larger, or press F10 to leave."}},
    // The backend's advice goes under the way out, and never with a question.
    {"Advice",
     "terminal",
     {80, 23},
     "",
     {"Rinkwright needs a terminal of at least 80 x 24.", "This one is 80 x 23.",
      "Make it larger, or press F10 to leave.",
      "In tmux its status line takes a row: tmux set status off gives it back."},
     "In tmux its status line takes a row: tmux set status off gives it back."},
    {"AdviceNotWithAQuestion",
     "terminal",
     {80, 23},
     " Save changes? (Y/N/C)",
     {"Rinkwright needs a terminal of at least 80 x 24.", "This one is 80 x 23.",
      "Save changes? (Y/N/C)"},
     "Some advice."},
    // Too few rows for all of it: the advice goes whole.
    {"AdviceLeftOut",
     "terminal",
     {80, 4},
     "",
     {"Rinkwright needs a terminal of at least 80 x 24.", "This one is 80 x 4.",
      "Make it larger, or press F10 to leave."},
     "Two lines of advice on making the terminal larger, which is more than the one row left."},
    {"QuestionOnOneRow", "terminal", {30, 1}, " Save changes? (Y/N/C)", {"Save changes? (Y/N/C)"}},
    {"WordLongerThanALine", "terminal", {4, 25}, "", {}},
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

class NoticeText : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeText, SaysWhatIsNeededWhatThereIsAndTheWayOut) {
    const NoticeCase& c = GetParam();
    const Lines lines = sizeNoticeLines(c.display, c.size, c.question, c.advice);
    if (!c.lines.empty()) {
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_LE(lines.size(), static_cast<std::size_t>(c.size.rows));
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(c.size.columns)) << line;
        EXPECT_FALSE(line.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoticeText, ::testing::ValuesIn(kNoticeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Every size too small keeps each line within the width and the way out whole.
TEST(NoticeTextEverySize, FitsAndEndsWithTheWayOut) {
    for (int columns = 10; columns < 80; ++columns) {
        for (int rows = 5; rows < 25; ++rows) {
            const Lines lines = sizeNoticeLines("console window", {columns, rows}, "");
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << "x" << rows;
            std::string joined;
            for (const std::string& line : lines) {
                ASSERT_LE(line.size(), static_cast<std::size_t>(columns));
                joined += (joined.empty() ? "" : " ") + line;
            }
            EXPECT_TRUE(joined.ends_with("Make it larger, or press F10 to leave."))
                << columns << "x" << rows << ": " << joined;
            EXPECT_TRUE(joined.starts_with("Rinkwright ") ||
                        lines.size() == static_cast<std::size_t>(rows))
                << columns << "x" << rows << ": " << joined;
        }
    }
}

InputEvent key(std::uint8_t code, std::uint8_t scan = 0) {
    InputEvent e;
    e.code = code;
    e.scan = scan;
    return e;
}

InputEvent mouse(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    e.column = 40;
    e.row = 12;
    return e;
}

TEST(NoticeFilter, LetsThroughOnlyTheWaysOutReleasesAndTheAnswers) {
    using Kind = InputEvent::Kind;
    constexpr std::string_view kAnswers = "YyNnCc\x1b";
    struct Case {
        const char* name;
        InputEvent event;
        bool passes;
        bool passesWhenAsked;
    };
    const Case cases[] = {
        {"F10", key(kExtendedKey, kF10Scan), true, true},
        {"Ctrl-Q", key(kCtrlQ), true, true},
        {"release", mouse(Kind::mouseRelease), true, true},
        {"y", key('y'), false, true},
        {"C", key('C'), false, true},
        {"Esc", key(kEscKey), false, true},
        {"F9, whose second code is C", key(kExtendedKey, kF9Scan), false, false},
        {";", key(';'), false, false},
        {"a letter", key('z'), false, false},
        {"Enter", key(kEnterKey), false, false},
        {"F1", key(kExtendedKey, kF1Scan), false, false},
        {"PgDn", key(kExtendedKey, kPageDownScan), false, false},
        {"press", mouse(Kind::mousePress), false, false},
        {"move", mouse(Kind::mouseMove), false, false},
        {"wheel", mouse(Kind::wheel), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passesSizeNotice(c.event, ""), c.passes) << c.name;
        EXPECT_EQ(passesSizeNotice(c.event, kAnswers), c.passesWhenAsked) << c.name;
    }
}

// The editor behind the notice, on the scripted backend.
struct NoticeLoopTest : ::testing::Test {
    test::EditorFixture f;
    EditorState& state = *f.state;

    const Lines& notice() const { return f.backend.noticeShown(); }
};

TEST_F(NoticeLoopTest, NothingActsBehindTheNoticeAndTheScreenComesBackAsItWas) {
    const VideoBuffer before = f.video();
    const RosterDatabase db = state.db;
    f.backend.resize(60, 20)
        .keys(";<=>Zed Quill\r")
        .extended(kPageDownScan)
        .extended(kF1Scan)
        .extended(kF2Scan)
        .click(40, 5)
        .keys("99")
        .wheel(40, 5, 3)
        .key(kCtrlZ)
        .advance(50);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(notice(), sizeNoticeLines("terminal", {60, 20}, ""));
    EXPECT_FALSE(state.flags.modified);
    EXPECT_EQ(state.flags.advanceMode, AdvanceMode::none);
    EXPECT_EQ(state.view.team, 1);
    EXPECT_EQ(state.view.top, 1);
    EXPECT_EQ(f.backend.bells(), 0);
    for (int slot = 1; slot <= kKeyCapacity; ++slot) {
        ASSERT_EQ(state.db.key(slot).bytes, db.key(slot).bytes) << "key " << slot;
    }
    for (int slot = 1; slot <= kSkaterCapacity; ++slot) {
        ASSERT_EQ(state.db.skater(slot).bytes, db.skater(slot).bytes) << "skater " << slot;
    }

    f.backend.resize(80, 25).advance(50);
    EXPECT_FALSE(f.run());
    EXPECT_TRUE(notice().empty());
    EXPECT_EQ(f.backend.shown().bytes, before.bytes);
    EXPECT_EQ(f.video().bytes, before.bytes);
}

TEST_F(NoticeLoopTest, F10AndCtrlQLeaveFromBehindTheNotice) {
    for (const bool ctrlQ : {false, true}) {
        test::EditorFixture editor;
        editor.backend.resize(70, 20);
        if (ctrlQ) {
            editor.backend.key(kCtrlQ);
        } else {
            editor.backend.extended(kF10Scan);
        }
        EXPECT_TRUE(editor.run()) << ctrlQ;
    }
}

// A field open when the display shrinks cannot be seen: F10 and Ctrl-Q cancel
// it, and then leave as from the roster screen.
struct OpenField {
    const char* name;
    std::function<void(ScriptedBackend&)> open;
};

class FieldBehindTheNotice : public ::testing::TestWithParam<std::tuple<OpenField, bool>> {};

TEST_P(FieldBehindTheNotice, IsCancelledByTheWayOut) {
    const auto& [field, ctrlQ] = GetParam();
    test::EditorFixture f;
    const RosterDatabase db = f.state->db;
    field.open(f.backend);
    f.backend.advance(50).resize(60, 20).advance(50);
    if (ctrlQ) {
        f.backend.key(kCtrlQ);
    } else {
        f.backend.extended(kF10Scan);
    }
    EXPECT_TRUE(f.run());
    EXPECT_FALSE(f.state->flags.modified);
    for (int slot = 1; slot <= kKeyCapacity; ++slot) {
        ASSERT_EQ(f.state->db.key(slot).bytes, db.key(slot).bytes) << "key " << slot;
    }
    for (int slot = 1; slot <= kSkaterCapacity; ++slot) {
        ASSERT_EQ(f.state->db.skater(slot).bytes, db.skater(slot).bytes) << "skater " << slot;
    }
}

const OpenField kOpenFields[] = {
    {"Name", [](ScriptedBackend& b) { b.keys("Ze"); }},
    {"Number", [](ScriptedBackend& b) { b.click(1, 4).keys("1"); }},
    {"Rating", [](ScriptedBackend& b) { b.click(40, 5).keys("9"); }},
    {"RatingWithAdvance", [](ScriptedBackend& b) { b.extended(kF3Scan).click(40, 5); }},
    {"Find", [](ScriptedBackend& b) { b.key(kCtrlF).keys("ab"); }},
    {"Help", [](ScriptedBackend& b) { b.extended(kF4Scan); }},
};

INSTANTIATE_TEST_SUITE_P(Fields, FieldBehindTheNotice,
                         ::testing::Combine(::testing::ValuesIn(kOpenFields), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "CtrlQ" : "F10");
                         });

// A held triangle stops changing teams when the notice comes, and stays let
// go when the screen is back.
TEST_F(NoticeLoopTest, AutoRepeatStopsWhileTheNoticeShows) {
    f.backend.press(75, 10).advance(700);
    EXPECT_FALSE(f.run());
    const int team = state.view.team;
    ASSERT_GT(team, 2);
    f.backend.resize(60, 20).advance(1000);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(state.view.team, team);
    EXPECT_FALSE(leftButtonDown(state.console));
    f.backend.resize(80, 25).advance(1000);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(state.view.team, team);
}

}  // namespace
}  // namespace rink
