// rinkwrt-csv import DIR FILE [--dry-run] [--raw] [--no-backup] [--keep N] [--no-journal]
#include <algorithm>
#include <iostream>
#include <memory>

#include "roster/league_check.h"
#include "roster/load.h"
#include "roster/save.h"
#include "roster/teams.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/commands.h"
#include "tools/csv/csv_input.h"
#include "tools/csv/csv_reader.h"
#include "tools/csv/message_text.h"
#include "tools/csv/roster_import.h"

namespace rink::tool {
namespace {

std::string shownName(const std::string& csvPath) {
    return csvPath == "-" ? std::string("standard input") : printable(csvPath);
}

void reportProblem(std::ostream& err, const std::string& csvPath, const ImportProblem& p) {
    err << shownName(csvPath) << ": line " << p.line;
    if (p.column > 0) {
        err << ", column " << p.column;
        if (!p.header.empty()) {
            err << " (" << p.header << ')';
        }
    }
    err << ": " << p.message << '\n';
}

// The names the import writes that the editor could not have typed, which
// the game may not show as the file has them; one line, or none.
std::string untypedNamesNote(const ImportPlan& plan) {
    constexpr std::size_t kNamesShown = 5;
    std::vector<std::string> names;
    for (const FieldChange& c : plan.changes) {
        const bool name = c.header == "first_name" || c.header == "last_name";
        if (name && !editorCanType(c.after)) {
            names.push_back(rink::quoted(c.after));
        }
    }
    if (names.empty()) {
        return {};
    }
    std::string note = "Note: " + countOf(names.size(), "name") + " with characters the editor " +
                       "cannot type (it types A-Z and a-z), which the game may not show: ";
    for (std::size_t i = 0; i < std::min(names.size(), kNamesShown); ++i) {
        note += (i == 0 ? "" : ", ") + names[i];
    }
    if (names.size() > kNamesShown) {
        note += " and " + std::to_string(names.size() - kNamesShown) + " more";
    }
    return note + ".\n";
}

constexpr std::string_view kNothingToChange =
    "Nothing to change: ATT.DB and KEY.DB are left as they were.\n";

// The jersey numbers that `next` has twice in a team and `current` had not,
// one line a team and number.
std::string newSameNumbersNote(const RosterDatabase& current, const RosterDatabase& next) {
    const auto key = [](const Finding& f) { return std::pair{f.team, f.value}; };
    std::vector<std::pair<int, int>> before;
    for (const Finding& f : sameNumbers(current)) {
        before.push_back(key(f));
    }
    std::string note;
    std::vector<std::pair<int, int>> told;
    const std::vector<Finding> now = sameNumbers(next);
    for (const Finding& f : now) {
        if (std::ranges::find(before, key(f)) != before.end() ||
            std::ranges::find(told, key(f)) != told.end()) {
            continue;
        }
        told.push_back(key(f));
        std::string names;
        for (const Finding& g : now) {
            if (key(g) == key(f)) {
                names += (names.empty() ? "" : ", ") +
                         readableName(playerNameBytes(next.key(g.keySlot)));
            }
        }
        note += "New duplicate: " + std::string(teamName(f.team)) + " #" + std::to_string(f.value) +
                " is worn by " + names + '\n';
    }
    return note;
}

// Every problem of a plan that failed, then their count.
void reportProblems(std::ostream& err, const std::string& csvPath, const ImportPlan& plan) {
    for (const ImportProblem& p : plan.problems) {
        reportProblem(err, csvPath, p);
    }
    if (plan.problemCount > plan.problems.size()) {
        err << shownName(csvPath) << ": and "
            << countOf(plan.problemCount - plan.problems.size(), "more problem") << '\n';
    }
    err << kProgram << "nothing written: " << countOf(plan.problemCount, "problem") << '\n';
}

// The same lines for a dry run and after the write, the players named as they were.
std::string changeListing(const RosterDatabase& current, const RosterDatabase& next,
                          const ImportPlan& plan) {
    std::string listing;
    for (const FieldChange& c : plan.changes) {
        listing += changeLine(current, c) + '\n';
    }
    listing += untypedNamesNote(plan);
    listing += newSameNumbersNote(current, next);
    return listing;
}

// The files the import changes, loaded under the lock of a write (none for a
// dry run); false, and said, when they are no base for it.
bool loadBase(RosterDatabase& current, DataFiles& files, const std::string& dir, bool dryRun,
              std::ostream& err, FileOps& ops) {
    Recovery recovery = Recovery::none;
    if (!load(current, files, dir, err, ops, dryRun ? Access::read : Access::write, {},
              &recovery)) {
        return false;
    }
    if (!dryRun && unsavedChangesBeside(dir, files, ops, "import", err)) {
        return false;
    }
    // Files that may be half saved are no base for an import: its write
    // would make them a whole pair of the wrong data, and take the journal.
    if (recovery == Recovery::damaged) {
        err << kProgram << printable(dir)
            << ": nothing imported beside a damaged RINKWRT.JNL; restore a generation first "
               "(rinkwrt-csv restore "
            << printable(dir) << ")\n";
        return false;
    }
    return true;
}

constexpr OptionRule kImportOptions[] = {
    flag("--dry-run"),
    flag("--raw"),
    flag("--no-backup"),
    kKeepOption,
    // The user's word that a directory without one may be written.
    flag("--no-journal"),
};

constexpr CommandSyntax kImportSyntax = {
    .options = kImportOptions,
    .fewestOperands = 2,
    .mostOperands = 2,
    .operandsMisuse = "import needs the directory DIR and the CSV FILE",
    .stray = Stray::unknownOption,
    .dashIsOperand = true};

}  // namespace

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kImportSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    const std::string& dir = parsed.operands[0];
    const std::string& csvPath = parsed.operands[1];
    const bool dryRun = parsed.has("--dry-run");
    const bool raw = parsed.has("--raw");
    SaveSession session;
    session.madeBy = MadeBy::import;
    session.makeBackups = !parsed.has("--no-backup");
    takeKeep(parsed, session);
    session.journalRefusalTold = parsed.has("--no-journal");

