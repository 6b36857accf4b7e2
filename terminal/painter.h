#pragma once
// The 80 x 25 screen onto the terminal through its terminfo description: only
// the cells that differ from what the terminal shows, one combined colour
// change where the terminal speaks ANSI colours, the cheapest cursor move
// that the description offers (or the unchanged cells rewritten where that is
// cheaper), and line moves as region scrolls, kept to the moved rectangle's
// columns where the terminal has left and right margins.
#include <array>
#include <cstdint>
#include <string>

#include "console/damage.h"
#include "console/video_buffer.h"
#include "terminal/caps.h"
#include "terminal/colours.h"

namespace rink {

class TerminalPainter {
public:
    // Starts on a terminal of these capabilities, from an unknown screen.
    void begin(const TermCaps& caps, bool newlineKeepsColumn);
    // The terminal's height, for the full-screen scroll region.
    void setTerminalRows(int rows);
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
    // Full-screen scroll region, the terminal's own colours and character
    // set, as a shell expects.
    void leave();
    // The whole terminal blank, cursor at the top left.
    void clearScreen();
    // Everything gathered so far, in one write.
    void flush();
    // Everything gathered so far, handed over instead of written (for a test).
    std::string takeOutput();
    // What puts the scroll region back, for the restore after a crash.
    std::string regionReset() const;
    // The description names left and right margins: ask the terminal whether
    // it knows them (the mode's number is kLeftRightMarginMode).
    bool marginsNamed() const { return marginsNamed_; }
    // The terminal's answer: a scroll keeps to columns only once it is yes.
    void confirmMargins(bool known);

private:
    static constexpr int kUnknown = -1;

    struct Glyph {
        std::string text;
        bool alternate = false;  // a line of the alternate character set
    };

    void moveTo(int column, int row);
    std::string moveBytes(int column, int row) const;
    void narrowMargins(int right);
    void widenMargins();
    void useAlternateSet(bool on);
    void usePen(std::uint8_t attribute);
    void putCell(int column, int row, const VideoBuffer& target);
    void setRegion(int top, int bottom);
    void drawRow(int row, const VideoBuffer& target);
    void rewriteShortGap(int column, int row, const VideoBuffer& target);
    bool eraseRestOfRow(int column, int row, const VideoBuffer& target);
    Glyph glyphOf(const VideoBuffer& target, int column, int row) const;
    std::string sgrFor(std::uint8_t attribute) const;

    TermCaps caps_;
    ShownScreen shown_;  // what the terminal shows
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
    bool marginsNamed_ = false;         // the description names left and right margins
    bool margins_ = false;              // ... and the terminal has said it knows them
    int marginRight_ = kScreenColumns;  // the right margin set; the left is column 1
    int cursorVisible_ = kUnknown;
    bool lineDrawing_ = false;  // box drawing through the alternate set
    int alternateSet_ = kUnknown;
    int lines_ = kScreenRows;  // the terminal's height
};

}  // namespace rink
