#pragma once
// Reading the CSV file of an import. Only a regular file or standard input
// ("-") is read, and no more than kCsvByteLimit bytes of it: a roster of 630
// players is about 60 kB, so anything far larger is not one, and a device or
// a FIFO named by mistake must not hang the tool or fill the memory.
#include <iosfwd>
#include <string>

namespace rink {

inline constexpr std::size_t kCsvByteLimit = std::size_t{4} << 20;

// Reads `path` ("-": `stdinStream`) into `text`, as UTF-8 (see
// decodeCsvBytes). Returns an empty string on success, else a message that
// names the file.
std::string readCsvInput(const std::string& path, std::istream& stdinStream, std::string& text);

// What a file holds before it is read as CSV. A spreadsheet's own file (an
// .xlsx or .ods is a ZIP archive, an .xls a compound file) is refused, and
// UTF-16 or UTF-32 with a byte order mark, as Windows PowerShell 5 writes
// with `>`, becomes UTF-8. Anything else is left as it is. Returns an empty
// string on success, else what the file is, to follow its name in a message.
std::string decodeCsvBytes(std::string& text);

}  // namespace rink
