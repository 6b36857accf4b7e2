#include "terminal/sequence_grammar.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/key_codes.h"

namespace rink {

namespace {

constexpr char32_t kEsc = 0x1B;
constexpr char32_t kBell = 0x07;
constexpr char32_t kCancel = 0x18;
constexpr char32_t kSubstitute = 0x1A;
constexpr int kMaxEscapeDelayMs = 10000;

// The C1 controls that open something.
constexpr char32_t kC1Dcs = 0x90;
constexpr char32_t kC1Sos = 0x98;
constexpr char32_t kC1Csi = 0x9B;
constexpr char32_t kC1St = 0x9C;
constexpr char32_t kC1Osc = 0x9D;
constexpr char32_t kC1Pm = 0x9E;
constexpr char32_t kC1Apc = 0x9F;
constexpr char32_t kC1Ss3 = 0x8F;

// CSI 200 ~ and CSI 201 ~ bracket a paste.
constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;

bool isIntermediate(char32_t c) {
    return c >= 0x20 && c <= 0x2F;
}

bool isParameter(char32_t c) {
    return c >= 0x30 && c <= 0x3F;
}

bool isFinal(char32_t c) {
    return c >= 0x40 && c <= 0x7E;
}

}  // namespace

int escapeDelayFrom(const char* value) {
    if (value == nullptr || *value == '\0') {
        return kDefaultEscapeDelayMs;
    }
    int ms = 0;
    for (const char* p = value; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return kDefaultEscapeDelayMs;
        }
        ms = std::min(ms * 10 + (*p - '0'), kMaxEscapeDelayMs);
    }
    return ms;
}

InputParser::InputParser(std::vector<KeyString> keys, int escapeDelayMs, bool utf8)
    : keys_(std::move(keys)), escapeDelayMs_(escapeDelayMs), utf8_(utf8) {}

void InputParser::feed(std::string_view bytes, std::int64_t nowMs, std::vector<InputEvent>& out) {
    feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), nowMs, out);
}

void InputParser::feed(std::span<const std::uint8_t> bytes, std::int64_t nowMs,
                       std::vector<InputEvent>& out) {
    if (bytes.empty()) {
        return;
    }
    now_ = nowMs;
    for (const std::uint8_t b : bytes) {
        // The first byte after an Esc key: the rest of a sequence that a slow
        // link split after its ESC?
        if (escKeyAt_) {
            const bool split = splitFromEsc(b);
            const std::int64_t escAt = *escKeyAt_;
            escKeyAt_.reset();
            if (split) {
                begin(State::sequence,
                      b == '[' ? ControlSequence::Kind::csi : ControlSequence::Kind::ss3,
                      static_cast<char>(b));
                splitSequence_ = true;
                splitEscAt_ = escAt;
                continue;
            }
        }
        // Plain printable text, the bulk of a paste, goes straight through.
        if (state_ == State::ground && pendingBytes_ == 0 && b >= 0x20 && b < 0x7F) {
            character(b, out);
            continue;
        }
        byte(b, out);
    }
    // An SS3 key comes in one write; "O" and a letter in two reads are typing.
    if (splitSequence_ && state_ == State::sequence &&
        sequence_.kind == ControlSequence::Kind::ss3) {
        typeSplitBytes(out);
    }
    pasteTail_ = false;
    if (state_ != State::ground) {
        lastAt_ = nowMs;
    }
    if (pendingBytes_ > 0) {
        pendingAt_ = nowMs;
    }
}

void InputParser::awaitModeReport(int mode, std::int64_t nowMs) {
    awaitedMode_ = mode;
    modeAnswerUntil_ = nowMs + kAnswerWindowMs;
}

void InputParser::awaitStringAnswer(std::int64_t nowMs) {
    stringAnswerUntil_ = nowMs + kAnswerWindowMs;
}

bool InputParser::stringsWanted() const {
    return stringAnswerUntil_ && now_ <= *stringAnswerUntil_;
}

bool InputParser::splitFromEsc(std::uint8_t b) const {
    return (b == '[' || b == 'O') && state_ == State::ground && pendingBytes_ == 0 && !pasting() &&
           escKeyAt_ && now_ - *escKeyAt_ < std::max(kSplitSequenceMs, escapeDelayMs_);
}

// What was split from an Esc completes no key: its bytes were typed.
void InputParser::typeSplitBytes(std::vector<InputEvent>& out) {
    const std::array<char, kMaxKeyBytes> noted = keyBytes_;
    const std::size_t length = keyLength_;
    toGround();
    for (std::size_t i = 1; i < length; ++i) {
        character(static_cast<unsigned char>(noted[i]), out);
    }
}

