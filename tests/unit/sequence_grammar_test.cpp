// The terminal input parser: every key, paste, mouse report, meaningless
// sequence, reply, control string (awaited and not) and 8-bit control of the
// shared table, whole and split at every point with pauses, the lone ESC and
// its delay, a sequence split from an Esc, sequences, strings and pastes left
// unfinished, what follows a paste's end, the answers the program waits for,
// single-byte locales, and the description's own key strings.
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

// A parser that waits for an answer in a control string, asked late enough
// that the answer's window covers the longest pause of a split below (up to
// just short of the abandon time after kStart).
InputParser answering(bool utf8 = true) {
    InputParser parser({}, 100, utf8);
    parser.awaitStringAnswer(kStart + kAbandonSequenceMs - kAnswerWindowMs);
    return parser;
}

std::string whole(std::string_view bytes, InputParser parser = InputParser({}, 100)) {
    std::vector<InputEvent> out;
    parser.feed(bytes, kStart, out);
    parser.tick(kLater, out);
    return describeEvents(out);
}

// The bytes in two reads with `pauseMs` between them, with the wait for the
// second read ending empty at the end of the pause, as the terminal's does.
std::string split(std::string_view bytes, std::size_t at, int pauseMs,
                  InputParser parser = InputParser({}, 100)) {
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

// The control strings of the table are read while the program waits for
// such an answer, everything else while it waits for none.
class InputTable : public testing::TestWithParam<InputCase> {
protected:
    static InputParser parser() {
        const std::string_view name = GetParam().name;
        const bool string = std::ranges::any_of(test::kStringAnswerCases,
                                                [&](const InputCase& c) { return c.name == name; });
        return string ? answering() : InputParser({}, 100);
    }
};

TEST_P(InputTable, GivesItsEvents) {
    EXPECT_EQ(whole(GetParam().bytes, parser()), GetParam().events);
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
            EXPECT_EQ(split(bytes, at, pause, parser()), GetParam().events)
                << "split after byte " << at << " for " << pause << " ms";
        }
    }
}

