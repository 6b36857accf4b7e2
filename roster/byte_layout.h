#pragma once
// The layout of this program's own files (the journal, the recovery file):
// little-endian numbers, and a CRC-32 (the polynomial of zip and PNG) that
// tells a whole copy from a damaged one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rink {

inline constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

inline std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        c = kCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// A number of `bytes` bytes, lowest first.
inline void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The number of `bytes` bytes at `at`, which moves past it; the caller has
// checked that they are there.
inline std::uint64_t getNumber(const std::vector<std::uint8_t>& in, std::size_t& at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[at++]) << (8 * i);
    }
    return value;
}

}  // namespace rink
