#pragma once
// The 80 x 25 screen onto the terminal through its terminfo description: only
// the cells that differ from what the terminal shows, one combined colour
// change where the terminal speaks ANSI colours, the cheapest cursor move
// that the description offers, and line moves as region scrolls.
#include <array>
#include <cstdint>
#include <string>

#include "console/video_buffer.h"
#include "terminal/colours.h"

namespace rink {

class TerminalPainter {
public:
    // Reads the capabilities of the terminal the library has set up.
    void begin(ColourDepth depth, bool newlineKeepsColumn);
    // Nothing on the terminal is known any more (a resize, a cleared screen).
    void forget();
    // Not even the cursor's visibility (the terminal was the shell's meanwhile).
    void forgetAll();
    // Moves the shown lines of the hint's rows as the console moved them.
    void scroll(const ScrollHint& hint, const VideoBuffer& target);
    void draw(const VideoBuffer& target);
    void placeCursor(int column, int row);
    void showCursor(bool visible);
    // Blank screen in the terminal's own colours, with the text at the top left.
    void notice(const char* text);
    void bell();
    // Full-screen scroll region and the terminal's own colours, as a shell expects.
    void leave();
    // Everything gathered so far, in one write.
    void flush();
    // What puts the scroll region back, for the restore after a crash.
    std::string regionReset() const;

private:
    static constexpr std::uint16_t kUnknownCell = 0xFFFF;
    static constexpr int kUnknown = -1;

    void moveTo(int column, int row);
    void usePen(std::uint8_t attribute);
    void putCell(int column, int row, const VideoBuffer& target);
    void setRegion(int top, int bottom);
    void rewriteShortGap(int column, int row, const VideoBuffer& target);
    bool eraseRestOfRow(int column, int row, const VideoBuffer& target);
    std::string glyphOf(const VideoBuffer& target, int column, int row) const;
    std::string sgrFor(std::uint8_t attribute) const;

    std::array<std::uint16_t, kScreenColumns * kScreenRows> shown_{};
    std::string out_;
    ColourDepth depth_ = ColourDepth::none;
    bool ansiColours_ = false;
    bool backgroundErase_ = false;  // erased and scrolled-in cells take the pen's background
    bool newlineKeepsColumn_ = false;
    int penAttribute_ = kUnknown;
    int column_ = kUnknown;  // the terminal's cursor, 1-based; unknown after a write at column 80
    int row_ = kUnknown;
    int regionTop_ = kUnknown;
    int regionBottom_ = kUnknown;
    int cursorVisible_ = kUnknown;
};

}  // namespace rink
