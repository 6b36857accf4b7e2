#pragma once
// What the terminal library reads, turned into the keyboard and mouse events
// of the text screen: DOS key codes and mouse cells counted from 1.
#include <cstdint>
#include <optional>
#include <vector>

#include "console/backend.h"

namespace rink {

// One result of the library's wide-character read: `isKeyCode` when it
// returned a function-key code, else `ch` is a typed character. Nothing when
// the key has no DOS code (or the typed character no code-page-437 code).
std::optional<InputEvent> keyEventFromTerminal(bool isKeyCode, std::uint32_t ch);

// The events of one mouse report: `buttons` holds the library's event bits,
// x and y the 0-based cell.
std::vector<InputEvent> mouseEventsFromTerminal(std::uint64_t buttons, int x, int y);

}  // namespace rink
