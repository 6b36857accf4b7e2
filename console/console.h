#pragma once
// The text console: a current attribute, a current window that clears, writes
// and scrolls keep to, a hardware cursor, the keyboard and the clock, all over
// the video buffer and the backend's display, input, plain-text, bell and
// clock ports.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/mouse.h"
#include "console/video_buffer.h"

namespace rink {

// Written at the cursor, it sounds the bell and shows nothing.
inline constexpr std::uint8_t kBell = 7;

// A key waiting to be read: typed, or a character of a paste, which only a
// field takes.
struct QueuedKey {
    std::uint8_t code = 0;
    bool pasted = false;
    bool pasteStart = false;  // the first character of its paste
};

struct TextWindow {
    int x1 = 1, y1 = 1, x2 = kScreenColumns, y2 = kScreenRows;  // 1-based, inclusive
};

// The size notice that stands in place of the screen on a display too small
// for it (console/size_notice.h), and the question a dialog asks behind it.
struct SizeNoticeState {
    bool shown = false;
    // The display has room for the compact screen: only what is open (a
    // field, a window) keeps the full one, and Esc closes it.
    bool escCloses = false;
    std::string question;
    std::string answers;  // the key codes that answer it
};

// Work that must go on whatever mode waits (app/ keeps the unsaved edits
// with it): the one wait of the program runs it before it sleeps, and sleeps
// no longer than it asks. `run` returns the milliseconds until it is to run
// again, -1 when nothing of it is due.
struct IdleWork {
    int (*run)(void* context) = nullptr;
    void* context = nullptr;
};

struct Console {
    // Any backend: it implements every port the console takes.
    template <class Device>
    explicit Console(Device& device)
        : display(&device), input(&device), plain(&device), bell(&device), clock(&device) {}

    DisplayPort* display;
    EventPort* input;
    PlainTextPort* plain;
    BellPort* bell;
    ClockPort* clock;
    VideoBuffer video;
    TextWindow window;
    std::uint8_t attribute = 0x07;
    CursorState cursor;          // absolute cell
    std::deque<QueuedKey> keys;  // DOS key codes and pasted characters waiting to be read
    MouseState mouse;
    std::vector<ScrollHint> scrolls;  // moves not yet shown
    std::string plainText;            // what the screen shows outside the full-screen session
    SizeNoticeState notice;
    IdleWork idle;
};

// The rows of the screen that a display of `size` can show: the full 25 on
// one of 25 rows or more, the compact 24 on one of exactly 24; 0 when it has
// fewer rows or fewer than 80 columns.
int screenRowsFor(DisplaySize size);
// Makes the screen `rows` rows high (kScreenRows or kCompactScreenRows), and
// the window the whole of it; the caller draws it anew. The cells keep what
// they hold, so that those the roster screen never writes (columns 74 and
// 76..80) keep the blanks of the start.
void setScreenRows(Console& console, int rows);

// Colours and attribute.
void setTextColour(Console& console, int colour);  // >= 16 sets blink, keeps the low four bits
void setBackground(Console& console, int colour);  // 0..7

// Window and cursor.
void setWindow(Console& console, int x1, int y1, int x2, int y2);  // cursor to its top-left
void clearWindow(Console& console);  // blanks in the attribute; cursor top-left
// Absolute; column 81 of the last row hides the cursor.
void gotoCell(Console& console, int column, int row);
int cursorColumnInWindow(const Console& console);  // window-relative, from 1
int cursorRowInWindow(const Console& console);

// Output at the cursor; wraps at the window's right edge, scrolls at its bottom.
// Character 7 sounds the bell and shows nothing.
void writeChar(Console& console, std::uint8_t ch);
// Writes any byte as its glyph, 7 included: for data, which must never ring or
// act on the terminal.
void writeGlyph(Console& console, std::uint8_t ch);
void writeText(Console& console, std::string_view text);
// Text the system gave (a path): on the screen as glyphs like any text, but
// outside the full-screen session the terminal gets its own bytes.
void writeSystemText(Console& console, std::string_view bytes);
void lineEnd(Console& console);

// One-line moves of an absolute rectangle; the opened line is blank with attribute 00h.
void scrollRectUp(Console& console, int x1, int y1, int x2, int y2);
void scrollRectDown(Console& console, int x1, int y1, int x2, int y2);

// Keyboard: keyAvailable does not consume; readKey waits for a key. An
// extended key arrives as 0 followed by its scan code. A paste is no key:
// outside a field its text is never a command, so both drop the pastes
// that wait before the next key, with one bell for each.
bool keyAvailable(Console& console);
std::uint8_t readKey(Console& console);
// Puts a code back in front of the keys waiting, to be read again next.
void unreadKey(Console& console, std::uint8_t code);

// A field's own reading, which sees a paste's characters too: whether a key
// or a pasted character waits, and the next of them (waiting for one).
bool fieldInputAvailable(Console& console);
QueuedKey readFieldInput(Console& console);
// A field that has ended drops the rest of the paste it was taking.
void dropRestOfPaste(Console& console);

// Moves everything the backend has queued into the key queue and mouse state,
// less what the size notice holds back; true when anything arrived.
bool pumpInput(Console& console);

// The one wait of the program: every mode, field and dialog sleeps here, and
// nowhere else. It takes what has arrived, runs the idle work, shows the
// screen and sleeps until input arrives, `timeoutMs` passes (the caller's own
// timer; -1 when it has none) or the idle work is due, whichever comes first.
void waitForInput(Console& console, int timeoutMs);

// While it lives, the waits run `work`; the work set before comes back after.
class IdleWorkSet {
public:
    IdleWorkSet(Console& console, IdleWork work);
    ~IdleWorkSet();
    IdleWorkSet(const IdleWorkSet&) = delete;
    IdleWorkSet& operator=(const IdleWorkSet&) = delete;

private:
    Console& console_;
    IdleWork previous_;
};

// Hands the current screen to the display as one frame (only what changed
// goes out), or the size notice while the display is too small for the screen.
void presentScreen(Console& console);

// Hundredths of a second from a monotonic clock; never wraps.
std::int64_t clockHundredths(Console& console);
// The same clock as the PC's timer advanced its clock of hundredths: only
// once per tick, about 18.2 times a second. The arrows' auto-repeat keeps its
// pace on it.
std::int64_t tickClockHundredths(Console& console);

// Full-screen session. Outside it, text written to the console is also kept as
// plain lines and printed on the user's terminal when the program ends.
void beginFullScreen(Console& console);
void endFullScreen(Console& console);
void flushPlainText(Console& console);

}  // namespace rink
