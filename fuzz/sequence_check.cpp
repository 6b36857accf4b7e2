#include "fuzz/sequence_check.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_reader.h"
#include "support/input_cases.h"
#include "terminal/sequence_grammar.h"

namespace rink::fuzz {
namespace {

using test::InputCase;

constexpr std::size_t kMaxStream = 1 << 14;
constexpr std::int64_t kStart = 1000;
constexpr std::int64_t kLater = 1 << 30;
constexpr int kEscapeDelayMs = 100;
constexpr int kMaxPauseMs = 1000;

// The pieces whose events do not depend on what came before: an X10
// release releases whatever the presses before it left held.
std::vector<InputCase> piecesOf(std::span<const InputCase> table) {
    std::vector<InputCase> pieces;
    for (const InputCase& c : table) {
        if (c.bytes.find("\x1b[M#") == std::string_view::npos) {
            pieces.push_back(c);
        }
    }
    return pieces;
}

const std::vector<InputCase>& keys() {
    static const std::vector<InputCase> k = [] {
        std::vector<InputCase> all = piecesOf(test::kKeyCases);
        for (const InputCase& c : test::kByteCases) {
            all.push_back(c);
        }
        for (const InputCase& c : test::kPasteCases) {
            all.push_back(c);
        }
        return all;
    }();
    return k;
}

const std::vector<InputCase>& mouse() {
    static const std::vector<InputCase> m = piecesOf(test::kMouseCases);
    return m;
}

const std::vector<InputCase>& meaningless() {
    static const std::vector<InputCase> d = [] {
        std::vector<InputCase> all = piecesOf(test::kDroppedCases);
        for (const InputCase& c : test::kReplyCases) {
            all.push_back(c);
        }
        for (const InputCase& c : test::kC1ByteCases) {
            all.push_back(c);
        }
        return all;
    }();
    return d;
}

// Typed text: ASCII and a few characters of the code page in UTF-8.
constexpr std::string_view kTextCharacters[] = {
    "a",       "Z", " ", ";", "<", "=",  ">",        "M",
    "[",       "O", "~", "0", "9", "\r", "\xc3\xa9", "\xe2\x94\x82",
    "\xc3\x9f"};
constexpr const char* kTextEvents[] = {
    "key 97", "key 90",  "key 32", "key 59", "key 60", "key 61",  "key 62",  "key 77", "key 91",
    "key 79", "key 126", "key 48", "key 57", "key 13", "key 130", "key 179", "key 225"};

// The openers of the control strings: 7-bit, in UTF-8, and 8-bit controls
// as single bytes. No answer is awaited: each is an Alt key or an opener
// that means nothing, and what follows is typed.
constexpr std::string_view kStringOpeners[] = {"\x1b]",    "\x1bP",    "\x1bX",   "\x1b^", "\x1b_",
                                               "\xc2\x9d", "\xc2\x90", "\x9d",    "\x90",  "\x98",
                                               "\x9e",     "\x9f",     "\x1b\x9d"};
constexpr std::string_view kStringEnds[] = {"\x07", "\x1b\\", "\xc2\x9c", "\x9c"};
constexpr const char* kStringEndEvents[] = {"key 7", "", "", ""};

// What a paste brings besides text: keys and reports, all dropped inside it.
bool sequenceOnly(const InputCase& c) {
    return !c.bytes.empty() && (c.bytes[0] == '\x1b' || c.bytes[0] == '\xc2') &&
           c.bytes.find("200~") == std::string_view::npos &&
           c.bytes.find("201~") == std::string_view::npos;
}

struct Stream {
    std::string bytes;
    std::string events;  // the pieces' own, in order
    bool raw = false;    // holds raw bytes, whose events nothing foretells
    // Where a read ends in any case: after each paste with what its read
    // brought after its end marker, which is the paste's too.
    std::vector<std::size_t> readEnds;
    // From a paste's end marker to such a read end: one read, so that what
    // follows the marker stays the paste's however the rest is split.
    std::vector<std::pair<std::size_t, std::size_t>> glued;
};

void add(Stream& s, std::string_view bytes, std::string_view events) {
    s.bytes += bytes;
    if (!events.empty()) {
        s.events += (s.events.empty() ? "" : ", ") + std::string(events);
    }
    if (bytes.find("200~") != std::string_view::npos) {
        s.readEnds.push_back(s.bytes.size());
    }
}

// A paste event: the first of its paste says so.
void addPasted(std::string& events, std::string_view number) {
    events += (events.empty() ? "paste " : ", pasted ") + std::string(number);
}

Stream buildStream(Reader& in) {
    Stream s;
    while (!in.done() && s.bytes.size() < kMaxStream) {
        const std::uint8_t code = in.next();
        if (code == 0xFF) {
            break;  // the rest of the input is the split
        }
        switch (code % 8) {
            case 0: {
                const int n = in.next() % 24;
                for (int i = 0; i < n; ++i) {
                    s.bytes.push_back(static_cast<char>(in.next()));
                }
                s.raw = true;
                break;
            }
            case 1:
            case 2: {
                const InputCase& c = keys()[in.next() % keys().size()];
                add(s, c.bytes, c.events);
                break;
            }
            case 3: {
                const InputCase& c = mouse()[in.next() % mouse().size()];
                add(s, c.bytes, c.events);
                break;
            }
            case 4: {
                const InputCase& c = meaningless()[in.next() % meaningless().size()];
                add(s, c.bytes, c.events);
                break;
            }
            case 5: {
                // Unasked, its opener is dropped and its text typed.
                std::string string(kStringOpeners[in.next() % std::size(kStringOpeners)]);
                std::string events;
                const int n = in.next() % 32;
                for (int i = 0; i < n; ++i) {
                    const std::size_t k = in.next() % std::size(kTextCharacters);
                    string += kTextCharacters[k];
                    events += (events.empty() ? "" : ", ") + std::string(kTextEvents[k]);
                }
                const std::size_t end = in.next() % std::size(kStringEnds);
                string += kStringEnds[end];
                if (*kStringEndEvents[end] != '\0') {
                    events += (events.empty() ? "" : ", ") + std::string(kStringEndEvents[end]);
                }
                add(s, string, events);
                break;
            }
            case 6: {
                // A paste of text whose read goes on after its end marker, as
                // a multiplexer passes a pasted marker on: text, keys, mouse
                // reports and more end markers, all the paste's.
                std::string paste = "\x1b[200~";
                std::string events;
                const int n = in.next() % 4;
                for (int i = 0; i < n; ++i) {
                    const std::size_t k = in.next() % std::size(kTextCharacters);
                    paste += kTextCharacters[k];
                    addPasted(events, std::string_view(kTextEvents[k]).substr(4));
                }
                const std::size_t marker = s.bytes.size() + paste.size();
                paste += "\x1b[201~";
                const int tail = in.next() % 8 + 1;
                for (int i = 0; i < tail; ++i) {
                    const std::uint8_t what = in.next() % 4;
                    if (what == 0) {
                        const std::size_t k = in.next() % std::size(kTextCharacters);
                        paste += kTextCharacters[k];
                        addPasted(events, std::string_view(kTextEvents[k]).substr(4));
                    } else if (what == 1) {
                        const InputCase& c = keys()[in.next() % keys().size()];
                        if (sequenceOnly(c)) {
                            paste += c.bytes;
                        }
                    } else if (what == 2) {
                        paste += mouse()[in.next() % mouse().size()].bytes;
                    } else {
                        paste += "\x1b[201~";
                    }
                }
                add(s, paste, "");
                if (!events.empty()) {
                    add(s, "", events);
                }
                s.glued.emplace_back(marker, s.bytes.size());
                break;
            }
            case 7: {
                // A paste of text, keys and mouse reports: only the text comes
                // out, as paste events.
                std::string paste = "\x1b[200~";
                std::string events;
                const int n = in.next() % 12;
                for (int i = 0; i < n; ++i) {
                    const std::uint8_t what = in.next();
                    const InputCase& c = (what & 1) != 0 ? keys()[in.next() % keys().size()]
                                                         : mouse()[in.next() % mouse().size()];
                    if (what % 3 == 0) {
                        const std::size_t k = in.next() % std::size(kTextCharacters);
                        paste += kTextCharacters[k];
                        addPasted(events, std::string_view(kTextEvents[k]).substr(4));
                    } else if (sequenceOnly(c)) {
                        paste += c.bytes;
                    }
                }
                paste += "\x1b[201~";
                add(s, paste, events);
                break;
            }
            default: {
                const int n = in.next() % 8 + 1;
                for (int i = 0; i < n; ++i) {
                    const std::size_t k = in.next() % std::size(kTextCharacters);
                    add(s, kTextCharacters[k], kTextEvents[k]);
                }
                break;
            }
        }
    }
    return s;
}

// The next read end the stream sets at or after `at`.
std::size_t nextReadEnd(const Stream& s, std::size_t at) {
    for (const std::size_t end : s.readEnds) {
        if (end > at) {
            return end;
        }
    }
    return s.bytes.size();
}

// The stream at once, in the reads it sets.
std::string whole(const Stream& s) {
    InputParser parser({}, kEscapeDelayMs);
    std::vector<InputEvent> out;
    const std::string_view bytes = s.bytes;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = nextReadEnd(s, at);
        parser.feed(bytes.substr(at, end - at), kStart, out);
        at = end;
    }
    parser.tick(kLater, out);
    return test::describeEvents(out);
}

// The stream in reads whose lengths and pauses the input gives, within the
// reads the stream sets; the wait between two reads may wake and find
// nothing more than once. A string comes within the time a string may take
// from its start, as a reply does, and a paste within the time a paste may
// take.
std::string inReads(const Stream& s, Reader& in) {
    InputParser parser({}, kEscapeDelayMs);
    std::vector<InputEvent> out;
    const std::string_view bytes = s.bytes;
    std::int64_t now = kStart;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t limitEnd = nextReadEnd(s, at);
        std::size_t end =
            in.done() ? limitEnd : std::min<std::size_t>(at + in.next() % 16 + 1, limitEnd);
        for (const auto& [from, to] : s.glued) {
            if (end > from && end < to) {
                end = to;
            }
        }
        parser.feed(bytes.substr(at, end - at), now, out);
        at = end;
        const int limit = bytes[at - 1] == '\x1b' ? kEscapeDelayMs : kMaxPauseMs + 1;
        int pause = (in.next() * 4 + in.next()) % limit;
        for (const auto opened : {parser.stringOpenedAt(), parser.pasteStartedAt()}) {
            if (opened) {
                const std::int64_t left = *opened + kAbandonSequenceMs - 1 - now;
                pause = static_cast<int>(std::clamp<std::int64_t>(left, 0, pause));
            }
        }
        parser.tick(now + pause / 2, out);
        now += pause;
        parser.tick(now, out);
    }
    parser.tick(kLater, out);
    return test::describeEvents(out);
}

}  // namespace

std::string checkSequences(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const Stream stream = buildStream(in);
    const std::string unsplit = whole(stream);
    if (!stream.raw && unsplit != stream.events) {
        return "the pieces gave \"" + unsplit + "\", not their own \"" + stream.events + "\"";
    }
    const std::string split = inReads(stream, in);
    if (split != unsplit) {
        return "split reads gave \"" + split + "\", whole \"" + unsplit + "\"";
    }
    return {};
}

}  // namespace rink::fuzz
