#pragma once
// The terminal's input bytes cut into characters, control sequences and
// control strings by the grammar terminals follow (ESC, CSI with parameter,
// intermediate and final bytes, SS3, and OSC, DCS, SOS, PM and APC strings
// up to ST or BEL; C1 controls as ESC pairs, in UTF-8 or as single bytes),
// then turned into keyboard, paste and mouse events. A pure function of the
// bytes and of the times they arrive at:
// - a sequence that has begun (ESC and the byte after it) never becomes
//   keys: it is completed however its bytes are split, or dropped whole;
// - only an ESC with nothing after it for the escape delay is the Esc key,
//   and an ESC followed by another ESC: ESC ESC [ B is Esc, then Down;
// - a sequence left unfinished for the abandon time since its last byte is
//   dropped, so that it does not swallow what is typed afterwards;
// - control strings (OSC, DCS, SOS, PM, APC, up to ST or BEL) are strings
//   only while the program waits for an answer that comes as one (today it
//   asks none); otherwise ESC and the opening character are the Alt key of
//   that character, dropped as other Alt keys are, and an 8-bit opener means
//   nothing: what follows is typed. A string that is taken is dropped once
//   the abandon time has passed since it was opened, however its bytes keep
//   coming;
// - a mode report (CSI ? mode ; state $ y) is taken only as the answer to
//   the question the program asked, once, within kAnswerWindowMs of it and
//   in its exact form; any other is dropped;
// - bytes after a lone ESC that was already taken as the Esc key that
//   complete a key or mouse sequence within kSplitSequenceMs (or the escape
//   delay, when longer) of that are that key: a slow link split them off. SS3 ones
//   must come in one read, since "O" and a letter are a name's first typing;
//   what completes nothing is typed as before;
// - in a UTF-8 locale a 0x80..0x9F byte outside a character is an 8-bit
//   control that a terminal set up for them sends: it opens what the 8-bit
//   grammar says (CSI, SS3, a string where one is asked for), and what it
//   opens is dropped whole, never a key; the others end what was open and
//   are dropped. Inside a string such bytes are part of it, and 0x9C ends it
//   as ST does;
// - without a UTF-8 locale, bytes that form a UTF-8 character are that
//   character; others are single-byte characters and 8-bit controls. A
//   character's first byte waits for the rest for the escape delay;
// - a bracketed paste (CSI 200 ~ ... CSI 201 ~) gives paste events for its
//   characters, never keys; the sequences inside it are dropped. The bytes
//   of the same read after its end marker are the paste's too (a terminal
//   multiplexer passes a pasted end marker on, and what follows it must not
//   act as typed). A paste ends at its end marker, or kAbandonSequenceMs
//   after it began, however its bytes keep coming, so that a paste whose end
//   was lost cannot keep keys out.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "terminal/caps.h"
#include "terminal/key_decoder.h"

namespace rink {

inline constexpr int kDefaultEscapeDelayMs = 100;
inline constexpr int kAbandonSequenceMs = 2000;
inline constexpr int kAnswerWindowMs = 1000;
inline constexpr int kSplitSequenceMs = 1000;

// The escape delay that $ESCDELAY asks for (milliseconds), the default
// when it is unset or not a number.
int escapeDelayFrom(const char* value);

class InputParser {
public:
    InputParser() = default;
    InputParser(std::vector<KeyString> keys, int escapeDelayMs, bool utf8 = true);

