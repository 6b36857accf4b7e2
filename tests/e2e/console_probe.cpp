// A small program over the real console layer and the terminal backend, for
// the end-to-end tests and the terminal benchmark: it proves glyphs, colours,
// keys, the mouse, scrolling and the terminal's restoration without the editor.
//
//   console_probe            glyphs and colours; echoes keys and mouse polls
//   console_probe --scroll   a filled table area that Down and Up scroll by one line
//   console_probe --scroll-arrows   the same with arrows in column 75, outside the
//                                   scrolled rectangle, as on the roster screen
//
// F10 ends both, printing "Probe finished." on the normal screen.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/mouse.h"
#include "terminal/backend.h"

namespace {

using rink::Console;

constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kDown = 80;

// The table area of the roster screen: rows 3..23, columns 1..73, with
// arrows in column 75 that a scroll of the rectangle must leave in place.
constexpr int kFirstRow = 3;
constexpr int kLastRow = 23;
constexpr int kLastColumn = 73;
constexpr int kArrowColumn = 75;

void writeAt(Console& console, int column, int row, std::string_view text) {
    rink::gotoCell(console, column, row);
    rink::writeText(console, text);
}

void writeAttributed(Console& console, int column, int row, std::uint8_t ch, int fg, int bg) {
    rink::setTextColour(console, fg);
    rink::setBackground(console, bg);
    rink::gotoCell(console, column, row);
    rink::writeChar(console, ch);
}

// Row 1: ┼ │ light grey on blue (17h), ↑ ▲ white on red (4Fh), "BLINK"
// blinking yellow on black (8Eh). Rows 15..18: all 256 codes, 64 a row.
void drawGlyphScreen(Console& console) {
    writeAttributed(console, 1, 1, 197, 7, 1);
    writeAttributed(console, 2, 1, 179, 7, 1);
    writeAttributed(console, 3, 1, 24, 15, 4);
    writeAttributed(console, 4, 1, 30, 15, 4);
    rink::setTextColour(console, 16 + 14);
    rink::setBackground(console, 0);
    writeAt(console, 6, 1, "BLINK");
    rink::setTextColour(console, 7);
    // Written into video memory directly: code 7 written through the
    // console would ring the bell instead of showing its glyph.
    for (int code = 0; code < 256; ++code) {
        const int column = 1 + code % 64;
        const int row = 15 + code / 64;
        console.video.charAt(column, row) = static_cast<std::uint8_t>(code);
        console.video.attrAt(column, row) = 0x07;
    }
}

std::string tableLine(int number) {
    char head[16];
    std::snprintf(head, sizeof head, "Line %03d ", number % 1000);
    std::string line = head;
    for (int i = 0; static_cast<int>(line.size()) < kLastColumn; ++i) {
        line.push_back(static_cast<char>('a' + (number + i) % 26));
    }
    return line;
}

void drawArrows(Console& console) {
    const std::uint8_t arrows[4] = {30, 31, 24, 25};
    const int rows[4] = {9, 10, 12, 13};
    rink::setBackground(console, 1);
    for (int i = 0; i < 4; ++i) {
        rink::gotoCell(console, kArrowColumn, rows[i]);
        rink::writeChar(console, arrows[i]);
    }
    rink::setBackground(console, 0);
}

int runScroll(Console& console, bool arrows) {
    int top = 1;
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        writeAt(console, 1, row, tableLine(top + row - kFirstRow));
    }
    if (arrows) {
        drawArrows(console);
    }
    rink::gotoCell(console, rink::kScreenColumns + 1, rink::kScreenRows);
    for (;;) {
        rink::waitForInput(console, -1);
        while (rink::keyAvailable(console)) {
            if (rink::readKey(console) != 0) {
                continue;
            }
            const std::uint8_t scan = rink::readKey(console);
            if (scan == kF10) {
                return 0;
            }
            if (scan == kDown) {
                ++top;
                rink::scrollRectUp(console, 1, kFirstRow, kLastColumn, kLastRow);
                writeAt(console, 1, kLastRow, tableLine(top + kLastRow - kFirstRow));
            } else if (scan == kUp && top > 1) {
                --top;
                rink::scrollRectDown(console, 1, kFirstRow, kLastColumn, kLastRow);
                writeAt(console, 1, kFirstRow, tableLine(top));
            }
            rink::gotoCell(console, rink::kScreenColumns + 1, rink::kScreenRows);
        }
    }
}

// Echoes, on rows 20 and 21, the key codes read in the last pass and the
// last mouse poll; 'c' shows the cursor at (10, 22), any other key hides it.
int runEcho(Console& console, bool hasMouse) {
    drawGlyphScreen(console);
    if (!hasMouse) {
        writeAt(console, 1, 24, "NO MOUSE");
    }
    rink::gotoCell(console, rink::kScreenColumns + 1, rink::kScreenRows);
    int leftPresses = 0;
    int rightPresses = 0;
    bool cursorShown = false;
    for (;;) {
        rink::waitForInput(console, -1);
        std::string keys;
        while (rink::keyAvailable(console)) {
            const std::uint8_t code = rink::readKey(console);
            keys += " " + std::to_string(code);
            if (code == 0) {
                const std::uint8_t scan = rink::readKey(console);
                keys += " " + std::to_string(scan);
                if (scan == kF10) {
                    return 0;
                }
            } else {
                cursorShown = code == 'c';
            }
        }
        rink::MouseSample sample;
        rink::mousePoll(console, sample);
        const bool down = rink::leftButtonDown(console);
        leftPresses += sample.leftPressed;
        rightPresses += sample.rightPressed;
        if (!keys.empty()) {
            std::string line = "KEYS:" + keys;
            line.resize(60, ' ');
            writeAt(console, 1, 20, line);
        }
        char mouse[80];
        std::snprintf(mouse, sizeof mouse,
                      "MOUSE: col=%d row=%d pressed=%d down=%d presses=%d right=%d", sample.column,
                      sample.row, sample.leftPressed, down ? 1 : 0, leftPresses, rightPresses);
        std::string line = mouse;
        line.resize(70, ' ');
        writeAt(console, 1, 21, line);
        if (cursorShown) {
            rink::gotoCell(console, 10, 22);
        } else {
            rink::gotoCell(console, rink::kScreenColumns + 1, rink::kScreenRows);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    rink::TerminalBackend backend;
    Console console(backend);
    const bool hasMouse = rink::mouseReset(console) != 0;
    rink::beginFullScreen(console);
    // As the editor's start-up does: blank cells are light grey on black.
    rink::clearWindow(console);
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const int code = mode == "--scroll"          ? runScroll(console, false)
                     : mode == "--scroll-arrows" ? runScroll(console, true)
                                                 : runEcho(console, hasMouse);
    rink::endFullScreen(console);
    rink::writeText(console, "Probe finished.");
    rink::lineEnd(console);
    rink::flushPlainText(console);
    return code;
}
