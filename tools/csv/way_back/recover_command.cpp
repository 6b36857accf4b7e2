// rinkwrt-csv recover DIR [--finish | --undo]
#include "roster/game_lock.h"
#include "roster/journal.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/message_text.h"
#include "tools/csv/way_back/way_back_commands.h"

namespace rink::tool {
namespace {

// The two flags name the same group and share this message, since either one rules out the other.
constexpr std::string_view kBoth = "recover takes --finish or --undo, not both";

constexpr OptionRule kRecoverOptions[] = {
    flag("--finish", "choice", kBoth),
    flag("--undo", "choice", kBoth),
};

// Exactly one operand is asked for: runRecover reads operands[0] without a size check of its own
// and relies on fewestOperands here.
constexpr CommandSyntax kRecoverSyntax = {.options = kRecoverOptions,
                                          .fewestOperands = 1,
                                          .mostOperands = 1,
                                          .operandsMisuse = "recover needs the directory DIR",
                                          .stray = Stray::unknownOption,
                                          .dashIsOperand = false};

}  // namespace

int runRecover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kRecoverSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    const std::vector<std::string>& operands = parsed.operands;
    // With neither flag the choice is automatic, which leaves the decision to
    // recoverInterruptedSave and lets it answer that it must ask (askTorn, askIdentity).
    const RecoveryChoice choice = parsed.has("--finish") ? RecoveryChoice::finish
                                  : parsed.has("--undo") ? RecoveryChoice::rollBack
                                                         : RecoveryChoice::automatic;
    const std::string& dir = operands[0];
    // A journal beside an editor that holds the game is its save under way.
    GameLock lock;
    // The lock comes before the journal is looked at, and the object lives to the end of the
    // function, so it also spans the recovery and its report. A lock that is not had ends the run
    // with nothing touched.
    if (!lockForWrite(dir, "recover", ops, err, lock)) {
        return kCsvExitFailed;
    }
    const Recovery recovery = recoverInterruptedSave(dataDirOf(dir), ops, choice);
    // The outcomes that leave a usable pair are told on out and end with kCsvExitOk, handed
    // through written; the ones that leave the matter open go to err and end with kCsvExitFailed.
    switch (recovery) {
        case Recovery::none:
            out << printable(dir) << ": no interrupted save; nothing to do\n";
            return written(out, err, kCsvExitOk);
        case Recovery::discarded:
            out << printable(dir)
                << ": RINKWRT.JNL was damaged, and ATT.DB and KEY.DB are a whole pair by it; "
                   "removed\n";
            return written(out, err, kCsvExitOk);
        case Recovery::finished:
            out << printable(dir)
                << ": an interrupted save was finished: ATT.DB and KEY.DB are as saved\n";
            return written(out, err, kCsvExitOk);
        case Recovery::rolledBack:
            out << printable(dir)
                << ": an interrupted save was undone: ATT.DB and KEY.DB are as before it\n";
            return written(out, err, kCsvExitOk);
        case Recovery::kept:
            out << printable(dir) << ": ATT.DB and KEY.DB kept as they are; RINKWRT.JNL removed\n";
            return written(out, err, kCsvExitOk);
        case Recovery::failed:
            err << kProgram << printable(dir)
                << ": RINKWRT.JNL holds a save that could not be finished: ATT.DB and KEY.DB "
                   "cannot be read or written (make them writable and try again)\n";
            return kCsvExitFailed;
        // These outcomes share their wording with the other commands through reportRecovery.
        // Access::write is passed because this command came to change the files, not just to read
        // them.
        case Recovery::foreign:
        case Recovery::notRemoved:
        case Recovery::notAFile:
        case Recovery::damaged:
        case Recovery::askTorn:
        case Recovery::askIdentity:
            reportRecovery(dir, recovery, Access::write, err, ops);
            return kCsvExitFailed;
    }
    // Reached only by a value that no case above names; it counts as a failure, so that a new
    // outcome cannot pass for success.
    return kCsvExitFailed;
}

}  // namespace rink::tool
