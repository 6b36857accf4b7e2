/*
 * Checks an edited CSV against the current database and applies its values to a second one, while
 * collecting problems and changes in a plan. planImport passes the document through gates in
 * order: the reader's own error, the header row, the character set, then each row through Planner.
 * A gate that fails ends the import; a bad row or cell does not, so one run can report the
 * problems of many rows. Cells are compared with current and stored in next, which may therefore
 * hold some changes even when the plan has problems.
 */
#include "tools/csv/roster_import.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "cp437/cp437_text.h"
#include "tools/csv/formula_guard.h"
#include "tools/csv/message_text.h"

namespace rink {
namespace {

// An unknown heading is kept as a null pointer so that indexes match the CSV's columns. That and a
// missing team or player column are reported as problems, and planImport stops before Planner uses
// either.
struct Header {
    std::vector<const CsvColumn*> columns;  // one per CSV column
    int teamColumn = -1;
    int playerColumn = -1;
};

// The match is exact: a blank or a capital letter too many makes a heading unknown. The pointer
// goes into kCsvColumns, so equal pointers mean the same column.
const CsvColumn* columnNamed(std::string_view header) {
    for (const CsvColumn& c : kCsvColumns) {
        if (c.header == header) {
            return &c;
        }
    }
    return nullptr;
}

void addProblem(ImportPlan& plan, ImportProblem problem) {
    // The count goes on when the list is full: 25 problems leave 20 listed and a count of 25.
    ++plan.problemCount;
    if (plan.problems.size() < kShownProblems) {
        plan.problems.push_back(std::move(problem));
    }
}

Header readHeader(const CsvRecord& record, ImportPlan& plan) {
    Header h;
    // A file that is no export at all (another program's table, a text in
    // another encoding) gets one line, not one for each of its columns.
    if (std::none_of(record.fields.begin(), record.fields.end(),
                     [](const CsvField& f) { return columnNamed(f.text) != nullptr; })) {
        addProblem(plan, {record.line,
                          0,
                          {},
                          "the first line names none of the export's columns (team, player, "
                          "number, ...): it must be the header row that the export writes"});
        return h;
    }
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        const std::string& text = record.fields[i].text;
        const CsvColumn* c = columnNamed(text);
        if (c == nullptr) {
            addProblem(plan, {record.line, column, {}, "unknown column " + quoted(text)});
        } else {
            // Every earlier column has an entry by now, null ones included, so j stays within
            // h.columns.
            for (std::size_t j = 0; j < i; ++j) {
                if (h.columns[j] == c) {
                    addProblem(plan, {record.line, column, c->header,
                                      "the column appears twice (also column " +
                                          std::to_string(j + 1) + ")"});
                }
            }
            if (c->field == RosterField::team) {
                h.teamColumn = static_cast<int>(i);
            } else if (c->field == RosterField::player) {
                h.playerColumn = static_cast<int>(i);
            }
        }
        h.columns.push_back(c);
    }
    if (h.teamColumn < 0 || h.playerColumn < 0) {
        addProblem(plan, {record.line, 0, {}, "the header needs the columns team and player"});
    }
    return h;
}

std::optional<int> parseIndex(std::string_view text, int highest) {
    // Three digits at most keep the value small; "07" is 7, while "0", "-1" and "0001" are
    // refused.
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= highest ? std::optional<int>(value) : std::nullopt;
}

// Takes the rows one after another and remembers each player named so far. It holds references
// only, so the header, both databases and the plan must outlive it.
class Planner {
public:
    Planner(const Header& header, const RosterDatabase& current, RosterDatabase& next,
            ImportPlan& plan, bool raw)
        : header_(header), current_(current), next_(next), plan_(plan), raw_(raw) {}

    void row(const CsvRecord& record) {
        // Cells are matched to columns by index, so a row of another length is refused whole
        // before any index is used.
        if (record.fields.size() != header_.columns.size()) {
            problem(record, kWholeRow,
                    "this row has " + std::to_string(record.fields.size()) +
                        " fields, the header " + std::to_string(header_.columns.size()));
            return;
        }
        const auto place = placeOf(record);
        if (!place) {
            return;
        }
        // A refused cell does not stop the row: the cells after it are still checked and stored.
        for (std::size_t i = 0; i < header_.columns.size(); ++i) {
            cell(*place, *header_.columns[i], record, i);
        }
    }

private:
    static constexpr std::size_t kWholeRow = static_cast<std::size_t>(-1);

    std::optional<PlayerPlace> placeOf(const CsvRecord& record) {
        const auto teamAt = static_cast<std::size_t>(header_.teamColumn);
        const auto playerAt = static_cast<std::size_t>(header_.playerColumn);
        const std::string& teamText = record.fields[teamAt].text;
        const std::string& playerText = record.fields[playerAt].text;
        const auto t = parseIndex(teamText, kTeamCount);
        if (!t) {
            problem(record, teamAt, quoted(teamText) + " is not a team from 1 to 26");
            return std::nullopt;
        }
        const auto p = parseIndex(playerText, playerCount(*t));
        if (!p) {
            problem(record, playerAt,
                    quoted(playerText) + " is not a player of " + std::string(teamName(*t)) +
                        " (1 to " + std::to_string(playerCount(*t)) + ")");
            return std::nullopt;
        }
        // The key is the pair of numbers, so "7" and "07" are the same player. try_emplace keeps
        // the first entry, so a third row for him still names the first line.
        const auto [seen, first] = lines_.try_emplace({*t, *p}, record.line);
        if (!first) {
            problem(record, playerAt,
                    "player " + playerText + " of team " + teamText + " is already on line " +
                        std::to_string(seen->second));
            return std::nullopt;
        }
        return PlayerPlace{*t, *p};
    }

