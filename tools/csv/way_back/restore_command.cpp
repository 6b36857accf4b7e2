// rinkwrt-csv restore DIR [GEN] [--keep N]
#include <ctime>
#include <memory>

#include "roster/file_names.h"
#include "roster/game_lock.h"
#include "roster/generations.h"
#include "roster/load.h"
#include "roster/replace_file.h"
#include "roster/save.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/message_text.h"
#include "tools/csv/way_back/way_back_commands.h"

namespace rink::tool {
namespace {

// The way back when the files now do not load (missing, empty, cut short,
// damaged): what is there is kept raw as a generation, and the generation's
// files take their names whole, since there is nothing to write in place.
int restoreOverUnreadable(const std::string& dir, const std::string& failure,
                          const std::string& name, const DataFiles& generationFiles,
                          const SaveSession& session, std::ostream& out, std::ostream& err,
                          FileOps& ops) {
    const std::string dataDir = dataDirOf(dir);
    const std::string where = std::string(kProgram) + printable(dir) + ": ";
    constexpr std::string_view kNames[] = {"ATT.DB", "KEY.DB"};
    // kept holds pointers into raw, so raw has to stay in place until keepGenerationOf has
    // returned; a fixed array does not move its elements as kept grows.
    std::vector<std::uint8_t> raw[2];
    std::string paths[2];
    std::vector<GenerationFile> kept;
    for (std::size_t i = 0; i < 2; ++i) {
        paths[i] = resolveDataFile(dataDir, kNames[i], ops);
        switch (readRaw(ops, paths[i], raw[i])) {
            // A missing file adds nothing to kept. With ATT.DB missing and KEY.DB damaged, the
            // generation holds KEY.DB alone; with both missing, none is made.
            case RawRead::missing:
                break;
            case RawRead::read:
                kept.push_back({kNames[i], &raw[i]});
                break;
            // A file that is there but cannot be read would be lost by the replacement, so the run
            // stops while nothing has been written yet.
            case RawRead::failed:
                err << where << printable(paths[i])
                    << " cannot be read to be kept; nothing restored (move it aside and try "
                       "again)\n";
                return kCsvExitFailed;
        }
    }
    // Keeping comes before replacing: if it fails, the data files are still as they were. The
    // empty case is tested first, as there is then nothing to keep and that is no failure.
    if (!kept.empty() &&
        !keepGenerationOf(dataDir, kept, MadeBy::restore,
                          static_cast<std::int64_t>(std::time(nullptr)), session.keep, ops)) {
        err << where
            << "the files as they are could not be kept as a generation; nothing "
               "restored\n";
        return kCsvExitFailed;
    }
    // The indexes follow kNames: paths[0] is ATT.DB and paths[1] is KEY.DB. The bytes are those
    // loaded from the generation, not a database written out anew.
    const Replacement both[] = {{paths[0], generationFiles.att.loaded},
                                {paths[1], generationFiles.key.loaded}};
    if (!replaceFiles(ops, both)) {
        err << kProgram << "Write error! ATT.DB and KEY.DB in " << printable(dir)
            << " could not be written in full" << reasonText(ops) << '\n';
        return kCsvExitFailed;
    }
    out << "Restored " << name << " into " << printable(dir)
        << " over files that could not be read (" << failure << ")";
    if (kept.empty()) {
        out << "; there were no files to keep.\n";
    } else {
        // Listed only after the keeping, so that the front entry can be named as the generation
        // just made. Number 0 is marked as the original.
        const std::vector<Generation> generations = listGenerations(dataDir, ops);
        const int number = generations.empty() ? -1 : generations.front().number;
        out << ", as they were kept as generation " << number
            << (number == 0 ? ", the original" : "") << " (rinkwrt-csv backups " << printable(dir)
            << " lists them).\n";
    }
    mentionStrangers(dir, ops, err);
    return written(out, err, kCsvExitOk);
}

constexpr OptionRule kRestoreOptions[] = {
    kKeepOption,
};

// GEN is the optional second operand; runRestore tells by the operand count whether it was given.
constexpr CommandSyntax kRestoreSyntax = {
    .options = kRestoreOptions,
    .fewestOperands = 1,
    .mostOperands = 2,
    .operandsMisuse = "restore needs the directory DIR, and GEN if not the newest",
    .stray = Stray::unknownOption,
    .dashIsOperand = false};

}  // namespace

int runRestore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kRestoreSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    const std::vector<std::string>& operands = parsed.operands;
    SaveSession session;
    session.madeBy = MadeBy::restore;
    // The session carries the number of generations to keep and the maker's mark to whichever of
    // the two ways of writing is taken below.
    takeKeep(parsed, session);
    const std::string& dir = operands[0];
    GameLock lock;
    if (!lockForWrite(dir, "restore", ops, err, lock)) {
        return kCsvExitFailed;
    }
    // `now` takes the files as they are and `then` the generation; only `then` is ever written.
    auto now = std::make_unique<RosterDatabase>();
    auto then = std::make_unique<RosterDatabase>();
    DataFiles files;
    DataFiles generationFiles;
    Generation generation;
    // The way back works when the files now do not load; only two names
    // for one file stop it, since it could not tell which one to write.
    if (!recoverFirst(dir, Access::write, err, ops)) {
        return kCsvExitFailed;
    }
    // A failed load does not end the run here. Only the two results for doubled names do; the
    // others are kept in `current` until the generation is known to load.
    const LoadResult current = loadDatabase(*now, files, dataDirOf(dir), ops);
    if (current == LoadResult::attTwice || current == LoadResult::keyTwice) {
        err << kProgram << printable(dir) << ": " << loadFailureText(current, dir, ops)
            << "; nothing restored\n";
        return kCsvExitFailed;
    }
    // The generation is found and loaded in full before anything is written, so a bad one cannot
    // cost the user the present files. The order matters: load reads generation.directory, which
    // findGeneration fills in. Without GEN a null pointer is passed for the name.
    if (!findGeneration(dir, operands.size() == 2 ? &operands[1] : nullptr, ops, err, generation) ||
        !load(*then, generationFiles, generation.directory, err, ops, Access::read)) {
        return kCsvExitFailed;
    }
    const std::string name =
        generationName(generation) + " (" + timeText(generation.time, "time unknown") + ")";
    // From here on `files` can be relied on only if the load succeeded, so any other result takes
    // the way that replaces the files whole.
    if (current != LoadResult::loaded) {
        return restoreOverUnreadable(dir, loadFailureText(current, dir, ops), name, generationFiles,
                                     session, out, err, ops);
    }
    // Asked only on this path, because it needs the `files` of a successful load.
    if (unsavedChangesBeside(dir, files, ops, "restore", err)) {
        return kCsvExitFailed;
    }
    // The raw bytes of both files are compared, not the rosters. When they match, the run ends
    // well without a write, and so without a generation that would only repeat the present state.
    if (generationFiles.att.loaded == files.att.loaded &&
        generationFiles.key.loaded == files.key.loaded) {
        out << "Nothing to change: ATT.DB and KEY.DB in " << printable(dir) << " hold " << name
            << " already.\n";
        return written(out, err, kCsvExitOk);
    }
    // The save's own write: the files as they are kept first, so that the
    // restore can be undone in its turn.
    if (!wroteAll(writeDatabase(*then, files, session, ops), dir, "nothing restored", false, err,
                  ops)) {
        return kCsvExitFailed;
    }
    out << "Restored " << name << " into " << printable(dir) << keptText(dir, session, ops) << '\n';
    mentionStrangers(dir, ops, err);
    return written(out, err, kCsvExitOk);
}

}  // namespace rink::tool
