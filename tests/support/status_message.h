#pragma once
// The message on the status row: the cells that stand white on black there
// (the row itself is drawn on blue), trailing blanks left out.
#include <cstddef>
#include <string>

#include "console/video_buffer.h"
#include "screen/layout.h"

namespace rink::test {

inline std::string statusMessage(const VideoBuffer& video) {
    constexpr std::uint8_t kMessageAttribute = 0x0F;  // white on black
    std::string text;
    for (int column = 1; column < kModeIndicatorColumn; ++column) {
        if (video.attrAt(column, kStatusRow) == kMessageAttribute) {
            text.push_back(static_cast<char>(video.charAt(column, kStatusRow)));
        }
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A line as the editor shows it on this system, which names a file within
// RINKBAK with its own separator.
inline std::string shownOnThisSystem(std::string text) {
#ifdef _WIN32
    const std::size_t at = text.find("RINKBAK/");
    if (at != std::string::npos) {
        text[at + 7] = '\\';
    }
#endif
    return text;
}

}  // namespace rink::test