    // Bytes read from the terminal at nowMs; their events are appended to out.
    void feed(std::span<const std::uint8_t> bytes, std::int64_t nowMs,
              std::vector<InputEvent>& out);
    void feed(std::string_view bytes, std::int64_t nowMs, std::vector<InputEvent>& out);
    // Nothing more has arrived by nowMs: a lone ESC whose delay is over is
    // the Esc key, a sequence unfinished for the abandon time is dropped.
    void tick(std::int64_t nowMs, std::vector<InputEvent>& out);
    // When tick next has something to do; nothing while no sequence, paste
    // or waiting character is open.
    std::optional<std::int64_t> deadline() const;
    // An ESC has arrived with nothing after it yet (not even the first byte
    // of a character).
    bool holdsLoneEscape() const { return state_ == State::escape && pendingBytes_ == 0; }
    // No sequence, string or paste is open.
    bool idle() const { return state_ == State::ground && !inPaste_; }
    // When the control string now open was opened; nothing when none is.
    std::optional<std::int64_t> stringOpenedAt() const;
    // When the paste now open began; nothing when none is.
    std::optional<std::int64_t> pasteStartedAt() const {
        return inPaste_ ? std::optional<std::int64_t>(pasteStartedAt_) : std::nullopt;
    }
    // The program has asked the terminal at nowMs for the state of `mode`:
    // one answer to it is taken within kAnswerWindowMs.
    void awaitModeReport(int mode, std::int64_t nowMs);
    // The program has asked at nowMs for something the terminal answers with a
    // control string: one string is taken within kAnswerWindowMs.
    void awaitStringAnswer(std::int64_t nowMs);
    // The terminal's answers to mode requests read since the last call;
    // never keys.
    std::vector<ModeReport> takeModeReports() { return std::exchange(modeReports_, {}); }

private:
    enum class State : std::uint8_t {
        ground,
        escape,              // after ESC
        escapeIntermediate,  // ESC and intermediate bytes
        sequence,            // CSI or SS3: parameters, intermediates, final
        bracketed,           // CSI [: one more byte
        mouseBytes,          // CSI M: three raw bytes
        string,              // OSC, DCS, SOS, PM, APC: up to ST or BEL
        stringEscape,        // an ESC inside a string: ST if '\' follows
    };
    static constexpr std::size_t kMaxKeyBytes = 32;

    void byte(std::uint8_t b, std::vector<InputEvent>& out);
    void singleBytes(std::vector<InputEvent>& out);
    void codePoint(char32_t c, std::vector<InputEvent>& out);
    void notUtf8();
    void rawC1(std::uint8_t b);
    void openString();
    void character(char32_t c, std::vector<InputEvent>& out);
    void emit(const InputEvent& e, std::vector<InputEvent>& out);
    void inEscape(char32_t c, std::vector<InputEvent>& out);
    void inSequence(char32_t c, std::vector<InputEvent>& out);
    void c1(char32_t c);
    void begin(State state, ControlSequence::Kind kind, char introducer);
    void note(char32_t c);
    void complete(std::uint8_t final, std::vector<InputEvent>& out);
    void mouseByte(std::uint8_t b, std::vector<InputEvent>& out);
    void toGround();
    bool pasting() const { return inPaste_ || pasteTail_; }
    bool stringsWanted() const;
    bool splitFromEsc(std::uint8_t b) const;
    void typeSplitBytes(std::vector<InputEvent>& out);

    std::vector<KeyString> keys_;
    int escapeDelayMs_ = kDefaultEscapeDelayMs;
    bool utf8_ = true;

    State state_ = State::ground;
    std::int64_t now_ = 0;       // the time of the bytes being read
    std::int64_t lastAt_ = 0;    // when its last byte arrived
    std::int64_t openedAt_ = 0;  // when the string now open was opened
    // Opened by an 8-bit control outside UTF-8: whatever it is, nothing.
    bool dropWhole_ = false;
    ControlSequence sequence_;
    bool parameterStarted_ = false;  // a digit or ';' since CSI
    // The sequence in its 7-bit form, for the description's key strings.
    std::array<char, kMaxKeyBytes> keyBytes_{};
    std::size_t keyLength_ = 0;
    bool keyOverflow_ = false;
    std::array<std::uint8_t, 3> mouseBytes_{};
    std::size_t mouseCount_ = 0;
    HeldButtons held_;
    // A UTF-8 character under way, and its bytes so far.
    char32_t utf8Value_ = 0;
    int utf8Missing_ = 0;
    char32_t utf8Least_ = 0;
    std::array<std::uint8_t, 4> bytes_{};
    std::size_t pendingBytes_ = 0;
    std::int64_t pendingAt_ = 0;
    // A bracketed paste is open; its next character is its first.
    bool inPaste_ = false;
    bool pasteFresh_ = false;
    std::int64_t pasteStartedAt_ = 0;
    // The rest of the read that held a paste's end marker.
    bool pasteTail_ = false;
    // The sequence now open began inside a paste: whatever it is, nothing.
    bool fromPaste_ = false;
    // When the last lone ESC was taken as the Esc key, until the byte after
    // it; and the sequence now open began right after one.
    std::optional<std::int64_t> escKeyAt_;
    bool splitSequence_ = false;
    std::int64_t splitEscAt_ = 0;
    // The answers the program waits for, and until when.
    int awaitedMode_ = 0;
    std::int64_t modeAnswerUntil_ = 0;
    std::optional<std::int64_t> stringAnswerUntil_;
    std::vector<ModeReport> modeReports_;
};

}  // namespace rink
