#pragma once
// CSV as RFC 4180 writes it: CRLF after every record, and a field quoted only
// when it holds a comma, a quote or a line break.
#include <string>
#include <string_view>
#include <vector>

namespace rink {

void appendCsvField(std::string& out, std::string_view text);
void appendCsvRecord(std::string& out, const std::vector<std::string>& fields);

}  // namespace rink
