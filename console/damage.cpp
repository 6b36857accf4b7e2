#include "console/damage.h"

#include <algorithm>
#include <cstdlib>

namespace rink {

namespace {

std::int32_t valueOf(const VideoBuffer& video, int column, int row) {
    return video.charAt(column, row) | (video.attrAt(column, row) << 8);
}

}  // namespace

void RowRuns::add(int column) {
    if (count_ > 0 && runs_[count_ - 1].last + 1 == column) {
        runs_[count_ - 1].last = column;
        return;
    }
    if (count_ < runs_.size()) {
        runs_[count_++] = {column, column};
    }
}

void ShownScreen::forget() {
    cells_.fill(kUnknown);
}

void ShownScreen::forgetRows(int top, int bottom) {
    for (int row = std::max(top, 1); row <= std::min(bottom, kScreenRows); ++row) {
        std::fill_n(&cells_[indexOf(1, row)], kScreenColumns, kUnknown);
    }
}

bool ShownScreen::anythingKnown() const {
    return std::any_of(cells_.begin(), cells_.end(), [](std::int32_t v) { return v != kUnknown; });
}

bool ShownScreen::matches(const VideoBuffer& target, int column, int row) const {
    return cells_[indexOf(column, row)] == valueOf(target, column, row);
}

RowRuns ShownScreen::changedRuns(const VideoBuffer& target, int row) const {
    RowRuns runs;
    for (int column = 1; column <= kScreenColumns; ++column) {
        if (!matches(target, column, row)) {
            runs.add(column);
        }
    }
    return runs;
}

void ShownScreen::record(const VideoBuffer& target, int column, int row) {
    cells_[indexOf(column, row)] = valueOf(target, column, row);
}

void ShownScreen::recordSpan(const VideoBuffer& target, int row, int first, int last) {
    for (int column = first; column <= last; ++column) {
        record(target, column, row);
    }
}

void ShownScreen::move(const ScrollHint& rect, std::optional<ShownCell> fill) {
    const auto width = static_cast<std::size_t>(rect.x2 - rect.x1 + 1);
    const int count = std::abs(rect.lines);
    const auto copyRow = [&](int from, int to) {
        std::copy_n(&cells_[indexOf(rect.x1, from)], width, &cells_[indexOf(rect.x1, to)]);
    };
    if (rect.lines > 0) {
        for (int row = rect.y1; row + count <= rect.y2; ++row) {
            copyRow(row + count, row);
        }
    } else {
        for (int row = rect.y2; row - count >= rect.y1; --row) {
            copyRow(row - count, row);
        }
    }
    const std::int32_t opened = fill ? fill->code | (fill->attribute << 8) : kUnknown;
    const int firstOpened = rect.lines > 0 ? rect.y2 + 1 - count : rect.y1;
    for (int row = firstOpened; row < firstOpened + count; ++row) {
        std::fill_n(&cells_[indexOf(rect.x1, row)], width, opened);
    }
}

}  // namespace rink
