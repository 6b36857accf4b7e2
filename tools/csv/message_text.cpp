#include "tools/csv/message_text.h"

#include <optional>

#include "cp437/cp437_text.h"

namespace rink {
namespace {

bool shownAsEscape(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)  // C0, DEL and C1 controls
           || ch == 0x200E || ch == 0x200F          // direction marks
           || (ch >= 0x2028 && ch <= 0x202E)        // line and paragraph separators, embeddings
           || (ch >= 0x2066 && ch <= 0x2069);       // isolates
}

void appendEscape(std::string& out, std::string_view bytes) {
    constexpr std::string_view kHex = "0123456789abcdef";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

// Appends up to `limit` characters of `text`; returns how many bytes it took.
std::size_t appendPrintable(std::string& out, std::string_view text, std::size_t limit) {
    const std::size_t size = text.size();
    for (std::size_t shown = 0; !text.empty() && shown < limit; ++shown) {
        const std::string_view before = text;
        const std::optional<char32_t> ch = takeUtf8(text);
        if (!ch) {
            appendEscape(out, before.substr(0, 1));
            text.remove_prefix(1);
            continue;
        }
        const std::string_view bytes = before.substr(0, before.size() - text.size());
        if (shownAsEscape(*ch)) {
            appendEscape(out, bytes);
        } else {
            out += bytes;
        }
    }
    return size - text.size();
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    appendPrintable(out, text, text.size());
    return out;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    const std::size_t taken = appendPrintable(out, text, kQuotedCharacters);
    out += '"';
    if (taken < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

}  // namespace rink
