#pragma once
// The lock file's properties for one fuzz input, which is what a lock file
// that no one holds contains (any program may have written it): reading it
// never crashes and gives only short printable parts, which its line of who
// holds the game keeps; written back, they read back the same; and taking
// the lock over it leaves exactly this holder's record, whole.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkLock(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
