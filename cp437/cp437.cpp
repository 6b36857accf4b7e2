#include "cp437/cp437.h"

#include <algorithm>
#include <utility>

namespace rink {

namespace {

struct ReverseEntry {
    char32_t unicode;
    std::uint8_t code;
};

// Sorted by code point once, so a typed character is found by binary search.
constexpr std::array<ReverseEntry, 224> buildReverse() {
    std::array<ReverseEntry, 224> table{};
    std::size_t n = 0;
    for (int code = 32; code < 256; ++code) {
        if (code == 127) {
            continue;
        }
        table[n++] = {kCp437ToUnicode[static_cast<std::size_t>(code)],
                      static_cast<std::uint8_t>(code)};
    }
    table[n] = {kCp437ToUnicode[127], 127};
    std::sort(table.begin(), table.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
    return table;
}

constexpr auto kReverse = buildReverse();

}  // namespace

std::optional<std::uint8_t> cp437FromUnicode(char32_t ch) {
    if (ch < 0x20 || ch == 0x7F) {
        return std::nullopt;
    }
    if (ch < 0x7F) {
        return static_cast<std::uint8_t>(ch);
    }
    const auto* it =
        std::lower_bound(kReverse.begin(), kReverse.end(), ch,
                         [](const ReverseEntry& e, char32_t c) { return e.unicode < c; });
    if (it == kReverse.end() || it->unicode != ch || it->code == 127) {
        return std::nullopt;
    }
    return it->code;
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

}  // namespace rink
