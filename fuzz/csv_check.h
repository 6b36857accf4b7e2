#pragma once
// The CSV import's properties for one fuzz input, taken as the CSV file:
// reading and planning never crash; every message is one that a terminal
// can show without acting on it; and when the file is taken, the database
// differs from the one before in exactly the fields the plan lists, and an
// export of it imports back with no change. The formula guard must undo
// itself for the input as a text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkCsv(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
