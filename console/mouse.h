#pragma once
// The program's own layer over the pointing device: a presence test, nesting
// hide and show, a poll with press counts that each poll reads and clears,
// the left button's current state, and a confining rectangle in eighths of a cell.
#include <cstdint>

namespace rink {

struct Console;

struct MouseSample {
    std::int16_t column = 1;
    std::int16_t row = 1;
    std::int16_t leftPressed = 0;
    std::int16_t rightPressed = 0;
    std::int16_t wheel = 0;  // notches turned since the previous poll; negative: up
};

// A held button is let go once no mouse event has come for this long: a
// release can be lost on the way (an X10 report too far right for its byte),
// and a held arrow must not repeat for ever. Longer than any held arrow
// needs to run from one end to the other.
inline constexpr int kHeldButtonLimitMs = 2000;

// What the device layer keeps between calls (the driver's own state).
struct MouseState {
    int visibility = -1;  // visible only at 0
    int pressCount[2] = {0, 0};
    int wheelNotches = 0;  // read and cleared by a poll, as the press counts
    // Held: from a press until its release, a press of the other button,
    // a key or a paste, or kHeldButtonLimitMs without a mouse event.
    bool buttonDown[2] = {false, false};
    std::int64_t lastEventMs = 0;  // on the console's clock
    int column = 1;                // pointer cell, counted from 1
    int row = 1;
    int xMin = 0, xMax = 632, yMin = 0, yMax = 192;  // eighths of a cell
};

// 0 when no pointing device answers; otherwise 0xFFFF. Resets the state:
// pointer hidden (level -1), press counts cleared.
std::uint16_t mouseReset(Console& console);
void mouseShow(Console& console);
void mouseHide(Console& console);
void mousePoll(Console& console, MouseSample& sample);
void mouseSetRange(Console& console, int xMin, int xMax, int yMin, int yMax);
bool leftButtonDown(Console& console);
bool mouseVisible(const Console& console);

// Hides the pointer for the guard's life: every draw where the pointer can
// stand, so that no path can leave it hidden.
class PointerHidden {
public:
    explicit PointerHidden(Console& console) : console_(console) { mouseHide(console_); }
    ~PointerHidden() { mouseShow(console_); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

private:
    Console& console_;
};
// True when a press has come in that no poll has read yet.
bool pressPending(const Console& console);

struct InputEvent;
// Feeds one event from the backend into the device state: a press, release,
// move or wheel turn, or a key or paste, which lets go of the buttons.
void applyMouseEvent(Console& console, const InputEvent& event);

}  // namespace rink