void InputParser::tick(std::int64_t nowMs, std::vector<InputEvent>& out) {
    now_ = nowMs;
    // The first bytes of a character whose rest has not come are single bytes.
    if (!utf8_ && pendingBytes_ > 0 && nowMs - pendingAt_ >= escapeDelayMs_) {
        singleBytes(out);
    }
    const int splitLimit = std::max(kSplitSequenceMs, escapeDelayMs_);
    if (splitSequence_ && state_ != State::ground && nowMs - splitEscAt_ >= splitLimit) {
        typeSplitBytes(out);
    }
    if (holdsLoneEscape()) {
        if (nowMs - lastAt_ >= escapeDelayMs_) {
            const bool dropped = pasting() || fromPaste_;
            toGround();
            if (!dropped) {
                out.push_back(keyEvent(kEscKey));
                escKeyAt_ = nowMs;
            }
        }
    } else if (const auto opened = stringOpenedAt()) {
        if (nowMs - *opened >= kAbandonSequenceMs) {
            toGround();
        }
    } else if (state_ != State::ground && nowMs - lastAt_ >= kAbandonSequenceMs) {
        toGround();
    }
    if (escKeyAt_ && nowMs - *escKeyAt_ >= splitLimit) {
        escKeyAt_.reset();
    }
    if (inPaste_ && nowMs - pasteStartedAt_ >= kAbandonSequenceMs) {
        inPaste_ = false;
    }
}

std::optional<std::int64_t> InputParser::deadline() const {
    std::optional<std::int64_t> due;
    const auto sooner = [&](std::int64_t at) {
        if (!due || at < *due) {
            due = at;
        }
    };
    if (!utf8_ && pendingBytes_ > 0) {
        sooner(pendingAt_ + escapeDelayMs_);
    }
    if (splitSequence_ && state_ != State::ground) {
        sooner(splitEscAt_ + std::max(kSplitSequenceMs, escapeDelayMs_));
    }
    if (holdsLoneEscape()) {
        sooner(lastAt_ + escapeDelayMs_);
    } else if (const auto opened = stringOpenedAt()) {
        sooner(*opened + kAbandonSequenceMs);
    } else if (state_ != State::ground) {
        sooner(lastAt_ + kAbandonSequenceMs);
    }
    if (inPaste_) {
        sooner(pasteStartedAt_ + kAbandonSequenceMs);
    }
    return due;
}

std::optional<std::int64_t> InputParser::stringOpenedAt() const {
    if (state_ == State::string || state_ == State::stringEscape) {
        return openedAt_;
    }
    return std::nullopt;
}

// UTF-8 is decoded in every state but the raw bytes of a mouse report, in
// either locale. In a UTF-8 one a broken or overlong character is dropped,
// and a byte that cannot continue one starts afresh; in another, the bytes
// of what turned out no UTF-8 character are read one by one.
void InputParser::byte(std::uint8_t b, std::vector<InputEvent>& out) {
    if (state_ == State::mouseBytes) {
        mouseByte(b, out);
        return;
    }
    if (utf8Missing_ > 0) {
        if ((b & 0xC0) == 0x80) {
            bytes_[pendingBytes_++] = b;
            utf8Value_ = (utf8Value_ << 6) | (b & 0x3F);
            if (--utf8Missing_ == 0) {
                const char32_t c = utf8Value_;
                if (c >= utf8Least_ && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
                    pendingBytes_ = 0;
                    codePoint(c, out);
                } else if (utf8_) {
                    pendingBytes_ = 0;
                    notUtf8();
                } else {
                    singleBytes(out);
                }
            }
            return;
        }
        utf8Missing_ = 0;
        if (utf8_) {
            pendingBytes_ = 0;
        } else {
            singleBytes(out);
        }
    }
    if (b < 0x80) {
        codePoint(b, out);
        return;
    }
    if (b >= 0xC2 && b <= 0xF4) {
        const bool two = b <= 0xDF;
        const bool three = !two && b <= 0xEF;
        utf8Value_ = b & (two ? 0x1F : three ? 0x0F : 0x07);
        utf8Missing_ = two ? 1 : three ? 2 : 3;
        utf8Least_ = two ? 0x80 : three ? 0x800 : 0x10000;
        bytes_[0] = b;
        pendingBytes_ = 1;
        return;
    }
    if (!utf8_) {
        codePoint(b, out);  // a character of the single-byte set, or an 8-bit control
    } else if (b <= 0x9F) {
        if (splitSequence_ && state_ == State::sequence) {
            typeSplitBytes(out);
        }
        rawC1(b);
    } else {
        notUtf8();
    }
}

