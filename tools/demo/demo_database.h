#pragma once
// An invented database for demonstrations and tests: both files, complete,
// the same bytes for the same seed on every machine.
#include <cstdint>
#include <vector>

namespace rink::demo {

inline constexpr std::size_t kAttFileSize = 12480;
inline constexpr std::size_t kKeyFileSize = 35048;

struct DemoFiles {
    std::vector<std::uint8_t> att;  // ATT.DB, 12,480 bytes
    std::vector<std::uint8_t> key;  // KEY.DB, 35,048 bytes
};

DemoFiles makeDemoDatabase(std::uint32_t seed);

// The non-zero filler of a byte that the editor never interprets, distinct
// by file, record and byte, so that tests can see such bytes survive.
std::uint8_t fillerByte(std::uint32_t seed, int file, int record, int byte);

}  // namespace rink::demo
