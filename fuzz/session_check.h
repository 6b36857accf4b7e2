#pragma once
// The editor's properties for one fuzz input: the input is a script of keys,
// mouse presses, releases, drags and wheel turns, replies and raw bytes, and
// clock steps, sent as a terminal's bytes (split over reads where the script
// says) through the terminal input parser into the main loop, from the demo
// database, and followed by a save. The view stays within
// its bounds at every pass, and the saved files differ from the originals
// only in bytes that edits and swaps may change, in the ways they may change
// them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkSession(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
