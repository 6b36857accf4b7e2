#include "console/console.h"

#include <algorithm>
#include <span>

#include "console/size_notice.h"

namespace rink {

namespace {

constexpr std::uint8_t kBlankAttr = 0x00;

bool cursorInWindow(const Console& c) {
    return c.cursor.column >= c.window.x1 && c.cursor.column <= c.window.x2 &&
           c.cursor.row >= c.window.y1 && c.cursor.row <= c.window.y2;
}

void moveRowsUp(VideoBuffer& v, int x1, int y1, int x2, int y2, std::uint8_t attr) {
    const auto width = static_cast<std::size_t>((x2 - x1 + 1) * 2);
    for (int row = y1; row < y2; ++row) {
        std::copy_n(&v.bytes[VideoBuffer::offsetOf(x1, row + 1)], width,
                    &v.bytes[VideoBuffer::offsetOf(x1, row)]);
    }
    for (int col = x1; col <= x2; ++col) {
        v.charAt(col, y2) = ' ';
        v.attrAt(col, y2) = attr;
    }
}

void moveRowsDown(VideoBuffer& v, int x1, int y1, int x2, int y2, std::uint8_t attr) {
    const auto width = static_cast<std::size_t>((x2 - x1 + 1) * 2);
    for (int row = y2; row > y1; --row) {
        std::copy_n(&v.bytes[VideoBuffer::offsetOf(x1, row - 1)], width,
                    &v.bytes[VideoBuffer::offsetOf(x1, row)]);
    }
    for (int col = x1; col <= x2; ++col) {
        v.charAt(col, y1) = ' ';
        v.attrAt(col, y1) = attr;
    }
}

void scrollWindowUp(Console& c) {
    const TextWindow& w = c.window;
    moveRowsUp(c.video, w.x1, w.y1, w.x2, w.y2, c.attribute);
    c.scrolls.push_back({w.x1, w.y1, w.x2, w.y2, 1});
}

// The scrolls, a cursor to hide before the cells, the changed cells, a
// cursor to show once they stand, and one flush.
void presentFrame(DisplayPort& display, const VideoBuffer& video, CursorState cursor,
                  std::span<const ScrollHint> scrolls) {
    for (const ScrollHint& hint : scrolls) {
        display.scrollRegion(hint, video);
    }
    const bool visible = cursor.column >= 1 && cursor.column <= kScreenColumns && cursor.row >= 1 &&
                         cursor.row <= video.rows;
    if (!visible) {
        display.setCursor(cursor);
    }
    display.writeChanges(video);
    if (visible) {
        display.setCursor(cursor);
    }
    display.flush();
}

void recordPlain(Console& c, std::uint8_t ch) {
    if (!c.display->inScreen()) {
        c.plainText.push_back(static_cast<char>(ch));
    }
}

}  // namespace

int screenRowsFor(DisplaySize size) {
    if (size.columns < kScreenColumns || size.rows < kCompactScreenRows) {
        return 0;
    }
    return size.rows == kCompactScreenRows ? kCompactScreenRows : kScreenRows;
}

void setScreenRows(Console& c, int rows) {
    c.video.rows = rows == kCompactScreenRows ? kCompactScreenRows : kScreenRows;
    c.window = {1, 1, kScreenColumns, c.video.rows};
    c.cursor = {1, 1};
}

void setTextColour(Console& c, int colour) {
    const int fg = colour >= 16 ? ((colour & 0x0F) | 0x80) : (colour & 0x0F);
    c.attribute = static_cast<std::uint8_t>((c.attribute & 0x70) | fg);
}

void setBackground(Console& c, int colour) {
    c.attribute = static_cast<std::uint8_t>((c.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void setWindow(Console& c, int x1, int y1, int x2, int y2) {
    x1 = std::clamp(x1, 1, kScreenColumns);
    x2 = std::clamp(x2, x1, kScreenColumns);
    y1 = std::clamp(y1, 1, c.video.rows);
    y2 = std::clamp(y2, y1, c.video.rows);
    c.window = {x1, y1, x2, y2};
    c.cursor = {x1, y1};
}

void clearWindow(Console& c) {
    const TextWindow& w = c.window;
    for (int row = w.y1; row <= w.y2; ++row) {
        for (int col = w.x1; col <= w.x2; ++col) {
            c.video.charAt(col, row) = ' ';
            c.video.attrAt(col, row) = c.attribute;
        }
    }
    c.cursor = {w.x1, w.y1};
    if (!c.display->inScreen() && w.x1 == 1 && w.y1 == 1 && w.x2 == kScreenColumns &&
        w.y2 == c.video.rows) {
        c.plainText.clear();
    }
}

void gotoCell(Console& c, int column, int row) {
    c.cursor = {std::clamp(column, 1, kScreenColumns + 1), std::clamp(row, 1, c.video.rows)};
}

int cursorColumnInWindow(const Console& c) {
    return c.cursor.column - c.window.x1 + 1;
}

int cursorRowInWindow(const Console& c) {
    return c.cursor.row - c.window.y1 + 1;
}

void writeChar(Console& c, std::uint8_t ch) {
    if (ch == kBell) {
        if (c.display->inScreen()) {
            c.bell->bell();
        }
        recordPlain(c, ch);
        return;
    }
    writeGlyph(c, ch);
}

void writeGlyph(Console& c, std::uint8_t ch) {
    // A cursor parked outside the window (the hidden position) writes from the
    // window's next line start, as the console would after a wrap.
    if (!cursorInWindow(c)) {
        c.cursor.column = std::clamp(c.cursor.column, c.window.x1, c.window.x2 + 1);
        c.cursor.row = std::clamp(c.cursor.row, c.window.y1, c.window.y2);
    }
    if (c.cursor.column > c.window.x2) {
        lineEnd(c);
    }
    c.video.charAt(c.cursor.column, c.cursor.row) = ch;
    c.video.attrAt(c.cursor.column, c.cursor.row) = c.attribute;
    recordPlain(c, ch);
    ++c.cursor.column;
}

void writeText(Console& c, std::string_view text) {
    for (char ch : text) {
        writeChar(c, static_cast<std::uint8_t>(ch));
    }
}

void lineEnd(Console& c) {
    c.cursor.column = c.window.x1;
    if (c.cursor.row >= c.window.y2) {
        c.cursor.row = c.window.y2;
        scrollWindowUp(c);
    } else {
        ++c.cursor.row;
    }
    recordPlain(c, '\n');
}

void scrollRectUp(Console& c, int x1, int y1, int x2, int y2) {
    moveRowsUp(c.video, x1, y1, x2, y2, kBlankAttr);
    c.scrolls.push_back({x1, y1, x2, y2, 1});
}

void scrollRectDown(Console& c, int x1, int y1, int x2, int y2) {
    moveRowsDown(c.video, x1, y1, x2, y2, kBlankAttr);
    c.scrolls.push_back({x1, y1, x2, y2, -1});
}

bool pumpInput(Console& c) {
    followDisplaySize(c);
    InputEvent e;
    bool arrived = false;
    while (c.input->readInput(e)) {
        if (c.notice.shown && !passesSizeNotice(e, c.notice.answers, c.notice.escCloses)) {
            continue;
        }
        arrived = true;
        switch (e.kind) {
            case InputEvent::Kind::key:
                c.keys.push_back({e.code});
                if (e.code == 0) {
                    c.keys.push_back({e.scan});
                }
                applyMouseEvent(c, e);  // a key lets go of a held button
                break;
            case InputEvent::Kind::paste:
                c.keys.push_back({e.code, true, e.pasteStart});
                applyMouseEvent(c, e);
                break;
            case InputEvent::Kind::mousePress:
            case InputEvent::Kind::mouseRelease:
            case InputEvent::Kind::mouseMove:
            case InputEvent::Kind::wheel:
                applyMouseEvent(c, e);
                break;
        }
    }
    return arrived;
}

bool keyAvailable(Console& c) {
    pumpInput(c);
    while (!c.keys.empty() && c.keys.front().pasted) {
        if (c.keys.front().pasteStart && c.display->inScreen()) {
            c.bell->bell();
        }
        c.keys.pop_front();
    }
    return !c.keys.empty();
}

std::uint8_t readKey(Console& c) {
    while (!keyAvailable(c)) {
        waitForInput(c, -1);
    }
    const std::uint8_t code = c.keys.front().code;
    c.keys.pop_front();
    return code;
}

bool fieldInputAvailable(Console& c) {
    pumpInput(c);
    return !c.keys.empty();
}

QueuedKey readFieldInput(Console& c) {
    while (!fieldInputAvailable(c)) {
        waitForInput(c, -1);
    }
    const QueuedKey next = c.keys.front();
    c.keys.pop_front();
    return next;
}

void dropRestOfPaste(Console& c) {
    pumpInput(c);
    while (!c.keys.empty() && c.keys.front().pasted && !c.keys.front().pasteStart) {
        c.keys.pop_front();
    }
}

void unreadKey(Console& c, std::uint8_t code) {
    c.keys.push_front(QueuedKey{code});
}

void presentScreen(Console& c) {
    followDisplaySize(c);
    if (c.notice.shown) {
        const DisplaySize size = c.display->displaySize();
        const std::vector<std::string> lines = sizeNoticeLines(
            c.display->displayName(), size, c.notice.question, c.display->sizeAdvice(size));
        c.display->showNotice(lines);
    } else if (c.display->inScreen()) {
        presentFrame(*c.display, c.video, c.cursor, c.scrolls);
    }
    c.scrolls.clear();
}

void waitForInput(Console& c, int timeoutMs) {
    // What arrives while the screen is brought up to date ends the wait at once.
    const bool arrived = pumpInput(c);
    const int due = c.idle.run != nullptr ? c.idle.run(c.idle.context) : -1;
    presentScreen(c);
    if (!arrived && c.keys.empty()) {
        const bool both = timeoutMs >= 0 && due >= 0;
        c.input->waitForInput(both ? std::min(timeoutMs, due) : std::max(timeoutMs, due));
    }
}

IdleWorkSet::IdleWorkSet(Console& console, IdleWork work)
    : console_(console), previous_(console.idle) {
    console_.idle = work;
}

IdleWorkSet::~IdleWorkSet() {
    console_.idle = previous_;
}

std::int64_t clockHundredths(Console& c) {
    return c.clock->monotonicMs() / 10;
}

std::int64_t tickClockHundredths(Console& c) {
    // 18.2 ticks a second: a tick is 10000 / 182 ms, and the reading moves on
    // by whole ticks only.
    const std::int64_t ticks = c.clock->monotonicMs() * 182 / 10000;
    return ticks * 1000 / 182;
}

void beginFullScreen(Console& c) {
    // The first screen covers whatever start-up printed, as on the text screen.
    c.plainText.clear();
    c.scrolls.clear();
    c.display->beginScreen();
}

void endFullScreen(Console& c) {
    if (c.display->inScreen()) {
        presentScreen(c);
        c.display->endScreen();
    }
    c.plainText.clear();
}

void writeSystemText(Console& c, std::string_view bytes) {
    if (c.display->inScreen()) {
        writeText(c, bytes);
        return;
    }
    flushPlainText(c);
    writeText(c, bytes);
    c.plainText.clear();
    c.plain->writePlainBytes(bytes);
}

void flushPlainText(Console& c) {
    if (!c.plainText.empty()) {
        c.plain->writePlain(c.plainText);
        c.plainText.clear();
    }
}

}  // namespace rink