// Outside UTF-8: the bytes held for a character that did not come, each a
// character of its own or an 8-bit control.
void InputParser::singleBytes(std::vector<InputEvent>& out) {
    const std::array<std::uint8_t, 4> held = bytes_;
    const std::size_t count = pendingBytes_;
    pendingBytes_ = 0;
    utf8Missing_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        codePoint(held[i], out);
    }
}

// A 0x80..0x9F byte on its own in a UTF-8 locale: an 8-bit control from a
// terminal set up to send them. Whatever it opens is dropped whole, so that
// no byte of it becomes a key; inside a string it is part of the string,
// and ST ends it.
void InputParser::rawC1(std::uint8_t b) {
    switch (state_) {
        case State::string:
            if (b == kC1St) {
                toGround();
            }
            return;
        case State::stringEscape:
            if (b == kC1St) {
                toGround();
                return;
            }
            // The string ends at the ESC; the byte acts after it.
            begin(State::escape, ControlSequence::Kind::escape, 0);
            rawC1(b);
            return;
        case State::ground:
        case State::escape:
            break;
        default:
            return;  // inside a sequence: part of it
    }
    // What the 8-bit grammar opens, as for any C1 control; a sequence so
    // opened is dropped whole (strings are dropped in any case).
    c1(b);
    if (state_ == State::sequence) {
        dropWhole_ = true;
    }
}

// A byte that is no UTF-8 at all, or a character that is not one, is
// dropped; after an ESC it is still the byte after it: Alt with it, both
// dropped.
void InputParser::notUtf8() {
    if (state_ == State::escape) {
        toGround();
    }
}

void InputParser::codePoint(char32_t c, std::vector<InputEvent>& out) {
    // Split from an Esc, a sequence that a control or a character beyond
    // ASCII interrupts was typing; the character is read afresh.
    if (splitSequence_ && state_ == State::sequence && (c < 0x20 || c >= 0x7F)) {
        typeSplitBytes(out);
    }
    // ESC, CAN, SUB and the C1 controls act the same in every state.
    if (c == kEsc) {
        if (state_ == State::string) {
            state_ = State::stringEscape;
            return;
        }
        // An ESC with nothing after it but another ESC was the Esc key.
        if (state_ == State::escape) {
            emit(keyEvent(kEscKey), out);
        }
        begin(State::escape, ControlSequence::Kind::escape, 0);
        return;
    }
    if ((c == kCancel || c == kSubstitute) && state_ != State::ground) {
        toGround();  // cancels the sequence and is part of it
        return;
    }
    if (c >= 0x80 && c <= 0x9F) {
        c1(c);
        return;
    }
    switch (state_) {
        case State::ground:
            character(c, out);
            return;
        case State::escape:
            inEscape(c, out);
            return;
        case State::escapeIntermediate:
            if (isIntermediate(c)) {
                note(c);
                return;
            }
            if (c >= 0x30 && c <= 0x7E) {
                note(c);
                complete(static_cast<std::uint8_t>(c), out);
            }
            // Controls and other characters inside are part of it.
            return;
        case State::sequence:
            inSequence(c, out);
            return;
        case State::bracketed:
            if (c >= 0x20) {
                note(c);
                complete(c < 0x80 ? static_cast<std::uint8_t>(c) : std::uint8_t{0}, out);
            }
            return;
        case State::string:
            if (c == kBell) {
                toGround();
            }
            return;
        case State::stringEscape:
            if (c == '\\') {
                toGround();  // ST
                return;
            }
            // The string ends at the ESC, which opens a new sequence.
            begin(State::escape, ControlSequence::Kind::escape, 0);
            inEscape(c, out);
            return;
        case State::mouseBytes:
            return;  // not reached: raw bytes go to mouseByte
    }
}

