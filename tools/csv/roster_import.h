#pragma once
// Applies an edited roster CSV to a copy of the database. Every row and every
// value is checked first; the caller writes the copy only when nothing is wrong.
#include <string>
#include <string_view>
#include <vector>

#include "roster/database.h"
#include "tools/csv/csv_reader.h"
#include "tools/csv/roster_fields.h"

namespace rink {

struct ImportProblem {
    int line = 0;
    int column = 0;           // the CSV column from 1; 0 for the row as a whole
    std::string_view header;  // the column's heading, when it has a known one
    std::string message;
};

struct FieldChange {
    PlayerPlace place;
    std::string_view header;
    std::string before;
    std::string after;
};

// The problems an import lists; of any more it only says how many.
inline constexpr std::size_t kShownProblems = 20;

struct ImportPlan {
    std::vector<ImportProblem> problems;  // the first kShownProblems, in the order of the file
    std::size_t problemCount = 0;         // all of them
    std::vector<FieldChange> changes;     // in the order of the file
};

// `next` starts as a copy of `current` and receives every change. A value
// equal to what the export writes for the current bytes changes nothing, so
// that an unchanged file leaves every byte as it was; any other value must be
// one the game uses, or with `raw` one the file can hold (see storeField).
ImportPlan planImport(const RosterDatabase& current, RosterDatabase& next, const CsvDocument& doc,
                      bool raw);

// The line of a dry run and of a diff: "Boston #17 Ann Vale: SP 95 -> 65",
// texts in quotes, the player named as `before` holds him.
std::string changeLine(const RosterDatabase& before, const FieldChange& change);

// Whether the editor could have typed this first or last name: it types
// letters A to Z and a to z, and one space, which parts the two names.
bool editorCanType(std::string_view name);

// The number of players whose fields the plan changes.
int playersChanged(const ImportPlan& plan);

}  // namespace rink
