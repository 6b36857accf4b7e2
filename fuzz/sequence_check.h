#pragma once
// The terminal input parser's properties for one fuzz input. The input
// builds a stream of terminal bytes (keys, mouse reports, replies,
// meaningless sequences, control strings with any content opened in 7 bits,
// UTF-8 or 8-bit single bytes, pastes of text, keys and reports, typed text
// and raw bytes), then says how the stream is split into reads and how long
// the pauses between them are: under the escape delay right after an ESC
// byte, up to a second elsewhere, and a string within the abandon time of
// its start.
// - Split or whole, the stream gives the same events.
// - Without raw bytes, the events are those of each piece on its own: no
//   byte inside a sequence, string or paste ever becomes a key, and a paste
//   gives its text alone.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkSequences(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
