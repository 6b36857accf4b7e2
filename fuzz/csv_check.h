#pragma once
// The CSV import's properties for one fuzz input, taken as the CSV file:
// decoding, reading and planning never crash; a text decoded from UTF-16 or
// UTF-32 is UTF-8; every message is one that a terminal can show without
// acting on it, and no more than the first problems are kept; and when the
// file is taken, the diff of the database against the one before lists
// exactly the fields the plan lists and no byte outside them, and an export
// of it imports back with no change. The formula guard must undo
// itself for the input as a text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkCsv(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
