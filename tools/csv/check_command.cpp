// rinkwrt-csv check DIR
#include <memory>

#include "roster/league_check.h"
#include "roster/load.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/commands.h"

namespace rink::tool {
namespace {

// The table has no options, so an argument such as "--all", or "-" alone, draws the same complaint
// as a missing or second directory.
constexpr CommandSyntax kCheckSyntax = {.options = {},
                                        .fewestOperands = 1,
                                        .mostOperands = 1,
                                        .operandsMisuse = "check needs the directory DIR",
                                        .stray = Stray::operands,
                                        .dashIsOperand = false};

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kCheckSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    auto db = std::make_unique<RosterDatabase>();
    DataFiles files;
    // Access::read makes an interrupted save stop the command instead of being finished by it.
    // Whatever the cause, load has already written its complaint to err.
    if (!load(*db, files, parsed.operands[0], err, ops, Access::read)) {
        return kDiffExitTrouble;
    }
    const std::vector<Finding> findings = checkLeague(*db);
    for (const Finding& f : findings) {
        out << findingLine(*db, f, readableName) << '\n';
    }
    if (findings.empty()) {
        out << "Nothing found.\n";
    }
    // The flush comes before the exit code is chosen, so a report that was cut short ends as
    // trouble and not as a verdict on the league.
    if (!flushed(out, err)) {
        return kDiffExitTrouble;
    }
    return findings.empty() ? kCsvExitOk : kDiffExitDifferent;
}

}  // namespace rink::tool
