#include "console/mouse.h"

#include <algorithm>

#include "console/console.h"

namespace rink {

namespace {

constexpr int kCellUnits = 8;
// More notches between two polls than a table has rows would only scroll to its end.
constexpr int kMaxNotches = 1000;

// The confining rectangle in whole cells: a text-mode pointer only stands on
// multiples of eight.
int firstColumn(const MouseState& m) {
    return (m.xMin + kCellUnits - 1) / kCellUnits + 1;
}
int lastColumn(const MouseState& m) {
    return m.xMax / kCellUnits + 1;
}
int firstRow(const MouseState& m) {
    return (m.yMin + kCellUnits - 1) / kCellUnits + 1;
}
int lastRow(const MouseState& m) {
    return m.yMax / kCellUnits + 1;
}

bool insideRange(const MouseState& m, int column, int row) {
    return column >= firstColumn(m) && column <= lastColumn(m) && row >= firstRow(m) &&
           row <= lastRow(m);
}

void moveClamped(MouseState& m, int column, int row) {
    m.column = std::clamp(column, firstColumn(m), std::max(firstColumn(m), lastColumn(m)));
    m.row = std::clamp(row, firstRow(m), std::max(firstRow(m), lastRow(m)));
}

// A button held with no event for longer than the limit lost its release;
// an event after that time does not bring it back.
void letGoIfSilent(Console& console) {
    MouseState& m = console.mouse;
    if (console.clock->monotonicMs() - m.lastEventMs > kHeldButtonLimitMs) {
        m.buttonDown[0] = m.buttonDown[1] = false;
    }
}

}  // namespace

void applyMouseEvent(Console& console, const InputEvent& e) {
    MouseState& m = console.mouse;
    const int button = e.button == 0 ? 0 : 1;
    if (e.kind != InputEvent::Kind::key && e.kind != InputEvent::Kind::paste) {
        letGoIfSilent(console);
        m.lastEventMs = console.clock->monotonicMs();
    }
    switch (e.kind) {
        case InputEvent::Kind::mousePress:
            // The pointer can never stand outside the rectangle, so a press
            // reported there did not happen for the program.
            if (!insideRange(m, e.column, e.row)) {
                return;
            }
            m.column = e.column;
            m.row = e.row;
            ++m.pressCount[button];
            // Whatever release of the other button was lost, it is up now.
            m.buttonDown[1 - button] = false;
            m.buttonDown[button] = true;
            break;
        case InputEvent::Kind::mouseRelease:
            m.buttonDown[button] = false;
            moveClamped(m, e.column, e.row);
            break;
        case InputEvent::Kind::mouseMove:
            moveClamped(m, e.column, e.row);
            break;
        case InputEvent::Kind::wheel:
            m.wheelNotches += e.notches;
            break;
        case InputEvent::Kind::key:
        case InputEvent::Kind::paste:
            m.buttonDown[0] = m.buttonDown[1] = false;
            break;
    }
}

std::uint16_t mouseReset(Console& console) {
    if (!console.input->mousePresent()) {
        return 0;
    }
    MouseState& m = console.mouse;
    m.visibility = -1;
    m.pressCount[0] = m.pressCount[1] = 0;
    return 0xFFFF;
}

void mouseShow(Console& console) {
    console.mouse.visibility = std::min(console.mouse.visibility + 1, 0);
}

void mouseHide(Console& console) {
    --console.mouse.visibility;
}

bool mouseVisible(const Console& console) {
    return console.mouse.visibility == 0;
}

bool pressPending(const Console& console) {
    return console.mouse.pressCount[0] != 0 || console.mouse.pressCount[1] != 0;
}

void mousePoll(Console& console, MouseSample& sample) {
    pumpInput(console);
    MouseState& m = console.mouse;
    sample.column = static_cast<std::int16_t>(m.column);
    sample.row = static_cast<std::int16_t>(m.row);
    sample.leftPressed = m.pressCount[0] != 0 ? 1 : 0;
    sample.rightPressed = m.pressCount[1] != 0 ? 1 : 0;
    sample.wheel = static_cast<std::int16_t>(std::clamp(m.wheelNotches, -kMaxNotches, kMaxNotches));
    m.pressCount[0] = m.pressCount[1] = 0;
    m.wheelNotches = 0;
}

void mouseSetRange(Console& console, int xMin, int xMax, int yMin, int yMax) {
    MouseState& m = console.mouse;
    m.xMin = std::min(xMin, xMax);
    m.xMax = std::max(xMin, xMax);
    m.yMin = std::min(yMin, yMax);
    m.yMax = std::max(yMin, yMax);
    moveClamped(m, m.column, m.row);
}

bool leftButtonDown(Console& console) {
    pumpInput(console);
    letGoIfSilent(console);
    return console.mouse.buttonDown[0];
}

}  // namespace rink
