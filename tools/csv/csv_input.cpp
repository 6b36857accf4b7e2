#include "tools/csv/csv_input.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <vector>

#include "roster/file_names.h"
#include "tools/csv/message_text.h"

namespace rink {
namespace {

// Up to one byte past the limit, so that a larger file is told from one of
// exactly the limit.
std::string readLimited(std::istream& in, const std::string& shown, std::string& text) {
    std::vector<char> chunk(64 * 1024);
    text.clear();
    while (text.size() <= kCsvByteLimit && in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return "cannot read " + shown;
    }
    if (text.size() > kCsvByteLimit) {
        text.clear();
        return shown + " is larger than " + std::to_string(kCsvByteLimit >> 20) +
               " MB, far more than a roster of 630 players; nothing was imported";
    }
    return {};
}

}  // namespace

std::string readCsvInput(const std::string& path, std::istream& stdinStream, std::string& text) {
    if (path == "-") {
        return readLimited(stdinStream, "standard input", text);
    }
    const std::string shown = printable(path);
    // The type is checked before the open, which would wait for a writer on a FIFO.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(pathFromUtf8(path), error);
    if (!std::filesystem::exists(status)) {
        return "cannot read " + shown + ": no such file";
    }
    if (std::filesystem::is_directory(status)) {
        return shown + " is a directory, not a CSV file";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return shown +
               " is not a regular file (a device, a FIFO or a socket); give a CSV file, or - for "
               "standard input";
    }
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) {
        return "cannot read " + shown;
    }
    return readLimited(in, shown, text);
}

}  // namespace rink
