#pragma once
// Code-page-437 lines as a UTF-8 terminal shows them outside the full-screen session.
#include <string>
#include <string_view>

namespace rink {

// Every code becomes its glyph, except the line end, which stays a line end,
// and the bell, which stays the bell byte so that the terminal rings it.
std::string terminalTextFromCp437(std::string_view cp437Text);

// Text the system gave (a path) as a terminal of that encoding gets it: its
// own bytes, but every control code, which could act on the terminal, as
// '?': C0 and DEL, and C1 in its UTF-8 form or, when not UTF-8, as a byte.
std::string terminalTextFromSystem(std::string_view bytes, bool utf8);

}  // namespace rink
