#pragma once
// What a backend that writes cells into a console of its own (rather than
// bytes into a terminal) shares: the moves of rectangles done as the
// console's own scroll, and each row's changed cells, from its first changed
// cell to its last, in one call. What the console shows is the shared record
// of console/damage.h. The calls go through an interface, so that a test can
// count them on any system.
#include <span>

#include "console/damage.h"
#include "console/video_buffer.h"

namespace rink {

class ConsoleCalls {
public:
    virtual ~ConsoleCalls() = default;
    // Moves the rectangle by hint.lines rows (up when positive), the rows
    // it opens filled with `fill`; one call. False when it failed.
    virtual bool scroll(const ScrollHint& hint, ShownCell fill) = 0;
    // Writes these cells into a row from `column` on; one call.
    virtual bool writeRow(int column, int row, std::span<const ShownCell> cells) = 0;
};

class ScreenMirror {
public:
    // Nothing on the console is known: the next present writes every row.
    void forget() { shown_.forget(); }
    // Brings the console from what it shows to `target`: the scrolls first,
    // then each row's cells from its first to its last that differ.
    void present(const VideoBuffer& target, std::span<const ScrollHint> scrolls,
                 ConsoleCalls& calls);
    // The two halves of a present: a moved rectangle as the console's own
    // scroll, and the cells that differ.
    void scroll(const ScrollHint& hint, ConsoleCalls& calls);
    void draw(const VideoBuffer& target, ConsoleCalls& calls);

private:
    ShownScreen shown_;
};

}  // namespace rink
