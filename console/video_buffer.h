#pragma once
// The 80 x 25 colour text screen, or its compact form of 24 rows: the one
// truth of what the user sees.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rink {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// A display of exactly 24 rows shows the compact screen, one table row shorter.
inline constexpr int kCompactScreenRows = 24;
inline constexpr int kRowBytes = kScreenColumns * 2;
inline constexpr int kVideoBytes = kRowBytes * kScreenRows;

// Row-major cells, character byte then attribute byte, 160 bytes a row,
// laid out exactly like the colour text screen's memory.
struct VideoBuffer {
    std::array<std::uint8_t, kVideoBytes> bytes{};
    // The rows of the screen, 25 or 24; a row below it is no part of it: no
    // display shows it, and nothing writes it while the screen is shorter.
    int rows = kScreenRows;

    // Byte offset of the cell at column, row (both counted from 1).
    static constexpr std::size_t offsetOf(int column, int row) {
        return static_cast<std::size_t>((row - 1) * kRowBytes + (column - 1) * 2);
    }
    std::uint8_t& charAt(int column, int row) { return bytes[offsetOf(column, row)]; }
    std::uint8_t& attrAt(int column, int row) { return bytes[offsetOf(column, row) + 1]; }
    std::uint8_t charAt(int column, int row) const { return bytes[offsetOf(column, row)]; }
    std::uint8_t attrAt(int column, int row) const { return bytes[offsetOf(column, row) + 1]; }
};

// A one-line move of a rectangle, kept so that a display adapter can turn it
// into a terminal scroll instead of repainting every moved row.
struct ScrollHint {
    int x1 = 1, y1 = 1, x2 = kScreenColumns, y2 = kScreenRows;  // 1-based, inclusive
    int lines = 1;                                              // > 0 up, < 0 down
};

}  // namespace rink
