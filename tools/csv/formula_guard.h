#pragma once
// Spreadsheets run a cell that begins with =, +, -, @ (and, in some, a tab
// or a carriage return) as a formula, so a name from a downloaded roster
// could run one. The export writes such a field with a leading apostrophe,
// which spreadsheets read as "this is text" and drop; the import takes the
// apostrophe away again. A field that itself begins with an apostrophe gets
// one more, so that every text comes back exactly as it was exported.
#include <string>
#include <string_view>

namespace rink {

std::string guardedForSpreadsheet(std::string_view text);

// The inverse of guardedForSpreadsheet: one leading apostrophe is removed
// when the character after it is one that the export guards.
std::string_view unguardedFromSpreadsheet(std::string_view text);

}  // namespace rink
