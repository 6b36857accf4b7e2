#pragma once
// Texts from a CSV file or the command line, made safe to show on a terminal.
// Control characters, the invisible characters that reorder or break lines,
// and bytes that are not UTF-8 are shown as escapes (\x1b, \n), so that a
// crafted file can neither move the cursor, retitle the window nor fake a
// line of output.
#include <string>
#include <string_view>

namespace rink {

// Fields longer than this are cut in messages.
inline constexpr std::size_t kQuotedCharacters = 40;

std::string printable(std::string_view text);

// `text` printable, in double quotes, cut after kQuotedCharacters characters.
std::string quoted(std::string_view text);

}  // namespace rink