void InputParser::inEscape(char32_t c, std::vector<InputEvent>& out) {
    if (isIntermediate(c)) {
        note(c);
        state_ = State::escapeIntermediate;
        sequence_.intermediates = 1;
        return;
    }
    // An ESC that came inside a paste makes its sequence the paste's, even
    // when the rest comes after it.
    const bool fromPaste = fromPaste_;
    switch (c) {
        case '[':
            begin(State::sequence, ControlSequence::Kind::csi, '[');
            fromPaste_ = fromPaste_ || fromPaste;
            return;
        case 'O':
            begin(State::sequence, ControlSequence::Kind::ss3, 'O');
            fromPaste_ = fromPaste_ || fromPaste;
            return;
        case ']':
        case 'P':
        case 'X':
        case '^':
        case '_':
            // A string only as an answer the program waits for; otherwise
            // Alt with the character, dropped.
            if (stringsWanted()) {
                openString();
            } else {
                toGround();
            }
            return;
        case '\\':
            toGround();  // a stray ST
            return;
        default:
            break;
    }
    if (c >= 0x30 && c <= 0x7E) {
        note(c);
        complete(static_cast<std::uint8_t>(c), out);
        return;
    }
    // Alt with a control key, Backspace or a character beyond ASCII.
    toGround();
}

void InputParser::inSequence(char32_t c, std::vector<InputEvent>& out) {
    ControlSequence& s = sequence_;
    if (isParameter(c)) {
        note(c);
        // Sub-parameters (':') and parameters after an intermediate make
        // nothing here.
        if (s.intermediates != 0 || c == ':') {
            s.malformed = true;
        } else if (c >= 0x3C) {
            // '<' '=' '>' '?' mark a private sequence, first thing after CSI only.
            if (parameterStarted_ || s.marker != 0) {
                s.malformed = true;
            }
            s.marker = static_cast<std::uint8_t>(c);
            parameterStarted_ = true;
        } else if (c == ';') {
            if (s.paramCount == 0) {
                s.params[s.paramCount++] = -1;
            }
            if (s.paramCount == ControlSequence::kMaxParams) {
                s.malformed = true;
            } else {
                s.params[s.paramCount++] = -1;
            }
            parameterStarted_ = true;
        } else {
            if (s.paramCount == 0) {
                s.params[s.paramCount++] = -1;
            }
            int& p = s.params[s.paramCount - 1];
            p = std::min(std::max(p, 0) * 10 + static_cast<int>(c - '0'),
                         ControlSequence::kParamCeiling);
            parameterStarted_ = true;
        }
        return;
    }
    if (isIntermediate(c)) {
        note(c);
        s.intermediates = static_cast<std::uint8_t>(std::min(s.intermediates + 1, 255));
        s.intermediate = static_cast<std::uint8_t>(c);
        return;
    }
    if (isFinal(c)) {
        note(c);
        const bool bare =
            s.kind == ControlSequence::Kind::csi && !parameterStarted_ && s.intermediates == 0;
        if (bare && c == 'M') {
            state_ = State::mouseBytes;
            mouseCount_ = 0;
            return;
        }
        if (bare && c == '[') {
            state_ = State::bracketed;
            s.kind = ControlSequence::Kind::bracketed;
            return;
        }
        complete(static_cast<std::uint8_t>(c), out);
        return;
    }
    if (c >= 0xA0) {
        s.malformed = true;
    }
    // Controls and DEL inside a sequence are part of it.
}

void InputParser::c1(char32_t c) {
    switch (c) {
        case kC1Csi:
            begin(State::sequence, ControlSequence::Kind::csi, '[');
            return;
        case kC1Ss3:
            begin(State::sequence, ControlSequence::Kind::ss3, 'O');
            return;
        case kC1Dcs:
        case kC1Sos:
        case kC1Osc:
        case kC1Pm:
        case kC1Apc:
            // Unasked, the opener alone means nothing here.
            if (stringsWanted()) {
                openString();
            } else {
                toGround();
            }
            return;
        case kC1St:
        default:
            // ST ends whatever was open; the other C1 controls mean nothing here.
            toGround();
            return;
    }
}

void InputParser::openString() {
    toGround();
    state_ = State::string;
    openedAt_ = now_;
    stringAnswerUntil_.reset();  // one answer
}

// A character typed, or one of a paste.
void InputParser::character(char32_t c, std::vector<InputEvent>& out) {
    const auto key = keyOfCharacter(c);
    if (!key) {
        return;
    }
    if (!pasting()) {
        out.push_back(*key);
        return;
    }
    if (key->code == 0) {
        return;  // Ctrl-@ is an extended key, which a paste never presses
    }
    InputEvent e;
    e.kind = InputEvent::Kind::paste;
    e.code = key->code;
    e.pasteStart = pasteFresh_;
    pasteFresh_ = false;
    out.push_back(e);
}

