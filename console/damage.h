#pragma once
// What a display shows, cell by cell, and the runs of cells in a row that
// differ from the screen to be shown: the one record that every display
// adapter keeps. The adapter decides how a run goes out, and what to do with
// the unchanged cells between two runs of a row (rewrite them or move over
// them); the record only says which cells changed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/video_buffer.h"

namespace rink {

struct ShownCell {
    std::uint8_t code = ' ';  // code page 437
    std::uint8_t attribute = 0;
};

// Columns first..last of one row, both changed, every cell between them too.
struct CellRun {
    int first;
    int last;
};

// A row's changed runs, left to right; at most every other cell starts one.
class RowRuns {
public:
    void add(int column);  // extends the last run or starts one; columns come in order
    std::span<const CellRun> runs() const { return std::span(runs_).first(count_); }
    bool empty() const { return count_ == 0; }

private:
    std::array<CellRun, (kScreenColumns + 1) / 2> runs_;  // only the first count_ are set
    std::size_t count_ = 0;
};

class ShownScreen {
public:
    ShownScreen() { forget(); }

    // Nothing the display shows is known: every cell counts as changed.
    void forget();
    void forgetRows(int top, int bottom);
    bool anythingKnown() const;

    // The cell is known to show what `target` has there.
    bool matches(const VideoBuffer& target, int column, int row) const;
    RowRuns changedRuns(const VideoBuffer& target, int row) const;

    // The display now shows target's cells there.
    void record(const VideoBuffer& target, int column, int row);
    void recordSpan(const VideoBuffer& target, int row, int first, int last);

    // The display moved rows y1..y2 of columns x1..x2 by `lines` (up when
    // positive); the rows it opened show `fill`, or something not known.
    void move(const ScrollHint& rect, std::optional<ShownCell> fill);

private:
    static constexpr std::int32_t kUnknown = -1;  // no cell value is negative
    static std::size_t indexOf(int column, int row) {
        return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
    }

    std::array<std::int32_t, kScreenColumns * kScreenRows> cells_{};
};

}  // namespace rink
