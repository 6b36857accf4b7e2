#pragma once
// Reading the CSV file of an import. Only a regular file or standard input
// ("-") is read, and no more than kCsvByteLimit bytes of it: a roster of 630
// players is about 60 kB, so anything far larger is not one, and a device or
// a FIFO named by mistake must not hang the tool or fill the memory.
#include <iosfwd>
#include <string>

namespace rink {

inline constexpr std::size_t kCsvByteLimit = std::size_t{4} << 20;

// Reads `path` ("-": `stdinStream`) into `text`. Returns an empty string on
// success, else a message that names the file.
std::string readCsvInput(const std::string& path, std::istream& stdinStream, std::string& text);

}  // namespace rink