// A key or mouse event of a sequence: inside a paste, nothing.
void InputParser::emit(const InputEvent& e, std::vector<InputEvent>& out) {
    if (!pasting() && !fromPaste_) {
        out.push_back(e);
    }
}

void InputParser::begin(State state, ControlSequence::Kind kind, char introducer) {
    toGround();
    fromPaste_ = pasting();
    state_ = state;
    sequence_.kind = kind;
    note(kEsc);
    if (introducer != 0) {
        note(static_cast<char32_t>(introducer));
    }
}

void InputParser::note(char32_t c) {
    if (c < 0x80 && keyLength_ < keyBytes_.size()) {
        keyBytes_[keyLength_++] = static_cast<char>(c);
    } else {
        keyOverflow_ = true;
    }
}

void InputParser::complete(std::uint8_t final, std::vector<InputEvent>& out) {
    ControlSequence s = sequence_;
    s.final = final;
    if (dropWhole_) {
        toGround();
        return;
    }
    // The brackets of a paste; another paste's opening inside one is text
    // that the paste brought, and is dropped as every sequence in it. After
    // the end marker the rest of the read is the paste's.
    if (s.kind == ControlSequence::Kind::csi && final == '~' && s.marker == 0 &&
        s.intermediates == 0 && !s.malformed && s.paramCount == 1) {
        if (s.params[0] == kPasteStart) {
            toGround();
            if (!inPaste_) {
                inPaste_ = true;
                pasteFresh_ = true;
                pasteStartedAt_ = now_;
            }
            return;
        }
        if (s.params[0] == kPasteEnd) {
            toGround();
            if (inPaste_) {
                inPaste_ = false;
                pasteTail_ = true;
            }
            return;
        }
    }
    if (pasting() || fromPaste_) {
        toGround();
        return;
    }
    const bool split = splitSequence_;
    const std::array<char, kMaxKeyBytes> noted = keyBytes_;
    const std::size_t notedLength = keyLength_;
    const bool matchable = !keyOverflow_;
    const std::string_view bytes(noted.data(), notedLength);
    // The description's key strings first: they name keys of terminals that
    // do not follow the xterm forms.
    if (matchable) {
        const auto found = std::find_if(keys_.begin(), keys_.end(),
                                        [&](const KeyString& k) { return k.bytes == bytes; });
        if (found != keys_.end()) {
            toGround();
            out.push_back(keyEvent(found->code, found->scan));
            return;
        }
    }
    MouseReport report;
    if (const auto answer = modeReportOf(s)) {
        // Only the answer asked for, once, in time; any other is dropped.
        if (!split && awaitedMode_ != 0 && answer->mode == awaitedMode_ &&
            now_ <= modeAnswerUntil_ && answer->state >= 0 && answer->state <= 4) {
            modeReports_.push_back(*answer);
            awaitedMode_ = 0;
        }
        if (!split) {
            toGround();
            return;
        }
    } else if (mouseReportOf(s, report)) {
        toGround();
        eventsOfMouseReport(report, held_, out);
        return;
    } else if (const auto key = keyOfSequence(s)) {
        toGround();
        out.push_back(*key);
        return;
    }
    if (split) {
        typeSplitBytes(out);
        return;
    }
    toGround();
}

// CSI M and three bytes: the button code and the cell, each plus 32. A cell
// too far out for one byte comes as a byte below 33 and is dropped.
void InputParser::mouseByte(std::uint8_t b, std::vector<InputEvent>& out) {
    mouseBytes_[mouseCount_++] = b;
    if (mouseCount_ < mouseBytes_.size()) {
        return;
    }
    const bool dropped = dropWhole_ || pasting() || fromPaste_;
    toGround();
    if (dropped || mouseBytes_[0] < 32 || mouseBytes_[1] <= 32 || mouseBytes_[2] <= 32) {
        return;
    }
    MouseReport report;
    report.button = mouseBytes_[0] - 32;
    report.column = mouseBytes_[1] - 32;
    report.row = mouseBytes_[2] - 32;
    eventsOfMouseReport(report, held_, out);
}

void InputParser::toGround() {
    state_ = State::ground;
    sequence_ = ControlSequence{};
    parameterStarted_ = false;
    keyLength_ = 0;
    keyOverflow_ = false;
    mouseCount_ = 0;
    dropWhole_ = false;
    fromPaste_ = false;
    splitSequence_ = false;
}

}  // namespace rink
