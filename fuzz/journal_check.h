#pragma once
// Start-up recovery's properties for one fuzz input, which is the journal
// found beside the demo files, raw or built from the input with a good
// checksum: recovery never crashes; it finishes only a complete journal
// that fits both files, writing exactly its bytes; it removes only a torn
// one and then leaves the files as they were; anything else it leaves
// alone with the files.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkJournal(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
