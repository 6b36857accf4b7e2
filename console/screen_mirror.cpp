#include "console/screen_mirror.h"

#include <algorithm>
#include <cstdlib>

namespace rink {

namespace {

// Rows the console's scroll opens are blank on black, as the screen's own.
constexpr MirrorCell kOpenedCell{' ', 0x00};

bool usable(const ScrollHint& h) {
    const int height = h.y2 - h.y1 + 1;
    return h.x1 >= 1 && h.x2 <= kScreenColumns && h.x1 <= h.x2 && h.y1 >= 1 &&
           h.y2 <= kScreenRows && height > 1 && h.lines != 0 && std::abs(h.lines) < height;
}

}  // namespace

void ScreenMirror::moveShown(const ScrollHint& h, MirrorCell fill) {
    const auto width = static_cast<std::size_t>((h.x2 - h.x1 + 1) * 2);
    const int count = std::abs(h.lines);
    const auto copyRow = [&](int from, int to) {
        std::copy_n(&shown_.bytes[VideoBuffer::offsetOf(h.x1, from)], width,
                    &shown_.bytes[VideoBuffer::offsetOf(h.x1, to)]);
    };
    if (h.lines > 0) {
        for (int row = h.y1; row + count <= h.y2; ++row) {
            copyRow(row + count, row);
        }
    } else {
        for (int row = h.y2; row - count >= h.y1; --row) {
            copyRow(row - count, row);
        }
    }
    const int firstOpened = h.lines > 0 ? h.y2 + 1 - count : h.y1;
    for (int row = firstOpened; row < firstOpened + count; ++row) {
        for (int column = h.x1; column <= h.x2; ++column) {
            shown_.charAt(column, row) = fill.code;
            shown_.attrAt(column, row) = fill.attribute;
        }
    }
}

void ScreenMirror::present(const VideoBuffer& target, std::span<const ScrollHint> scrolls,
                           ConsoleCalls& calls) {
    for (const ScrollHint& hint : scrolls) {
        if (!known_) {
            break;  // every row is written anyway
        }
        if (!usable(hint) || !calls.scroll(hint, kOpenedCell)) {
            known_ = false;
            break;
        }
        moveShown(hint, kOpenedCell);
    }
    std::array<MirrorCell, kScreenColumns> cells{};
    for (int row = 1; row <= kScreenRows; ++row) {
        int first = 0;
        int last = 0;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const std::size_t at = VideoBuffer::offsetOf(column, row);
            const bool same = known_ && target.bytes[at] == shown_.bytes[at] &&
                              target.bytes[at + 1] == shown_.bytes[at + 1];
            if (!same) {
                first = first == 0 ? column : first;
                last = column;
            }
        }
        if (first == 0) {
            continue;
        }
        for (int column = first; column <= last; ++column) {
            cells[static_cast<std::size_t>(column - first)] = {target.charAt(column, row),
                                                               target.attrAt(column, row)};
        }
        if (!calls.writeRow(first, row,
                            std::span(cells).first(static_cast<std::size_t>(last - first + 1)))) {
            // What the console holds is not known: write all of it next time.
            known_ = false;
            shown_ = target;
            return;
        }
    }
    shown_ = target;
    known_ = true;
}

}  // namespace rink