    void cell(PlayerPlace place, const CsvColumn& column, const CsvRecord& record, std::size_t at) {
        const std::string_view text = unguardedFromSpreadsheet(record.fields[at].text);
        const std::string now = fieldText(current_, place, column);
        switch (column.field) {
            case RosterField::team:
            case RosterField::player:
                return;
            case RosterField::teamName:
            case RosterField::kind:
                // Only checked: a mismatch means the row is not the player it seems.
                if (!text.empty() && text != now) {
                    problem(record, at, quoted(text) + " does not match this row, which is " + now);
                }
                return;
            default:
                break;
        }
        // An empty cell changes nothing (names excepted: an empty name is a value).
        const bool isName =
            column.field == RosterField::firstName || column.field == RosterField::lastName;
        // Equality with the current text is tested before any rule, so an untouched value the
        // editor could not write, such as number 120, passes without raw. An emptied name goes on
        // to storeField and clears the name.
        if ((text.empty() && !isName) || text == now) {
            return;
        }
        const std::string wrong = storeField(next_, place, column, text, raw_);
        if (!wrong.empty()) {
            problem(record, at, wrong);
            return;
        }
        // Another spelling of the same value ("07" for 7, 1 for L with --raw) changes nothing.
        std::string after = fieldText(next_, place, column);
        if (after != now) {
            plan_.changes.push_back({place, column.header, now, std::move(after)});
        }
    }

    // A problem in field `at` of the record (from 0), or in the row as a whole.
    void problem(const CsvRecord& record, std::size_t at, std::string message) {
        if (at == kWholeRow) {
            addProblem(plan_, {record.line, 0, {}, std::move(message)});
            return;
        }
        // A field reports its own line, which can differ from the record's when a quoted field
        // spans lines.
        addProblem(plan_, {record.fields[at].line, static_cast<int>(at) + 1,
                           header_.columns[at]->header, std::move(message)});
    }

    const Header& header_;
    const RosterDatabase& current_;
    RosterDatabase& next_;
    ImportPlan& plan_;
    bool raw_;
    std::map<std::pair<int, int>, int> lines_;  // team and player: the line that named them
};

// A file in another character set (Latin-1, as many spreadsheets save CSV by
// default) is named as such once, at its first field that is not UTF-8.
bool allUtf8(const CsvDocument& doc, const Header& header, ImportPlan& plan) {
    // Runs before the rows, so that one foreign character set does not bring a problem for each
    // accented name. Record 0 is the header, already matched against known headings.
    for (std::size_t r = 1; r < doc.records.size(); ++r) {
        const CsvRecord& record = doc.records[r];
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const CsvField& f = record.fields[i];
            if (firstNonUtf8(f.text) != std::string_view::npos) {
                // Row lengths are not checked yet, so a field may lie beyond the header's columns
                // and then has no heading.
                addProblem(
                    plan,
                    {f.line, static_cast<int>(i) + 1,
                     i < header.columns.size() ? header.columns[i]->header : std::string_view(),
                     quoted(f.text) +
                         " is not UTF-8: the file is in another character set (Latin-1 is the "
                         "common one); save it as CSV in UTF-8 and import it again"});
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::string changeLine(const RosterDatabase& before, const FieldChange& c) {
    // With raw a position can be any character, a blank included; the quotes make it visible.
    const bool text = c.header == "first_name" || c.header == "last_name" || c.header == "position";
    const auto shown = [text](const std::string& value) { return text ? quoted(value) : value; };
    std::string field(c.header);
    std::replace(field.begin(), field.end(), '_', ' ');
    return playerLabel(before, c.place) + ": " + field + " " + shown(c.before) + " -> " +
           shown(c.after);
}

bool editorCanType(std::string_view name) {
    // True of an empty name; false of "O'Neil" and "Van Dyke", as an apostrophe or a blank within
    // one name does not pass.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

int playersChanged(const ImportPlan& plan) {
    std::set<std::pair<int, int>> players;
    for (const FieldChange& c : plan.changes) {
        players.emplace(c.place.team, c.place.player);
    }
    return static_cast<int>(players.size());
}

ImportPlan planImport(const RosterDatabase& current, RosterDatabase& next, const CsvDocument& doc,
                      bool raw) {
    ImportPlan plan;
    if (doc.error) {
        addProblem(plan, {doc.error->line, doc.error->column, {}, doc.error->message});
        return plan;
    }
    if (doc.records.empty()) {
        addProblem(plan, {1, 0, {}, "the file has no header row"});
        return plan;
    }
    const Header header = readHeader(doc.records[0], plan);
    // Any header problem ends the plan here: Planner dereferences every column and indexes with
    // both positions, which would be null or -1.
    if (!plan.problems.empty()) {
        return plan;
    }
    if (!allUtf8(doc, header, plan)) {
        return plan;
    }
    Planner planner(header, current, next, plan, raw);
    for (std::size_t r = 1; r < doc.records.size(); ++r) {
        planner.row(doc.records[r]);
    }
    return plan;
}

}  // namespace rink
