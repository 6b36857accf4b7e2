// The terminal input parser: every key, paste, mouse report, meaningless
// sequence, reply and 8-bit control of the shared table, whole and split at
// every point with pauses, the lone ESC and its delay, sequences, strings
// and pastes left unfinished, single-byte locales, and the description's
// own key strings.
#include "terminal/sequence_grammar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/input_cases.h"

namespace rink {
namespace test {
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace test

namespace {

using test::describeEvents;
using test::InputCase;

constexpr std::int64_t kStart = 1000;
constexpr std::int64_t kLater = 600000;  // long after any time limit

std::string whole(std::string_view bytes, InputParser parser = InputParser({}, 100)) {
    std::vector<InputEvent> out;
    parser.feed(bytes, kStart, out);
    parser.tick(kLater, out);
    return describeEvents(out);
}

// The bytes in two reads with `pauseMs` between them, with the wait for the
// second read ending empty at the end of the pause, as the terminal's does.
std::string split(std::string_view bytes, std::size_t at, int pauseMs) {
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed(bytes.substr(0, at), kStart, out);
    parser.tick(kStart + pauseMs, out);
    parser.feed(bytes.substr(at), kStart + pauseMs, out);
    parser.tick(kLater, out);
    return describeEvents(out);
}

std::string caseName(const testing::TestParamInfo<InputCase>& info) {
    return info.param.name;
}

class InputTable : public testing::TestWithParam<InputCase> {};

TEST_P(InputTable, GivesItsEvents) {
    EXPECT_EQ(whole(GetParam().bytes), GetParam().events);
}

// However the bytes are split, right after an ESC with a pause shorter than
// the escape delay and after any later byte with a pause of up to a second
// (and just short of the abandon time), the events are the same.
TEST_P(InputTable, GivesTheSameEventsSplitAtEveryPoint) {
    const std::string_view bytes = GetParam().bytes;
    for (std::size_t at = 1; at < bytes.size(); ++at) {
        const std::vector<int> pauses = bytes[at - 1] == '\x1b'
                                            ? std::vector<int>{0, 50, 99}
                                            : std::vector<int>{0, 150, 1000, 1999};
        for (const int pause : pauses) {
            EXPECT_EQ(split(bytes, at, pause), GetParam().events)
                << "split after byte " << at << " for " << pause << " ms";
        }
    }
}

// Byte by byte, the whole within the time a string may take.
TEST_P(InputTable, GivesTheSameEventsArrivingByteByByte) {
    const std::string_view bytes = GetParam().bytes;
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    std::int64_t now = kStart;
    const int pause = std::min(150, (kAbandonSequenceMs - 1) / static_cast<int>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        parser.feed(bytes.substr(i, 1), now, out);
        now += bytes[i] == '\x1b' ? std::min(99, pause) : pause;
        parser.tick(now, out);
    }
    parser.tick(kLater, out);
    EXPECT_EQ(describeEvents(out), GetParam().events);
}

// What follows a sequence is read afresh: it ended where it should.
TEST_P(InputTable, EndsWhereItShould) {
    const std::string bytes = std::string(GetParam().bytes) + "x\x1b[B";
    const std::string events = GetParam().events;
    EXPECT_EQ(whole(bytes), events + (events.empty() ? "" : ", ") + "key 120, ext 80");
}

INSTANTIATE_TEST_SUITE_P(Keys, InputTable, testing::ValuesIn(test::kKeyCases), caseName);
INSTANTIATE_TEST_SUITE_P(Bytes, InputTable, testing::ValuesIn(test::kByteCases), caseName);
INSTANTIATE_TEST_SUITE_P(Mouse, InputTable, testing::ValuesIn(test::kMouseCases), caseName);
INSTANTIATE_TEST_SUITE_P(Dropped, InputTable, testing::ValuesIn(test::kDroppedCases), caseName);
INSTANTIATE_TEST_SUITE_P(Replies, InputTable, testing::ValuesIn(test::kReplyCases), caseName);
INSTANTIATE_TEST_SUITE_P(Pastes, InputTable, testing::ValuesIn(test::kPasteCases), caseName);
INSTANTIATE_TEST_SUITE_P(C1Bytes, InputTable, testing::ValuesIn(test::kC1ByteCases), caseName);

TEST(LoneEscape, IsTheEscKeyOnceTheDelayHasPassed) {
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed("\x1b", kStart, out);
    EXPECT_TRUE(parser.holdsLoneEscape());
    EXPECT_EQ(parser.deadline(), kStart + 100);
    parser.tick(kStart + 99, out);
    EXPECT_TRUE(out.empty());
    parser.tick(kStart + 100, out);
    EXPECT_EQ(describeEvents(out), "key 27");
    EXPECT_TRUE(parser.idle());
    EXPECT_EQ(parser.deadline(), std::nullopt);
}

TEST(LoneEscape, APauseAsLongAsTheDelayEndsIt) {
    // ESC, the delay, then "[A" typed: Esc, '[' and 'A', not Up.
    EXPECT_EQ(split("\x1b[A", 1, 100), "key 27, key 91, key 65");
    // Two lone ESCs with time between them are two Esc keys, and so are two
    // without.
    EXPECT_EQ(split("\x1b\x1b", 1, 100), "key 27, key 27");
    EXPECT_EQ(whole("\x1b\x1b"), "key 27, key 27");
    // An ESC that begins a sequence is part of it, not an Esc.
    EXPECT_EQ(whole("\x1b[1;\x1b[B"), "ext 80");
}

TEST(LoneEscape, TheDelayComesFromTheEnvironment) {
    EXPECT_EQ(escapeDelayFrom(nullptr), 100);
    EXPECT_EQ(escapeDelayFrom(""), 100);
    EXPECT_EQ(escapeDelayFrom("25"), 25);
    EXPECT_EQ(escapeDelayFrom("0"), 0);
    EXPECT_EQ(escapeDelayFrom("300ms"), 100);
    EXPECT_EQ(escapeDelayFrom("-5"), 100);
    EXPECT_EQ(escapeDelayFrom("99999999999999999999"), 10000);

    InputParser parser({}, escapeDelayFrom("300"));
    std::vector<InputEvent> out;
    parser.feed("\x1b", kStart, out);
    parser.tick(kStart + 299, out);
    EXPECT_TRUE(out.empty());
    parser.feed("[B", kStart + 299, out);
    EXPECT_EQ(describeEvents(out), "ext 80");
}

TEST(LoneEscape, AnEscInsideAStringIsNoKey) {
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed("\x1b]11;rgb:0/0/0\x1b", kStart, out);
    EXPECT_FALSE(parser.holdsLoneEscape());
    parser.tick(kStart + 1000, out);
    parser.feed("\\x", kStart + 1000, out);
    EXPECT_EQ(describeEvents(out), "key 120");
}

TEST(UnfinishedSequence, IsDroppedAfterTheAbandonTimeAndWhatFollowsIsRead) {
    for (const std::string_view open :
         {"\x1b[1;", "\x1b]11;rgb:", "\x1bP>|", "\x1b[M!", "\x1b(", "\x1b[[", "\x1bO"}) {
        SCOPED_TRACE(std::string(open.substr(1)));
        InputParser parser({}, 100);
        std::vector<InputEvent> out;
        parser.feed(open, kStart, out);
        EXPECT_EQ(parser.deadline(), kStart + kAbandonSequenceMs);
        parser.tick(kStart + kAbandonSequenceMs - 1, out);
        EXPECT_FALSE(parser.idle());
        parser.tick(kStart + kAbandonSequenceMs, out);
        EXPECT_TRUE(parser.idle());
        parser.feed("A;", kStart + kAbandonSequenceMs, out);
        EXPECT_EQ(describeEvents(out), "key 65, key 59");
    }
}

// A sequence waits for the abandon time after each of its bytes.
TEST(UnfinishedSequence, EachByteOfASequenceRestartsTheAbandonTime) {
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed("\x1b[1;", kStart, out);
    parser.tick(kStart + 1500, out);
    parser.feed("5", kStart + 1500, out);
    parser.tick(kStart + 3000, out);
    EXPECT_FALSE(parser.idle());
    parser.feed("Az", kStart + 3000, out);
    EXPECT_EQ(describeEvents(out), "ext 141, key 122");
}

// Esc typed just before P, X, ], ^ or _ opens a string; typing on, a letter
// every half second, loses only what comes within the abandon time of the
// Esc, and keys act again after it.
TEST(UnfinishedSequence, AStringEndsAtTheAbandonTimeFromItsStartHoweverBytesComeOn) {
    for (const std::string_view open :
         {"\x1b]", "\x1bP", "\x1bX", "\x1b^", "\x1b_", "\xc2\x9d", "\x9d", "\x90"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(open)));
        InputParser parser({}, 100);
        std::vector<InputEvent> out;
        parser.feed(open, kStart, out);
        for (int ms = 500; ms < kAbandonSequenceMs; ms += 500) {
            parser.tick(kStart + ms, out);
            parser.feed("a", kStart + ms, out);
        }
        EXPECT_EQ(parser.stringOpenedAt(), kStart);
        EXPECT_EQ(parser.deadline(), kStart + kAbandonSequenceMs);
        parser.tick(kStart + kAbandonSequenceMs, out);
        EXPECT_TRUE(parser.idle());
        parser.feed("b", kStart + kAbandonSequenceMs + 500, out);
        parser.feed(";", kStart + kAbandonSequenceMs + 1000, out);
        EXPECT_EQ(describeEvents(out), "key 98, key 59");
    }
}

TEST(Grammar, EscCanAndSubEndASequenceWithoutBecomingKeys) {
    // A new ESC starts over; CAN and SUB cancel and belong to what they cancel.
    EXPECT_EQ(whole("\x1b[1;\x1b[A"), "ext 72");
    EXPECT_EQ(whole("\x1b[1;\x18"
                    "A"),
              "key 65");
    EXPECT_EQ(whole("\x1b]11;rgb\x1a;"), "key 59");
    EXPECT_EQ(whole("\x1b]11;rgb\x1b[B"), "ext 80");
    // C0 controls inside a sequence are part of it.
    EXPECT_EQ(whole("\x1b[1\r;5\tA"), "ext 141");
    EXPECT_EQ(whole("\x1bP;\r\b\x7f;\x1b\\"), "");
}

TEST(Grammar, C1ControlsOpenTheirSequencesAndTheOthersMeanNothing) {
    EXPECT_EQ(whole("\xc2\x90"
                    "1$r0m\xc2\x9c"
                    "a"),
              "key 97");
    EXPECT_EQ(whole("\xc2\x9e"
                    "pm\x07"
                    "a"),
              "key 97");
    EXPECT_EQ(whole("\xc2\x85\xc2\x9c"
                    "a"),
              "key 97");
    EXPECT_EQ(whole("\x1b[1;\xc2\x9b"
                    "B"),
              "ext 80");
}

TEST(Grammar, BrokenUtf8IsDroppedAndWhatFollowsIsRead) {
    EXPECT_EQ(whole("\xff\xfe\xc3"
                    "a\xe2\x82"
                    "b\x80\xc0\xaf\xed\xa0\x80\xf8\x88\x80\x80\x80"
                    "c"),
              "key 97, key 98, key 99");
}

TEST(Grammar, AByteThatIsNoUtf8AfterAnEscIsPartOfTheSequence) {
    EXPECT_EQ(whole("\x1b\x85\\a"), "key 92, key 97");
    EXPECT_EQ(split("\x1b\x85\\a", 2, 1000), "key 92, key 97");
    EXPECT_EQ(split("\x1b\xff[A", 2, 1000), "key 91, key 65");
    EXPECT_EQ(split("\x1b\xc0\xafx", 3, 1000), "key 120");  // an overlong '/'
}

TEST(Grammar, SingleByteTerminalsHaveEightBitControls) {
    InputParser parser({}, 100, false);
    std::vector<InputEvent> out;
    parser.feed(
        "\x9b"
        "A\xe9\x9d"
        "11;x\x9c"
        "b",
        kStart, out);
    EXPECT_EQ(describeEvents(out), "ext 72, key 130, key 98");
}

// Without a UTF-8 locale the terminal may still send UTF-8: a character
// that comes whole is that character, so that the 0x9D inside a typed or
// pasted U+201D opens no string; bytes that are no UTF-8 are single bytes.
TEST(Grammar, SingleByteTerminalsTakeUtf8First) {
    const auto read = [](std::string_view bytes) {
        InputParser parser({}, 100, false);
        std::vector<InputEvent> out;
        parser.feed(bytes, kStart, out);
        parser.tick(kLater, out);
        return describeEvents(out);
    };
    EXPECT_EQ(read("Zo\xe2\x80\x9d"
                   "ey\r"),
              "key 90, key 111, key 101, key 121, key 13");
    EXPECT_EQ(read("\xc3\xa9\x1b[200~\xe2\x80\x9dx\x1b[201~"), "key 130, paste 120");
    // A byte that begins no character, and one that begins one whose rest
    // does not come, are single bytes: é, then the 8-bit CSI of Up.
    EXPECT_EQ(read("\xe9\x9b"
                   "A"),
              "key 130, ext 72");
    EXPECT_EQ(read("\xe9"), "key 130");
}

TEST(Grammar, ASingleByteCharacterWaitsForItsRestForTheEscapeDelay) {
    InputParser parser({}, 100, false);
    std::vector<InputEvent> out;
    parser.feed("\xe9", kStart, out);
    EXPECT_EQ(parser.deadline(), kStart + 100);
    parser.tick(kStart + 99, out);
    EXPECT_TRUE(out.empty());
    parser.tick(kStart + 100, out);
    EXPECT_EQ(describeEvents(out), "key 130");
    EXPECT_EQ(parser.deadline(), std::nullopt);
    // Split within the delay, a UTF-8 character is still one.
    parser.feed("\xc3", kStart + 200, out);
    parser.tick(kStart + 250, out);
    parser.feed("\xa9", kStart + 250, out);
    EXPECT_EQ(describeEvents(out), "key 130, key 130");
}

TEST(Grammar, ControlBytesOnTheirOwnAreTheirKeys) {
    std::string bytes;
    std::string expected;
    for (int b = 1; b < 0x20; ++b) {
        if (b == 0x1B) {
            continue;
        }
        bytes.push_back(static_cast<char>(b));
        const int code = b == '\n' || b == '\r' ? 13 : b;
        expected += (expected.empty() ? "" : ", ") + std::string("key ") + std::to_string(code);
    }
    EXPECT_EQ(whole(bytes), expected);
}

TEST(KeyStrings, TheDescriptionsOwnKeysAreTakenFirst) {
    // A terminal whose F1 is ESC p and whose Home is ESC [ 2 ~.
    const std::vector<KeyString> keys = {{"\x1bp", 0, 59}, {"\x1b[2~", 0, 71}, {"\x1bOM", 13, 0}};
    const InputParser parser(keys, 100);
    EXPECT_EQ(whole("\x1bp", parser), "ext 59");
    EXPECT_EQ(whole("\x1b[2~", parser), "ext 71");
    EXPECT_EQ(whole("\xc2\x9b"
                    "2~",
                    parser),
              "ext 71");
    EXPECT_EQ(whole("\x1bOM", parser), "key 13");
    // Everything else keeps its xterm meaning, Alt with a key its silence.
    EXPECT_EQ(whole("\x1b[3~\x1bq", parser), "ext 83");
}

TEST(Mouse, AReleaseWithoutAButtonReleasesWhatWasHeld) {
    EXPECT_EQ(whole("\x1b[M\"*%\x1b[M *%\x1b[M#+&"),
              "press R 10,5, press L 10,5, release L 11,6, release R 11,6");
    // Nothing is held after a press outside the screen.
    EXPECT_EQ(whole("\x1b[M \xb4%\x1b[M#*%"), "");
}

// A paste whose end was lost ends once nothing has come for the abandon
// time; however long a paste goes on without a pause, it stays a paste.
TEST(Paste, OneWhoseEndIsLostEndsAfterAPause) {
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed("\x1b[200~a", kStart, out);
    std::int64_t now = kStart;
    for (int i = 0; i < 10; ++i) {
        now += kAbandonSequenceMs - 1;
        parser.tick(now, out);
        parser.feed("\x1b[21~;", now, out);
    }
    EXPECT_FALSE(parser.idle());
    EXPECT_EQ(parser.deadline(), now + kAbandonSequenceMs);
    parser.tick(now + kAbandonSequenceMs - 1, out);
    EXPECT_FALSE(parser.idle());
    parser.tick(now + kAbandonSequenceMs, out);
    EXPECT_TRUE(parser.idle());
    parser.feed(";\x1b[21~", now + kAbandonSequenceMs, out);
    EXPECT_EQ(describeEvents(out),
              "paste 97, pasted 59, pasted 59, pasted 59, pasted 59, pasted 59, pasted 59, "
              "pasted 59, pasted 59, pasted 59, pasted 59, key 59, ext 68");
}

TEST(Paste, ALongTextIsEveryCharacter) {
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += "Line " + std::to_string(i) + " \xc3\xa9\r";
    }
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed(text, kStart, out);
    std::size_t characters = 0;
    for (const InputEvent& e : out) {
        characters += e.kind == InputEvent::Kind::key ? 1 : 0;
    }
    EXPECT_EQ(characters, out.size());
    EXPECT_EQ(out.size(), text.size() - 10000);  // each é is two bytes, one key
    EXPECT_EQ(out[5].code, '0');
    EXPECT_EQ(out[7].code, 130);
    EXPECT_EQ(out.back().code, 13);
}

// A terminal's answer to a mode request is no key, however its bytes come;
// only the exact form is an answer, and one inside a paste is the paste's.
TEST(ModeReport, AnAnswerIsTakenAsAnAnswerAndNeverAsKeys) {
    const std::string answer = "\x1b[?69;2$y";
    for (std::size_t at = 0; at <= answer.size(); ++at) {
        InputParser parser({}, 100);
        std::vector<InputEvent> out;
        parser.feed(answer.substr(0, at), kStart, out);
        parser.feed(answer.substr(at) + "a", kStart + 1, out);
        parser.tick(kLater, out);
        EXPECT_EQ(describeEvents(out), "key 97") << at;
        const std::vector<ModeReport> reports = parser.takeModeReports();
        ASSERT_EQ(reports.size(), 1U) << at;
        EXPECT_EQ(reports[0].mode, kLeftRightMarginMode);
        EXPECT_EQ(reports[0].state, 2);
        EXPECT_TRUE(parser.takeModeReports().empty());
    }
    struct NotAnAnswer {
        const char* name;
        const char* bytes;
    };
    for (const NotAnAnswer& c :
         {NotAnAnswer{"no marker", "\x1b[69;2$y"},
          NotAnAnswer{"other intermediate", "\x1b[?69;2#y"},
          NotAnAnswer{"one parameter", "\x1b[?69$y"}, NotAnAnswer{"empty state", "\x1b[?69;$y"},
          NotAnAnswer{"in a paste", "\x1b[200~\x1b[?69;1$y\x1b[201~"}}) {
        InputParser parser({}, 100);
        std::vector<InputEvent> out;
        parser.feed(c.bytes, kStart, out);
        parser.tick(kLater, out);
        EXPECT_TRUE(parser.takeModeReports().empty()) << c.name;
        EXPECT_EQ(describeEvents(out), "") << c.name;
    }
}

}  // namespace
}  // namespace rink