// Byte by byte, the whole within the time a string may take.
TEST_P(InputTable, GivesTheSameEventsArrivingByteByByte) {
    const std::string_view bytes = GetParam().bytes;
    InputParser parser = InputTable::parser();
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

// What follows a sequence in the next read is read afresh: it ended where
// it should. (In the same read, what follows a paste is the paste's.)
TEST_P(InputTable, EndsWhereItShould) {
    InputParser parser = InputTable::parser();
    std::vector<InputEvent> out;
    parser.feed(GetParam().bytes, kStart, out);
    parser.feed("x\x1b[B", kStart + 1, out);
    parser.tick(kLater, out);
    const std::string events = GetParam().events;
    EXPECT_EQ(describeEvents(out), events + (events.empty() ? "" : ", ") + "key 120, ext 80");
}

INSTANTIATE_TEST_SUITE_P(Keys, InputTable, testing::ValuesIn(test::kKeyCases), caseName);
INSTANTIATE_TEST_SUITE_P(Bytes, InputTable, testing::ValuesIn(test::kByteCases), caseName);
INSTANTIATE_TEST_SUITE_P(Mouse, InputTable, testing::ValuesIn(test::kMouseCases), caseName);
INSTANTIATE_TEST_SUITE_P(Dropped, InputTable, testing::ValuesIn(test::kDroppedCases), caseName);
INSTANTIATE_TEST_SUITE_P(Replies, InputTable, testing::ValuesIn(test::kReplyCases), caseName);
INSTANTIATE_TEST_SUITE_P(Pastes, InputTable, testing::ValuesIn(test::kPasteCases), caseName);
INSTANTIATE_TEST_SUITE_P(C1Bytes, InputTable, testing::ValuesIn(test::kC1ByteCases), caseName);
INSTANTIATE_TEST_SUITE_P(UnaskedStrings, InputTable, testing::ValuesIn(test::kUnaskedStringCases),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Strings, InputTable, testing::ValuesIn(test::kStringAnswerCases),
                         caseName);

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
    // ESC, the delay, then "[A" typed a second later: Esc, '[' and 'A', not
    // Up. (Sooner, it is the rest of a split Up: SplitFromEsc below.)
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed("\x1b", kStart, out);
    parser.tick(kStart + 100, out);
    parser.tick(kStart + 100 + kSplitSequenceMs, out);
    parser.feed("[A", kStart + 100 + kSplitSequenceMs, out);
    EXPECT_EQ(describeEvents(out), "key 27, key 91, key 65");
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
    InputParser parser = answering();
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
        InputParser parser = answering();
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

// An awaited answer whose string never ends loses only what comes within
// the abandon time of its opening, a letter every half second; keys act
// again after it.
TEST(UnfinishedSequence, AStringEndsAtTheAbandonTimeFromItsStartHoweverBytesComeOn) {
    for (const std::string_view open :
         {"\x1b]", "\x1bP", "\x1bX", "\x1b^", "\x1b_", "\xc2\x9d", "\x9d", "\x90"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(open)));
        InputParser parser = answering();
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
    EXPECT_EQ(whole("\x1b]11;rgb\x1a;", answering()), "key 59");
    EXPECT_EQ(whole("\x1b]11;rgb\x1b[B", answering()), "ext 80");
    // C0 controls inside a sequence are part of it.
    EXPECT_EQ(whole("\x1b[1\r;5\tA"), "ext 141");
    EXPECT_EQ(whole("\x1bP;\r\b\x7f;\x1b\\", answering()), "");
}

TEST(Grammar, C1ControlsOpenTheirSequencesAndTheOthersMeanNothing) {
    EXPECT_EQ(whole("\xc2\x90"
                    "1$r0m\xc2\x9c"
                    "a",
                    answering()),
              "key 97");
    EXPECT_EQ(whole("\xc2\x9e"
                    "pm\x07"
                    "a",
                    answering()),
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
    InputParser parser = answering(false);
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

// A paste whose end was lost ends at the abandon time from its start, however
// its bytes keep coming: a user who hammers F10 is not locked out.
TEST(Paste, OneWhoseEndIsLostEndsAtTheAbandonTimeFromItsStart) {
    InputParser parser({}, 100);
    std::vector<InputEvent> out;
    parser.feed("\x1b[200~a", kStart, out);
    EXPECT_EQ(parser.deadline(), kStart + kAbandonSequenceMs);
    for (int ms = 100; ms < kAbandonSequenceMs; ms += 100) {
        parser.tick(kStart + ms, out);
        parser.feed("\x1b[21~;", kStart + ms, out);
    }
    EXPECT_FALSE(parser.idle());
    parser.tick(kStart + kAbandonSequenceMs, out);
    EXPECT_TRUE(parser.idle());
    parser.feed(";\x1b[21~", kStart + kAbandonSequenceMs, out);
    std::string expected = "paste 97";
    for (int ms = 100; ms < kAbandonSequenceMs; ms += 100) {
        expected += ", pasted 59";
    }
    EXPECT_EQ(describeEvents(out), expected + ", key 59, ext 68");
}

// The bytes of the read that brought a paste's end marker are the paste's,
// as a multiplexer passes a pasted end marker on: no text after it is typed,
// no key after it acts. Split at every point: what the end marker's read
// holds after it is pasted, or dropped when it is (the start of) a key;
// what comes in a later read is typed.
TEST(Paste, TheRestOfTheReadAfterItsEndIsThePastes) {
    EXPECT_EQ(whole("\x1b[200~x\x1b[201~n\x1b[201~"), "paste 120, pasted 110");
    EXPECT_EQ(whole("\x1b[200~hi\x1b[201~Evil Name\r"),
              "paste 104, pasted 105, pasted 69, pasted 118, pasted 105, pasted 108, pasted 32, "
              "pasted 78, pasted 97, pasted 109, pasted 101, pasted 13");
    EXPECT_EQ(whole("\x1b[200~\x1b[201~y"), "paste 121");
    EXPECT_EQ(whole("\x1b[200~a\x1b[201~\x1b[<0;10;5M\x1b[21~\x1b"), "paste 97");
    // A paste after the tail is a paste of its own.
    EXPECT_EQ(whole("\x1b[200~a\x1b[201~b\x1b[200~c\x1b[201~"), "paste 97, pasted 98, paste 99");

    const std::string bytes = "\x1b[200~x\x1b[201~n\x1b[By";
    for (std::size_t at = 1; at < bytes.size(); ++at) {
        // The end marker completed in the second read: all of it pasted.
        std::string expected = "paste 120, pasted 110, pasted 121";
        if (at == 13) {
            expected = "paste 120, key 110, ext 80, key 121";
        } else if (at == 14) {
            expected = "paste 120, pasted 110, ext 80, key 121";
        } else if (at >= 15) {
            expected = "paste 120, pasted 110, key 121";
        }
        EXPECT_EQ(split(bytes, at, 10), expected) << "split after byte " << at;
    }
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

// The answer to the margin question is taken once, within kAnswerWindowMs of
// the question and in its exact form, however its bytes are split; any other
// answer, and every one nobody asked for, is dropped, never keys.
TEST(ModeReport, OnlyTheAwaitedAnswerIsTakenOnceInTimeAndNeverAsKeys) {
    const std::string answer = "\x1b[?69;2$y";
    for (std::size_t at = 0; at <= answer.size(); ++at) {
        InputParser parser({}, 100);
        parser.awaitModeReport(kLeftRightMarginMode, kStart);
        std::vector<InputEvent> out;
        parser.feed(answer.substr(0, at), kStart + 10, out);
        parser.feed(answer.substr(at) + "a", kStart + 20, out);
        parser.feed(answer, kStart + 30, out);  // a second one
        parser.tick(kLater, out);
        EXPECT_EQ(describeEvents(out), "key 97") << at;
        const std::vector<ModeReport> reports = parser.takeModeReports();
        ASSERT_EQ(reports.size(), 1U) << at;
        EXPECT_EQ(reports[0].mode, kLeftRightMarginMode);
        EXPECT_EQ(reports[0].state, 2);
        EXPECT_TRUE(parser.takeModeReports().empty());
    }
    struct NotTheAnswer {
        const char* name;
        const char* bytes;
        std::int64_t at;
        bool asked = true;
    };
    for (const NotTheAnswer& c : {
             NotTheAnswer{"unasked", "\x1b[?69;1$y", kStart + 10, false},
             NotTheAnswer{"too late", "\x1b[?69;1$y", kStart + kAnswerWindowMs + 1},
             NotTheAnswer{"another mode", "\x1b[?70;1$y", kStart + 10},
             NotTheAnswer{"a state no terminal gives", "\x1b[?69;5$y", kStart + 10},
             NotTheAnswer{"no marker", "\x1b[69;2$y", kStart + 10},
             NotTheAnswer{"other intermediate", "\x1b[?69;2#y", kStart + 10},
             NotTheAnswer{"one parameter", "\x1b[?69$y", kStart + 10},
             NotTheAnswer{"empty state", "\x1b[?69;$y", kStart + 10},
             NotTheAnswer{"three parameters", "\x1b[?69;1;1$y", kStart + 10},
             NotTheAnswer{"in a paste", "\x1b[200~\x1b[?69;1$y\x1b[201~", kStart + 10},
         }) {
        InputParser parser({}, 100);
        if (c.asked) {
            parser.awaitModeReport(kLeftRightMarginMode, kStart);
        }
        std::vector<InputEvent> out;
        parser.feed(c.bytes, c.at, out);
        parser.tick(kLater, out);
        EXPECT_TRUE(parser.takeModeReports().empty()) << c.name;
        EXPECT_EQ(describeEvents(out), "") << c.name;
    }
}

// A control string is taken once while one is awaited and opened within
// kAnswerWindowMs of the question; after that its opener is an Alt key again.
TEST(StringAnswer, IsTakenOnceAndOnlyInTime) {
    InputParser parser = answering();
    std::vector<InputEvent> out;
    parser.feed("\x1b]11;rgb:0/0/0\x07", kStart + 10, out);
    parser.feed("\x1b]x\x07", kStart + 20, out);
    EXPECT_EQ(describeEvents(out), "key 120, key 7");

    InputParser late = answering();
    out.clear();
    late.feed("\x1bPq\x1b\\", kStart + kAbandonSequenceMs + 1, out);
    EXPECT_EQ(describeEvents(out), "key 113");
}

// The rest of a key or mouse sequence that a slow link split off after its
// ESC, arriving after the ESC was taken as the Esc key but within
// kSplitSequenceMs (or the escape delay, when longer) of that, is that key; the Esc still acts. An
// SS3 key must come in one read ("O" and a letter apart are typing); later, or completing nothing,
// the bytes are typed as before.
TEST(SplitFromEsc, TheRestOfASequenceIsStillItsKey) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> reads;  // ms after the ESC, bytes
        const char* events;
        int escapeDelayMs = 100;
    };
    const Case cases[] = {
        {"ss3 down", {{150, "OB"}}, "key 27, ext 80"},
        {"csi down", {{150, "[B"}}, "key 27, ext 80"},
        {"ctrl down in pieces", {{150, "[1"}, {400, ";5"}, {900, "B"}}, "key 27, ext 145"},
        {"sgr press", {{300, "[<0;10;5M"}}, "key 27, press L 10,5"},
        {"x10 press", {{300, "[M *%"}}, "key 27, press L 10,5"},
        {"x10 press in pieces", {{300, "[M"}, {500, " *%"}}, "key 27, press L 10,5"},
        {"f10", {{1099, "[21~"}}, "key 27, ext 68"},
        {"ss3 in two reads", {{150, "O"}, {160, "B"}}, "key 27, key 79, key 66"},
        {"too late", {{1100, "[B"}}, "key 27, key 91, key 66"},
        {"csi completed too late", {{150, "[1"}, {1100, "B"}}, "key 27, key 91, key 49, key 66"},
        {"no key", {{150, "[a"}}, "key 27, key 91, key 97"},
        {"a reply is no key",
         {{150, "[12;40R"}},
         "key 27, key 91, key 49, key 50, key 59, key 52, key 48, key 82"},
        {"interrupted by enter", {{150, "[1\r"}}, "key 27, key 91, key 49, key 13"},
        {"interrupted by esc", {{150, "[1\x1b[B"}}, "key 27, key 91, key 49, ext 80"},
        {"a letter first", {{150, "x[B"}}, "key 27, key 120, key 91, key 66"},
        {"a longer escape delay", {{2900, "OB"}}, "key 27, ext 80", 1500},
    };
    for (const Case& c : cases) {
        InputParser parser({}, c.escapeDelayMs);
        std::vector<InputEvent> out;
        parser.feed("\x1b", kStart, out);
        parser.tick(kStart + c.escapeDelayMs, out);
        for (const auto& [ms, bytes] : c.reads) {
            parser.tick(kStart + ms, out);
            parser.feed(bytes, kStart + ms, out);
        }
        parser.tick(kLater, out);
        EXPECT_EQ(describeEvents(out), c.events) << c.name;
    }
    // Split at every point, in time.
    for (const std::string rest : {"[1;5B", "[<0;10;5M", "[21~", "[M *%"}) {
        InputParser whole({}, 100);
        std::vector<InputEvent> expected;
        whole.feed("\x1b", kStart, expected);
        whole.tick(kStart + 100, expected);
        whole.feed(rest, kStart + 150, expected);
        whole.tick(kLater, expected);
        EXPECT_NE(describeEvents(expected).find("key 27, "), std::string::npos) << rest;
        for (std::size_t at = 1; at < rest.size(); ++at) {
            InputParser parser({}, 100);
            std::vector<InputEvent> out;
            parser.feed("\x1b", kStart, out);
            parser.tick(kStart + 100, out);
            parser.feed(rest.substr(0, at), kStart + 150, out);
            parser.tick(kStart + 600, out);
            parser.feed(rest.substr(at), kStart + 600, out);
            parser.tick(kLater, out);
            EXPECT_EQ(describeEvents(out), describeEvents(expected)) << rest << " at " << at;
        }
    }
}

}  // namespace
}  // namespace rink
