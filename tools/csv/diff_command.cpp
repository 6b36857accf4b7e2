// rinkwrt-csv diff DIR1 DIR2 [--bytes | --summary]
// rinkwrt-csv diff DIR --backup [GEN] [--bytes | --summary]
#include <memory>

#include "roster/generations.h"
#include "roster/load.h"
#include "roster/teams.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/commands.h"
#include "tools/csv/message_text.h"
#include "tools/csv/roster_diff.h"

namespace rink::tool {
namespace {

// The lines of a diff; the bytes that hold no field only with `bytes`,
// else counted in one line. Returns the exit status.
int printDiff(const std::vector<DiffLine>& lines, bool bytes, std::ostream& out) {
    if (lines.empty()) {
        out << "No differences.\n";
        return kCsvExitOk;
    }
    std::size_t outside = 0;
    for (const DiffLine& line : lines) {
        if (line.outsideFields && !bytes) {
            ++outside;
        } else {
            out << line.text << '\n';
        }
    }
    if (outside > 0) {
        out << (outside == lines.size() ? "" : "and ") << countOf(outside, "byte")
            << " outside the fields; --bytes lists them\n";
    }
    return kDiffExitDifferent;
}

// diff --backup compares a generation with the files now; when those do
// not load, there is nothing to compare, and the way back is named.
void noCurrentFiles(const std::string& dir, const std::string& failure, std::ostream& err) {
    err << kProgram << printable(dir) << ": the files now cannot be read (" << failure
        << "), so no generation can be compared with them; rinkwrt-csv backups " << printable(dir)
        << " lists the generations and rinkwrt-csv restore " << printable(dir)
        << " puts the newest back\n";
}

// "3 players, 1 name, 2 with ratings, 0 swaps".
std::string countsText(const TeamDiffCount& c) {
    return countOf(static_cast<std::size_t>(c.players), "player") + ", " +
           countOf(static_cast<std::size_t>(c.names), "name") + ", " + std::to_string(c.ratings) +
           " with ratings, " + countOf(static_cast<std::size_t>(c.swaps), "swap");
}

// A line per team that differs, then the totals. Returns the exit status.
int printDiffSummary(const DiffSummary& summary, std::ostream& out) {
    if (summary.teams.empty() && summary.otherLines == 0) {
        out << "No differences.\n";
        return kCsvExitOk;
    }
    for (const TeamDiffCount& c : summary.teams) {
        out << teamName(c.team) << ": " << countsText(c) << '\n';
    }
    out << "Total: " << countOf(summary.teams.size(), "team") << ", " << countsText(summary.total);
    if (summary.otherLines > 0) {
        out << "; and " << countOf(static_cast<std::size_t>(summary.otherLines), "difference")
            << " in the records of no team";
    }
    out << '\n';
    return kDiffExitDifferent;
}

constexpr OptionRule kDiffOptions[] = {flag("--backup"), flag("--bytes"), flag("--summary")};

constexpr std::string_view kDiffOperands = "diff needs two directories, or one with --backup [GEN]";

constexpr CommandSyntax kDiffSyntax = {.options = kDiffOptions,
                                       .fewestOperands = 1,
                                       .mostOperands = 2,
                                       .operandsMisuse = kDiffOperands,
                                       .stray = Stray::unknownOption,
                                       .dashIsOperand = false};

}  // namespace

int runDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kDiffSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    const std::vector<std::string>& operands = parsed.operands;
    const bool backup = parsed.has("--backup");
    const bool bytes = parsed.has("--bytes");
    const bool summary = parsed.has("--summary");
    if (!backup && operands.size() != 2) {
        return badUsage(err, kDiffOperands);
    }
    auto before = std::make_unique<RosterDatabase>();
    auto after = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (backup) {
        // What changed since a generation: from its files to ATT.DB and
        // KEY.DB. The directory first: an interrupted save there is said
        // before anything of its generations.
        Generation generation;
        if (!recoverFirst(operands[0], Access::read, err, ops)) {
            return kDiffExitTrouble;
        }
        if (const LoadResult current = loadDatabase(*after, files, dataDirOf(operands[0]), ops);
            current != LoadResult::loaded) {
            noCurrentFiles(operands[0], loadFailureText(current, operands[0], ops), err);
            return kDiffExitTrouble;
        }
        if (!findGeneration(operands[0], operands.size() == 2 ? &operands[1] : nullptr, ops, err,
                            generation) ||
            !load(*before, files, generation.directory, err, ops, Access::read)) {
            return kDiffExitTrouble;
        }
    } else if (!load(*before, files, operands[0], err, ops, Access::read) ||
               !load(*after, files, operands[1], err, ops, Access::read)) {
        return kDiffExitTrouble;
    }
    if (bytes && summary) {
        return badUsage(err, "--bytes and --summary do not go together");
    }
    const int code = summary ? printDiffSummary(summarizeDiff(*before, *after), out)
                             : printDiff(diffRosters(*before, *after), bytes, out);
    if (!flushed(out, err)) {
        return kDiffExitTrouble;
    }
    return code;
}

}  // namespace rink::tool
