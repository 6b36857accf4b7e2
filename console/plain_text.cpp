#include "console/plain_text.h"

#include <cstdint>

#include "cp437/cp437.h"

namespace rink {

std::string terminalTextFromCp437(std::string_view cp437Text) {
    std::string out;
    out.reserve(cp437Text.size());
    for (const char c : cp437Text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code == '\n' || code == '\a') {
            out.push_back(c);
        } else {
            appendUtf8(out, kCp437ToUnicode[code]);
        }
    }
    return out;
}

std::string terminalTextFromSystem(std::string_view bytes, bool utf8) {
    constexpr std::uint8_t kC1First = 0x80;
    constexpr std::uint8_t kC1Last = 0x9F;
    constexpr std::uint8_t kUtf8C1Lead = 0xC2;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(bytes[i]);
        const bool utf8C1 = utf8 && code == kUtf8C1Lead && i + 1 < bytes.size() &&
                            static_cast<std::uint8_t>(bytes[i + 1]) >= kC1First &&
                            static_cast<std::uint8_t>(bytes[i + 1]) <= kC1Last;
        if (code < 0x20 || code == 0x7F || (!utf8 && code >= kC1First && code <= kC1Last)) {
            out.push_back('?');
        } else if (utf8C1) {
            out.push_back('?');
            ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

}  // namespace rink
