#include "console/plain_text.h"

#include <cstdint>

#include "console/cp437.h"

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

}  // namespace rink
