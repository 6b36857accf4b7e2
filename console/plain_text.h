#pragma once
// Code-page-437 lines as a UTF-8 terminal shows them outside the full-screen session.
#include <string>
#include <string_view>

namespace rink {

// Every code becomes its glyph, except the line end, which stays a line end,
// and the bell, which stays the bell byte so that the terminal rings it.
std::string terminalTextFromCp437(std::string_view cp437Text);

}  // namespace rink
