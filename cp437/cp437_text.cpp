#include "cp437/cp437_text.h"

#include "cp437/cp437.h"

namespace rink {

std::optional<char32_t> takeUtf8(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t ch = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07u, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        ch = (ch << 6) | (next & 0x3Fu);
    }
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return ch;
}

std::size_t firstNonUtf8(std::string_view text) {
    const std::size_t size = text.size();
    while (!text.empty()) {
        if (!takeUtf8(text)) {
            return size - text.size();
        }
    }
    return std::string_view::npos;
}

std::string utf8FromCp437(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        appendUtf8(out, kCp437ToUnicode[b]);
    }
    return out;
}

std::optional<std::uint8_t> cp437CodeOf(char32_t ch) {
    if (const auto code = cp437FromUnicode(ch)) {
        return code;
    }
    // The glyphs of codes 1..31 and 127, which the editor's typing refuses
    // but a name read from the file may hold.
    for (int code = 1; code < 256; ++code) {
        if (kCp437ToUnicode[static_cast<std::size_t>(code)] == ch) {
            return static_cast<std::uint8_t>(code);
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> cp437FromUtf8(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    while (!text.empty()) {
        const auto ch = takeUtf8(text);
        if (!ch) {
            return std::nullopt;
        }
        const auto code = cp437CodeOf(*ch);
        if (!code) {
            return std::nullopt;
        }
        bytes.push_back(*code);
    }
    return bytes;
}

}  // namespace rink
