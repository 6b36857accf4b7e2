#include "console/screen_mirror.h"

#include <array>
#include <cstdlib>

namespace rink {

namespace {

// Rows the console's scroll opens are blank on black, as the screen's own.
constexpr ShownCell kOpenedCell{' ', 0x00};

bool usable(const ScrollHint& h) {
    const int height = h.y2 - h.y1 + 1;
    return h.x1 >= 1 && h.x2 <= kScreenColumns && h.x1 <= h.x2 && h.y1 >= 1 &&
           h.y2 <= kScreenRows && height > 1 && h.lines != 0 && std::abs(h.lines) < height;
}

}  // namespace

void ScreenMirror::present(const VideoBuffer& target, std::span<const ScrollHint> scrolls,
                           ConsoleCalls& calls) {
    for (const ScrollHint& hint : scrolls) {
        scroll(hint, calls);
    }
    draw(target, calls);
}

void ScreenMirror::scroll(const ScrollHint& hint, ConsoleCalls& calls) {
    if (!shown_.anythingKnown()) {
        return;  // every row is written anyway
    }
    if (!usable(hint) || !calls.scroll(hint, kOpenedCell)) {
        shown_.forget();
        return;
    }
    shown_.move(hint, kOpenedCell);
}

void ScreenMirror::draw(const VideoBuffer& target, ConsoleCalls& calls) {
    std::array<ShownCell, kScreenColumns> cells{};
    for (int row = 1; row <= target.rows; ++row) {
        const RowRuns changed = shown_.changedRuns(target, row);
        if (changed.empty()) {
            continue;
        }
        // The gaps between the runs go too: one call for the row.
        const int first = changed.runs().front().first;
        const int last = changed.runs().back().last;
        for (int column = first; column <= last; ++column) {
            cells[static_cast<std::size_t>(column - first)] = {target.charAt(column, row),
                                                               target.attrAt(column, row)};
        }
        if (!calls.writeRow(first, row,
                            std::span(cells).first(static_cast<std::size_t>(last - first + 1)))) {
            // What the console holds is not known: write all of it next time.
            shown_.forget();
            return;
        }
        shown_.recordSpan(target, row, first, last);
    }
}

}  // namespace rink
