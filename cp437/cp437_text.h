#pragma once
// Names and position letters between the code-page-437 bytes of KEY.DB and
// UTF-8. Every code from 1 to 255 has its own glyph, so a text that the
// export writes always reads back to the same bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rink {

std::string utf8FromCp437(std::span<const std::uint8_t> bytes);

// Takes one code point from the front of `text`; nullopt, and `text` left as
// it was, for a malformed, overlong or surrogate sequence.
std::optional<char32_t> takeUtf8(std::string_view& text);

// The offset of the first byte that is not part of valid UTF-8; npos when all is.
std::size_t firstNonUtf8(std::string_view text);

// The code of a character of code page 437, 1..255; nullopt when the code
// page lacks it. (Code 0 ends a name and is never a character of one.)
std::optional<std::uint8_t> cp437CodeOf(char32_t ch);

// The code-page-437 bytes of a UTF-8 text; nullopt when the text is not
// valid UTF-8 or holds a character the code page lacks.
std::optional<std::vector<std::uint8_t>> cp437FromUtf8(std::string_view text);

}  // namespace rink
