#pragma once
// The narrow interfaces between the console layer and a concrete device: a
// real terminal, the Windows console, or a script in tests. Each backend
// implements all of them; each part of the program takes only the ones it
// uses. Nothing above console/ ever sees a terminal escape sequence.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/video_buffer.h"

namespace rink {

struct InputEvent {
    enum class Kind : std::uint8_t { key, paste, mousePress, mouseRelease, mouseMove, wheel };
    Kind kind = Kind::key;
    // key: the DOS key code; an extended key has code 0 and its scan code.
    // paste: one character of a pasted text, its code-page-437 code in
    // `code`; never a key, only a field may take it.
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    bool pasteStart = false;  // paste: the first character of its paste
    // mouse: 0 left, 1 right; the text cell, counted from 1.
    std::uint8_t button = 0;
    int column = 1;
    int row = 1;
    // wheel: notches turned, negative away from the user (up), positive towards (down).
    int notches = 0;
};

// A display's size in character cells.
struct DisplaySize {
    int columns = kScreenColumns;
    int rows = kScreenRows;
};

struct CursorState {
    int column = 1;  // absolute, 1-based; column 81 means hidden
    int row = 1;
};

// The display: the full-screen session, its size, and the frames that
// mirror the video buffer onto it. A frame is the scrolls made since the
// last one, the cells that changed, the cursor, and a flush; the backend
// keeps what its display shows (console/damage.h) and sends only what differs.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;

    // Why this display cannot show the editor at all, for the start-up
    // message; empty when it can, or when the backend cannot tell.
    virtual std::string displayRefusal() { return {}; }

    // Full-screen session: entered before the first screen, left before the
    // exit lines are printed.
    virtual void beginScreen() = 0;
    virtual void endScreen() = 0;
    virtual bool inScreen() const = 0;

    // The display's size as last measured (full-screen session only); a
    // change ends a wait, so that the console can follow it at once.
    virtual DisplaySize displaySize() = 0;
    // What the display is called in the size notice: "terminal".
    virtual std::string_view displayName() const = 0;
    // How to make a display of `size` large enough, for the size notice,
    // where the backend can tell; empty where it cannot.
    virtual std::string sizeAdvice(DisplaySize /*size*/) const { return {}; }
    // Shows these lines from the display's top left corner in place of the
    // screen, on a display too small for it (console/size_notice.h says
    // what they hold). The next frame draws the whole screen again.
    virtual void showNotice(std::span<const std::string> lines) = 0;

    // The frame, in this order, full-screen session only and only while the
    // screen fits the display. A rectangle of the video buffer moved (oldest
    // move first); `target` is the screen after all of them.
    virtual void scrollRegion(const ScrollHint& hint, const VideoBuffer& target) = 0;
    // The cells that differ from what the display shows.
    virtual void writeChanges(const VideoBuffer& target) = 0;
    // Places the cursor and shows it, or hides it when it is off the screen
    // (column 81). A cursor to hide comes before the cells, one to show after.
    virtual void setCursor(CursorState cursor) = 0;
    virtual void flush() = 0;
};

// Input events: keys, pastes and the mouse.
class EventPort {
public:
    virtual ~EventPort() = default;

    // True when a pointing device can report presses, releases and drags.
    virtual bool mousePresent() = 0;

    // Next input event, without waiting; false when none is queued.
    virtual bool readInput(InputEvent& event) = 0;

    // Sleeps until input may be available or timeoutMs passes (-1: no limit).
    virtual void waitForInput(int timeoutMs) = 0;
};

// Text outside the full-screen session.
class PlainTextPort {
public:
    virtual ~PlainTextPort() = default;

    // Lines as code-page-437 text with '\n' line ends and 7 for the bell.
    virtual void writePlain(std::string_view cp437Text) = 0;
    // True once plain text could not be written out (a full disk, a closed pipe).
    virtual bool plainTextLost() const { return false; }

    // Text the system gave (a path): sent as its own bytes in the user's
    // encoding, not as code-page-437 glyphs.
    virtual void writePlainBytes(std::string_view bytes) = 0;
};

class BellPort {
public:
    virtual ~BellPort() = default;
    virtual void bell() = 0;
};

class ClockPort {
public:
    virtual ~ClockPort() = default;
    // Milliseconds of a monotonic clock.
    virtual std::int64_t monotonicMs() = 0;
};

// Signals sent to end the program wait while a hold is on, and act once the
// last hold is off. Holds nest. Taken through EndingSignalHold.
class SignalPort {
public:
    virtual ~SignalPort() = default;
    virtual void holdEndingSignals() = 0;
    virtual void releaseEndingSignals() = 0;
};

// This process's number, which the game's lock names its holder by.
class ProcessPort {
public:
    virtual ~ProcessPort() = default;
    virtual std::uint32_t processId() = 0;
};

// For as long as it lives, a signal sent to end the program waits: what is
// written under it is never cut off half way.
class EndingSignalHold {
public:
    explicit EndingSignalHold(SignalPort& signals) : signals_(signals) {
        signals_.holdEndingSignals();
    }
    ~EndingSignalHold() { signals_.releaseEndingSignals(); }
    EndingSignalHold(const EndingSignalHold&) = delete;
    EndingSignalHold& operator=(const EndingSignalHold&) = delete;

private:
    SignalPort& signals_;
};

}  // namespace rink
