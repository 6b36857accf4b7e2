/*
 * Builds the CSV as one string: the header from kCsvColumns, then a record for each team player
 * whose cells follow the same table, so names and values stay in step. Each cell passes
 * guardedForSpreadsheet, which the import reverses.
 */
#include "tools/csv/roster_export.h"

#include <vector>

#include "tools/csv/csv_writer.h"
#include "tools/csv/formula_guard.h"
#include "tools/csv/roster_fields.h"

namespace rink {

std::string exportRosterCsv(const RosterDatabase& db) {
    std::string out;
    std::vector<std::string> fields;
    fields.reserve(kCsvColumns.size());
    for (const CsvColumn& c : kCsvColumns) {
        fields.emplace_back(c.header);
    }
    appendCsvRecord(out, fields);
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            fields.clear();
            for (const CsvColumn& c : kCsvColumns) {
                fields.push_back(guardedForSpreadsheet(fieldText(db, {t, p}, c)));
            }
            appendCsvRecord(out, fields);
        }
    }
    return out;
}

}  // namespace rink
