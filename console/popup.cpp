#include "console/popup.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>

namespace rink {

namespace {

// A whole-screen image and one byte more; only the outer rectangle is used.
constexpr std::size_t kSaveBytes = kVideoBytes + 1;
constexpr std::size_t kTitleMax = 255;
constexpr std::uint8_t kShadowAttr = 0x08;  // dark grey on black

// Double-line frame glyphs of code page 437.
struct FrameGlyphs {
    std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
constexpr FrameGlyphs kFrame{201, 205, 187, 186, 200, 188};

constexpr char kOutOfMemory[] = "Out of memory: cannot open a window.\n";

// There is no way on without the buffer: put the terminal back, say why, stop.
[[noreturn]] void stopOutOfMemory(Console& console) {
    endFullScreen(console);
    console.plain->writePlain(kOutOfMemory);
    std::exit(1);
}

// The bytes of the outer rectangle, row by row, at the same offsets in the
// screen and in the buffer.
void copyRect(const PopupWindow& w, const std::uint8_t* from, std::uint8_t* to) {
    const auto rowBytes = static_cast<std::size_t>((w.x2 - w.x1 + 1) * 2);
    for (int row = w.y1; row <= w.y2; ++row) {
        const std::size_t at = VideoBuffer::offsetOf(w.x1, row);
        std::copy_n(from + at, rowBytes, to + at);
    }
}

void saveRect(const Console& console, PopupWindow& w) {
    copyRect(w, console.video.bytes.data(), w.saveBuffer.get());
}

void restoreRect(Console& console, const PopupWindow& w) {
    copyRect(w, w.saveBuffer.get(), console.video.bytes.data());
}

void putAt(Console& console, int column, int row, std::uint8_t ch) {
    gotoCell(console, column, row);
    writeChar(console, ch);
}

void horizontalBorder(Console& console, const PopupWindow& w, int row, std::uint8_t left,
                      std::uint8_t right) {
    putAt(console, w.x1, row, left);
    for (int col = w.x1 + 1; col <= w.x2 - 2; ++col) {
        writeChar(console, kFrame.horizontal);
    }
    writeChar(console, right);
}

// The box in `colour` through the text output; the shadow straight into the
// attribute bytes, so that what lies under it stays readable.
void popupDrawFrame(Console& console, const PopupWindow& w) {
    setWindow(console, w.x1, w.y1, w.x2 - 1, w.y2 - 1);
    clearWindow(console);
    setWindow(console, w.x1, w.y1, w.x2, w.y2);

    horizontalBorder(console, w, w.y1, kFrame.topLeft, kFrame.topRight);
    for (int row = w.y1 + 1; row <= w.y2 - 2; ++row) {
        putAt(console, w.x1, row, kFrame.vertical);
        putAt(console, w.x2 - 1, row, kFrame.vertical);
        console.video.attrAt(w.x2, row) = kShadowAttr;
    }
    console.video.attrAt(w.x2, w.y2 - 1) = kShadowAttr;
    horizontalBorder(console, w, w.y2 - 1, kFrame.bottomLeft, kFrame.bottomRight);

    if (!w.title.empty()) {
        gotoCell(console, w.x1 + (w.x2 - w.x1) / 2 - 4, w.y1);
        writeChar(console, ' ');
        writeText(console, w.title);
        writeChar(console, ' ');
    }
    for (int col = w.x1 + 1; col <= w.x2; ++col) {
        console.video.attrAt(col, w.y2) = kShadowAttr;
    }
    console.attribute = w.colour;
}

}  // namespace

void popupInit(Console& console, PopupWindow& window, int x1, int y1, int x2, int y2,
               int foreground, int background, std::string_view title) {
    window.x1 = static_cast<std::uint8_t>(x1);
    window.y1 = static_cast<std::uint8_t>(y1);
    window.x2 = static_cast<std::uint8_t>(x2);
    window.y2 = static_cast<std::uint8_t>(y2);
    window.colour = static_cast<std::uint8_t>(foreground + 16 * background);
    window.title = std::string(title.substr(0, kTitleMax));
    window.savedAttr = console.attribute;
}

void popupOpen(Console& console, PopupWindow& window) {
    window.savedWindow = console.window;
    window.saveBuffer.reset(new (std::nothrow) std::uint8_t[kSaveBytes]);
    if (!window.saveBuffer) {
        stopOutOfMemory(console);
    }
    saveRect(console, window);
    console.attribute = window.colour;
    popupDrawFrame(console, window);
    setWindow(console, window.x1 + 1, window.y1 + 1, window.x2 - 2, window.y2 - 2);
}

void popupClose(Console& console, PopupWindow& window) {
    assert(window.saveBuffer && "popupClose without popupOpen");
    const TextWindow& w = window.savedWindow;
    setWindow(console, w.x1, w.y1, w.x2, w.y2);
    restoreRect(console, window);
    console.attribute = window.savedAttr;
    window.saveBuffer.reset();
}

}  // namespace rink
