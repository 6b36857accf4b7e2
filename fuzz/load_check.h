#pragma once
// The loader's properties for one fuzz input: both files' sizes and contents
// come from the input, and the load must give exactly what the file sizes
// say, store nothing past the records the files hold, and never crash.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rink::fuzz {

// Empty when every property holds, else what broke.
std::string checkLoad(const std::uint8_t* data, std::size_t size);

}  // namespace rink::fuzz
