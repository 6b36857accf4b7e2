#pragma once
// A reader for RFC 4180 CSV that keeps the line on which every field starts,
// so that a bad value can be reported where the user will find it. Records
// end with CRLF or LF; quoted fields may hold commas, quotes ("") and line
// breaks. A UTF-8 byte order mark at the start, as spreadsheets write it, is
// skipped, and so are empty lines. Fields are separated by commas, or by
// semicolons when the first line holds semicolons and no comma.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rink {

struct CsvField {
    std::string text;
    int line = 0;  // from 1
};

struct CsvRecord {
    std::vector<CsvField> fields;
    int line = 0;  // the line of its first field
};

struct CsvSyntaxError {
    int line = 0;
    int column = 0;  // the field, counted from 1
    std::string message;
};

struct CsvDocument {
    std::vector<CsvRecord> records;
    std::optional<CsvSyntaxError> error;  // reading stops at the first one
    char separator = ',';
};

CsvDocument readCsv(std::string_view text);

}  // namespace rink
