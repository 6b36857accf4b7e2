#pragma once
// Where a database file lies in its directory. Game directories copied from
// DOS media often carry lower-case names, which a case-sensitive file system
// does not match.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

// dataDir + name when an entry of that exact name exists; otherwise dataDir +
// the one entry whose name equals `name` ignoring ASCII case. When none or
// several match, dataDir + name, which then does not open. Asks `ops`
// (FileOps::caseVariants), so that a test's disk answers as a real one.
std::string resolveDataFile(const std::string& dataDir, std::string_view name, FileOps& ops);

// The names in dataDir that equal `name` ignoring ASCII case, sorted, when
// there are two or more (att.db beside Att.Db, or beside ATT.DB itself):
// then no one of them is the database, and guessing could write the wrong
// one. Empty otherwise, and when the directory cannot be read.
std::vector<std::string> caseTwins(const std::string& dataDir, std::string_view name, FileOps& ops);

// The line that says so, naming them all: "Two files are ATT.DB: att.db and
// Att.Db (keep one of them)".
std::string caseTwinsText(const std::vector<std::string>& twins, std::string_view name);

// Whether two names are the same but for the case of ASCII letters.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// A path kept as UTF-8, for the standard library's files: on Windows a plain
// string would be read in the ANSI code page.
inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return {std::u8string(utf8.begin(), utf8.end())};
}

}  // namespace rink
