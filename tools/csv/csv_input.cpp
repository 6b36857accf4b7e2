#include "tools/csv/csv_input.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string_view>
#include <vector>

#include "cp437/cp437.h"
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
               " MiB, far more than a roster of 630 players; nothing was imported";
    }
    return {};
}

static_assert(kCsvByteLimit == std::size_t{4} << 20, "the messages and the manual say 4 MiB");

// The first bytes of the files that spreadsheets save in their own formats.
struct SpreadsheetMagic {
    std::string_view bytes;
    std::string_view kinds;
};
constexpr std::array<SpreadsheetMagic, 2> kSpreadsheetMagic = {{
    {std::string_view("PK\x03\x04", 4), ".xlsx or .ods"},               // a ZIP archive
    {std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), ".xls"},  // a compound file
}};

struct Encoding {
    std::string_view mark;  // its byte order mark
    std::string_view name;
    std::size_t unit;  // bytes per code unit
    bool bigEndian;
};
// UTF-32 LE first: its mark begins with that of UTF-16 LE.
constexpr std::array<Encoding, 4> kEncodings = {{
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32 (little-endian)", 4, false},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32 (big-endian)", 4, true},
    {std::string_view("\xFF\xFE", 2), "UTF-16 (little-endian)", 2, false},
    {std::string_view("\xFE\xFF", 2), "UTF-16 (big-endian)", 2, true},
}};

char32_t unitAt(std::string_view bytes, std::size_t at, const Encoding& e) {
    char32_t unit = 0;
    for (std::size_t i = 0; i < e.unit; ++i) {
        const auto b = static_cast<unsigned char>(bytes[at + (e.bigEndian ? i : e.unit - 1 - i)]);
        unit = (unit << 8) | b;
    }
    return unit;
}

bool isSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

// The text after the mark as UTF-8; the offset of the first bad character in
// the file, or npos when all are good.
std::size_t toUtf8(std::string_view text, const Encoding& e, std::string& out) {
    out.clear();
    std::size_t at = e.mark.size();
    while (at < text.size()) {
        if (text.size() - at < e.unit) {
            return at;
        }
        char32_t ch = unitAt(text, at, e);
        std::size_t size = e.unit;
        if (e.unit == 2 && ch >= 0xD800 && ch <= 0xDBFF && text.size() - at >= 4) {
            const char32_t low = unitAt(text, at + 2, e);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                size = 4;
            }
        }
        if ((size == e.unit && isSurrogate(ch)) || ch > 0x10FFFF) {
            return at;
        }
        appendUtf8(out, ch);
        at += size;
    }
    return std::string_view::npos;
}

constexpr std::string_view kSaveAsCsv = "save it as CSV (UTF-8) and import that";

// Reads `in` and makes its bytes UTF-8.
std::string readDecoded(std::istream& in, const std::string& shown, std::string& text) {
    if (std::string failure = readLimited(in, shown, text); !failure.empty()) {
        return failure;
    }
    if (std::string what = decodeCsvBytes(text); !what.empty()) {
        text.clear();
        return shown + " " + what;
    }
    return {};
}

}  // namespace

std::string readCsvInput(const std::string& path, std::istream& stdinStream, std::string& text) {
    if (path == "-") {
        return readDecoded(stdinStream, "standard input", text);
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
    return readDecoded(in, shown, text);
}

std::string decodeCsvBytes(std::string& text) {
    for (const SpreadsheetMagic& m : kSpreadsheetMagic) {
        if (text.starts_with(m.bytes)) {
            return "is a spreadsheet file (" + std::string(m.kinds) +
                   "), not CSV: " + std::string(kSaveAsCsv) + "; nothing was imported";
        }
    }
    for (const Encoding& e : kEncodings) {
        if (!text.starts_with(e.mark)) {
            continue;
        }
        std::string utf8;
        const std::size_t bad = toUtf8(text, e, utf8);
        if (bad != std::string_view::npos) {
            return "is " + std::string(e.name) + " text with a broken character at byte " +
                   std::to_string(bad) + ": " + std::string(kSaveAsCsv) + "; nothing was imported";
        }
        text = std::move(utf8);
        return {};
    }
    return {};
}

}  // namespace rink