    std::string text;
    if (const std::string failure = readCsvInput(csvPath, std::cin, text); !failure.empty()) {
        err << kProgram << failure << '\n';
        return kCsvExitFailed;
    }

    // A dry run writes nothing: it needs no lock, finishes no journal and
    // is no danger to an editor's unsaved changes.
    GameLock lock;
    if (!dryRun && !lockForWrite(dir, "import", ops, err, lock)) {
        return kCsvExitFailed;
    }
    auto current = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (!loadBase(*current, files, dir, dryRun, err, ops)) {
        return kCsvExitFailed;
    }
    auto next = std::make_unique<RosterDatabase>(*current);
    const ImportPlan plan = planImport(*current, *next, readCsv(text), raw);
    if (plan.problemCount > 0) {
        reportProblems(err, csvPath, plan);
        return kCsvExitFailed;
    }
    if (plan.changes.empty()) {
        out << kNothingToChange;
        return written(out, err, kCsvExitOk);
    }
    const std::string changed = countOf(plan.changes.size(), "field") + " in " +
                                countOf(static_cast<std::size_t>(playersChanged(plan)), "player");
    const std::string listing = changeListing(*current, *next, plan);
    if (dryRun) {
        out << listing << "Dry run: " << changed << " would change; nothing written.\n";
        return written(out, err, kCsvExitOk);
    }
    // The editor's own save: the generation, then both files in place.
    const SaveResult result = writeDatabase(*next, files, session, ops);
    if (!wroteAll(result, dir, "nothing written", true, err, ops, session.pairTorn)) {
        return kCsvExitFailed;
    }
    out << listing << "Imported: " << changed << " changed; ATT.DB and KEY.DB written"
        << keptText(dir, session, ops) << '\n';
    mentionStrangers(dir, ops, err);
    return written(out, err, kCsvExitOk);
}

}  // namespace rink::tool
