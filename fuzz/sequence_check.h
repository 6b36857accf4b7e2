#pragma once
// The terminal input parser's properties for one fuzz input. The input
// builds a stream of terminal bytes (keys, mouse reports, replies,
// meaningless sequences, control strings nobody asked for opened in 7 bits,
// UTF-8 or 8-bit single bytes, pastes of text, keys and reports, pastes
// whose read goes on after the end marker, typed text and raw bytes), then
// says how the stream is split into reads and how long the pauses between
// them are: under the escape delay right after an ESC byte, up to a second
// elsewhere, a string within the abandon time of its start and a paste
// within the time a paste may take. A read always ends after a paste and
// what its read brought after the end marker.
// - Split or whole, the stream gives the same events.
// - Without raw bytes, the events are those of each piece on its own: no
//   byte inside a sequence or paste, nor after a paste's end marker in the
//   same read, ever becomes a key, and a paste gives its text alone; an
//   unasked string's opener is dropped and its text typed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkSequences(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
