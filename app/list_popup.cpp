#include "app/list_popup.h"

#include <algorithm>
#include <cstdint>

#include "console/key_codes.h"
#include "console/size_notice.h"
#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

// The inside of a look: the frame takes a cell each side, the shadow one more
// on the right and below.
struct Inside {
    int x1, y1, x2, y2;
    int width() const { return x2 - x1 + 1; }
    int listRows() const { return y2 - y1; }  // the last row holds the hint
};

Inside insideOf(const PopupLook& look) {
    return {look.x1 + 1, look.y1 + 1, look.x2 - 2, look.y2 - 2};
}

void writeLine(Console& console, int column, int row, std::string_view text, int width) {
    setCursor(console, column, row);
    const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < shown; ++i) {
        writeGlyph(console, static_cast<std::uint8_t>(text[i]));
    }
    for (std::size_t i = shown; i < static_cast<std::size_t>(width); ++i) {
        writeChar(console, ' ');
    }
}

struct ListView {
    std::size_t current;
    std::size_t first;  // the line on the inside's first row
};

// The pointer shows only while the list waits: the window is drawn, opened
// and closed with it hidden, so that no cell under it is saved or restored
// with the pointer's mark in it.
class PointerShown {
public:
    explicit PointerShown(Console& console) : console_(console) { mouseShow(console_); }
    ~PointerShown() { mouseHide(console_); }
    PointerShown(const PointerShown&) = delete;
    PointerShown& operator=(const PointerShown&) = delete;

private:
    Console& console_;
};

void draw(Console& console, const ListPopup& list, const ListView& view) {
    const Inside in = insideOf(list.look);
    for (int r = 0; r < in.listRows(); ++r) {
        const std::size_t i = view.first + static_cast<std::size_t>(r);
        const bool bar = i == view.current;
        if (bar) {
            setTextColour(console, kBlack);
            setBackground(console, kLightGrey);
        }
        writeLine(console, in.x1, in.y1 + r, i < list.lines.size() ? list.lines[i] : "",
                  in.width());
        if (bar) {
            setTextColour(console, list.look.foreground);
            setBackground(console, list.look.background);
        }
    }
    writeLine(console, in.x1, in.y2, list.hint, in.width());
    hideCursor(console);
}

std::size_t firstShowing(std::size_t current, std::size_t first, std::size_t rows) {
    if (current < first) {
        return current;
    }
    return current >= first + rows ? current + 1 - rows : first;
}

// A letter (or a blank after letters) typed to jump to the line it starts;
// true when the key was one. Any other key ends what was typed.
bool typedJump(const ListPopup& list, std::uint8_t code, std::string& typed, ListView& view,
               std::size_t last) {
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    // A blank after letters goes on with them ("NY R"), where a line has it.
    if (code == ' ' && !typed.empty() && list.jump && list.jump(typed + ' ')) {
        typed.push_back(' ');
        return true;
    }
    if (letter && list.jump) {
        typed.push_back(static_cast<char>(code));
        std::optional<std::size_t> to = list.jump(typed);
        if (!to) {
            typed = std::string(1, static_cast<char>(code));
            to = list.jump(typed);
        }
        if (to) {
            view.current = std::min(*to, last);
        }
        return true;
    }
    typed.clear();
    return false;
}

// An arrow, page or end key's move of the current line.
void moveByScan(std::uint8_t scan, std::size_t rows, std::size_t last, ListView& view) {
    const std::size_t page = rows > 1 ? rows - 1 : 1;
    if (scan == kUpScan && view.current > 0) {
        --view.current;
    } else if (scan == kDownScan && view.current < last) {
        ++view.current;
    } else if (scan == kPageUpScan) {
        view.current = view.current > page ? view.current - page : 0;
    } else if (scan == kPageDownScan) {
        view.current = std::min(view.current + page, last);
    } else if (scan == kHomeScan) {
        view.current = 0;
    } else if (scan == kEndScan) {
        view.current = last;
    }
}

std::optional<std::size_t> chooseInWindow(Console& console, MouseSample& sample,
                                          const ListPopup& list) {
    const Inside in = insideOf(list.look);
    const auto rows = static_cast<std::size_t>(in.listRows());
    const std::size_t last = list.lines.empty() ? 0 : list.lines.size() - 1;
    ListView view{std::min(list.current, last), 0};
    view.first = firstShowing(view.current, 0, rows);
    std::string typed;

    // Keys typed ahead must not act in the window the moment it opens.
    while (keyAvailable(console)) {
        readKey(console);
    }
    const PointerHidden hidden(console);
    const OpenPopup popup(console, list.look);
    mousePoll(console, sample);  // presses from before it opened
    for (;;) {
        view.first = firstShowing(view.current, view.first, rows);
        draw(console, list, view);
        {
            const PointerShown shown(console);
            while (!keyAvailable(console) && !pressPending(console)) {
                waitForInput(console, -1);
            }
        }
        mousePoll(console, sample);
        if (sample.leftPressed > 0 && !list.lines.empty()) {
            const int r = sample.row - in.y1;
            const std::size_t i = view.first + static_cast<std::size_t>(std::max(r, 0));
            if (sample.column >= in.x1 && sample.column <= in.x2 && r >= 0 && r < in.listRows() &&
                i < list.lines.size()) {
                return i;
            }
            continue;  // a click elsewhere does nothing
        }
        if (!keyAvailable(console)) {
            continue;
        }
        if (sizeNoticeShown(console)) {
            return std::nullopt;  // F10 or Ctrl-Q, for the main loop to leave with
        }
        const std::uint8_t code = readKey(console);
        if (code == kEscKey) {
            return std::nullopt;
        }
        if (code == kEnterKey && !list.lines.empty()) {
            return view.current;
        }
        if (typedJump(list, code, typed, view, last)) {
            continue;
        }
        if (code != kExtendedKey) {
            continue;
        }
        moveByScan(readKey(console), rows, last, view);
    }
}

}  // namespace

std::optional<std::size_t> chooseFromList(Console& console, MouseSample& sample,
                                          const ListPopup& list) {
    const std::optional<std::size_t> chosen = chooseInWindow(console, sample, list);
    // The click that chose, or any made over the window, does nothing more.
    mousePoll(console, sample);
    hideCursor(console);
    return chosen;
}

}  // namespace rink
