#pragma once
// A screen in which neighbouring cells differ in character and attribute, so
// that a byte drawn, saved or restored one cell off shows up in a comparison.
#include <cstddef>
#include <cstdint>

#include "console/video_buffer.h"

namespace rink::test {

inline void paintPattern(VideoBuffer& video) {
    for (std::size_t cell = 0; cell < video.bytes.size() / 2; ++cell) {
        // Letters only, and attributes 10h..3Fh: never a blank, a frame glyph,
        // the shadow's 08h or a pop-up's colour.
        video.bytes[2 * cell] = static_cast<std::uint8_t>('a' + (cell * 5) % 26);
        video.bytes[2 * cell + 1] = static_cast<std::uint8_t>(0x10 + (cell * 7) % 48);
    }
}

}  // namespace rink::test
