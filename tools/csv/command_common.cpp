/*
 * Carries the steps that commands share around a roster directory: clearing up after an
 * interrupted save, loading, locking, choosing a generation and wording the outcome. Loading
 * always looks at the journal first and reads the database only if that allows it. A writing
 * command takes the lock before it loads, and can look for unsaved editor changes only afterwards,
 * since that check compares against the loaded files. Failures are written to the error stream
 * here, so callers need only act on the returned bool. Directories pass through dataDirOf on their
 * way to file functions and through printable on their way into messages.
 */
#include "tools/csv/command_common.h"

#include <charconv>
#include <ctime>
#include <memory>
#include <vector>

#include "cp437/cp437_text.h"
#include "roster/file_names.h"
#include "roster/open_handle.h"
#include "roster/recovery_file.h"
#include "tools/csv/message_text.h"

namespace rink::tool {

bool flushed(std::ostream& out, std::ostream& err) {
    // Text may still sit in the stream's buffer, where a full disk goes unnoticed; only after the
    // flush does the stream's state tell whether it was written.
    out << std::flush;
    if (!out) {
        err << kProgram << "cannot write to standard output\n";
        return false;
    }
    return true;
}

int written(std::ostream& out, std::ostream& err, int code) {
    if (!flushed(out, err)) {
        // Only success is turned into failure. A code that already reports something else is kept,
        // as it says more than the lost output does.
        return code == kCsvExitOk ? kCsvExitFailed : code;
    }
    return code;
}

std::string dataDirOf(const std::string& dir) {
#ifdef _WIN32
    // Either separator ends a directory there; a bare drive ("D:") is its root.
    const bool ended = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
    return ended ? dir : dir + '\\';
#else
    // A separator is added only where the last character is not one: "data" becomes "data/", while
    // "data/" stays as it is.
    return !dir.empty() && dir.back() == '/' ? dir : dir + '/';
#endif
}

// Returns whether the files may be read now. Several journal states only earn a note on err and
// still return true; access matters for a finished save alone.
bool reportRecovery(const std::string& dir, Recovery recovery, Access access, std::ostream& err,
                    FileOps& ops) {
    const std::string where = std::string(kProgram) + printable(dir) + ": ";
    // The opening quote is left open on purpose: each use below adds its own option and the
    // closing quote.
    const std::string recover = "\"rinkwrt-csv recover " + printable(dir);
    switch (recovery) {
        case Recovery::none:
        case Recovery::discarded:
        case Recovery::rolledBack:
        case Recovery::kept:
            return true;
        case Recovery::finished:
            // For a reader nothing has been finished yet, as recoverFirst only inspected the
            // journal, so the files may be in the middle of a save. For a writer the save is
            // already completed and loading can go on.
            if (access == Access::read) {
                err << where
                    << "RINKWRT.JNL holds an interrupted save, or one under way; nothing read. "
                       "Try again in a moment; with no editor on the directory, start one or "
                       "run \"rinkwrt-csv recover "
                    << printable(dir) << "\" to finish it\n";
                return false;
            }
            err << where << "an interrupted save was finished first\n";
            return true;
        case Recovery::foreign:
            err << where << "RINKWRT.JNL does not match the files; left as it is\n";
            return true;
        case Recovery::notRemoved:
            err << where << "RINKWRT.JNL could not be removed; the files hold its save\n";
            return true;
        case Recovery::notAFile:
            err << where << "RINKWRT.JNL is not a file; saves here cannot keep a journal\n";
            return true;
        case Recovery::damaged: {
            // The generation is looked up only for the message. An empty name means there is none
            // to offer, and loading is tried in either case.
            const std::string generation = newestGenerationName(dataDirOf(dir), ops);
            err << where
                << "RINKWRT.JNL is damaged and left as it is; ATT.DB and KEY.DB may be half saved"
                << (generation.empty() ? std::string(" (no generation to restore)")
                                       : "; the newest generation to restore is " + generation)
                << '\n';
            return true;
        }
        case Recovery::askTorn:
            err << where
                << "a save failed and could not be undone: ATT.DB and KEY.DB are half saved; "
                   "nothing read. Run "
                << recover << " --undo\" for the pair before that save, or " << recover
                << " --finish\" for the pair it was saving\n";
            return false;
        case Recovery::askIdentity:
            err << where
                << "RINKWRT.JNL holds a save that was cut short, but ATT.DB or KEY.DB is another "
                   "file since (copied in?); nothing read. Run "
                << recover
                << " --finish\" to finish that save over them, or start the editor to choose\n";
            return false;
        case Recovery::failed:
            err << where << "RINKWRT.JNL holds a save that could not be finished\n";
            return false;
    }
    // Reached only by a value outside the enumeration, which is treated as a reason not to read.
    // With no default label, compilers can warn when a new state is not handled above.
    return false;
}

bool recoverFirst(const std::string& dir, Access access, std::ostream& err, FileOps& ops,
                  Recovery* found) {
    // Only write access may change the directory here; a reading command learns the state and
    // leaves the journal to others.
    const Recovery recovery = access == Access::write ? recoverInterruptedSave(dataDirOf(dir), ops)
                                                      : inspectInterruptedSave(dataDirOf(dir), ops);
    // Stored before the report, so the caller learns the state even when this returns false.
    if (found != nullptr) {
        *found = recovery;
    }
    return reportRecovery(dir, recovery, access, err, ops);
}

std::string loadFailureText(LoadResult result, const std::string& dir, FileOps& ops,
                            FileNames names) {
    // The names passed in appear only in the "not found" and "corrupted" texts. The two "twice"
    // cases search the directory again to say which files clash, and LoadResult::loaded yields an
    // empty text.
    switch (result) {
        case LoadResult::loaded:
            break;
        case LoadResult::attNotFound:
            return "File " + std::string(names.att) + " not found";
        case LoadResult::attCorrupted:
            return "File " + std::string(names.att) + " is corrupted";
        case LoadResult::keyNotFound:
            return "File " + std::string(names.key) + " not found";
        case LoadResult::keyCorrupted:
            return "File " + std::string(names.key) + " is corrupted";
        case LoadResult::attTwice:
            return printable(caseTwinsText(caseTwins(dataDirOf(dir), "ATT.DB", ops), "ATT.DB"));
        case LoadResult::keyTwice:
            return printable(caseTwinsText(caseTwins(dataDirOf(dir), "KEY.DB", ops), "KEY.DB"));
    }
    return {};
}

bool load(RosterDatabase& db, DataFiles& files, const std::string& dir, std::ostream& err,
          FileOps& ops, Access access, FileNames names, Recovery* found) {
    // Recovery has to precede the load, or a half saved pair of files could be read as if it
    // belonged together.
    if (!recoverFirst(dir, access, err, ops, found)) {
        return false;
    }
    const LoadResult result = loadDatabase(db, files, dataDirOf(dir), ops);
    if (result == LoadResult::loaded) {
        return true;
    }
    err << kProgram << printable(dir) << ": " << loadFailureText(result, dir, ops, names) << '\n';
    return false;
}

// The plural is formed by adding "s" alone: 1 gives "1 team", 0 and 2 give "0 teams" and "2
// teams". Pass only words that take it.
std::string countOf(std::size_t n, std::string_view one) {
    return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

// Returns 0 for text that is no number from 1 to 9999, which works as a signal because 0 is itself
// out of range. The whole text must be digits: "12x" stops early, "+5" and "" do not parse, and
// "-3" parses but is below 1.
int keepNumber(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > 9999) {
        return 0;
    }
    return n;
}

bool validKeep(std::string_view text) {
    return keepNumber(text) != 0;
}

void takeKeep(const CommandArguments& parsed, SaveSession& session) {
    // Without the option the session keeps the number it had. The option's rule should use
    // validKeep as its test; otherwise bad text would arrive here as 0.
    if (const std::string* keep = parsed.value("--keep")) {
        session.keep = keepNumber(*keep);
    }
}

// Gives the end of a sentence, full stop included, for the caller to append to its own message.
std::string keptText(const std::string& dir, const SaveSession& session, FileOps& ops) {
    if (!session.makeBackups) {
        return "; no generation kept.";
    }
    if (!session.generationKept) {
        return ".";
    }
    const std::vector<Generation> generations = listGenerations(dataDirOf(dir), ops);
    // The list starts with the newest generation, which after a save that kept one is the one just
    // made.
    const int number = generations.empty() ? -1 : generations.front().number;
    return ", as they were before kept as generation " + std::to_string(number) +
           (number == 0 ? ", the original" : "") + " (rinkwrt-csv backups " + printable(dir) +
           " lists them).";
}

bool findGeneration(const std::string& dir, const std::string* which, FileOps& ops,
                    std::ostream& err, Generation& found) {
    const std::vector<Generation> generations = listGenerations(dataDirOf(dir), ops);
    if (generations.empty()) {
        err << kProgram << printable(dir) << ": no generation has been kept here\n";
        return false;
    }
    if (which == nullptr) {
        // The newest whole one: a generation kept of files that did not
        // load (by a restore over them) is no way back.
        auto db = std::make_unique<RosterDatabase>();
        for (const Generation& g : generations) {
            // DataFiles is new for each attempt, so nothing from a generation that failed to load
            // is carried into the next.
            DataFiles files;
            if (loadDatabase(*db, files, g.directory, ops) == LoadResult::loaded) {
                found = g;
                return true;
            }
        }
        // When no generation loads, the newest is still returned, so true does not promise that
        // the files in it can be read.
        found = generations.front();
        return true;
    }
    // from_chars leaves number alone when it finds no digits, so a word such as "abc" keeps -1 and
    // ends in the complaint below. "original" and "0" both select generation 0.
    int number = -1;
    if (*which == "original") {
        number = 0;
    } else {
        std::from_chars(which->data(), which->data() + which->size(), number);
    }
    for (const Generation& g : generations) {
        if (g.number == number) {
            found = g;
            return true;
        }
    }
    err << kProgram << printable(dir) << ": no generation " << printable(*which)
        << " (rinkwrt-csv backups " << printable(dir) << " lists them)\n";
    return false;
}

std::string generationName(const Generation& g) {
    return g.number == 0 ? "the original" : "generation " + std::to_string(g.number);
}

void mentionStrangers(const std::string& dir, FileOps& ops, std::ostream& to) {
    for (const std::string& path : strangersInGenerations(dataDirOf(dir), ops)) {
        to << printable(path) << " is no generation of this program's; left alone\n";
    }
}

// Returns true when the command may go on. Only a lock held elsewhere stops it; any other state of
// the lock lets it continue.
bool lockForWrite(const std::string& dir, std::string_view command, FileOps& ops, std::ostream& err,
                  GameLock& lock) {
    if (!gameFilesIn(dataDirOf(dir), ops)) {
        return true;  // nothing to hold: the load says what is missing
    }
    // The lock is put into the caller's object, so that it lasts beyond this call and can cover
    // the load and the save that follow.
    lock = GameLock(ops, dataDirOf(dir), thisProcessAs("rinkwrt-csv " + std::string(command)));
    if (lock.state() != LockState::held) {
        return true;
    }
    const LockHolder& holder = lock.holder();
    err << kProgram << printable(dir) << ": "
        << heldText(holder, systemHostName(), static_cast<std::int64_t>(std::time(nullptr)))
        << "; nothing written. ";
    // An editor keeps its lock until someone leaves it, so waiting is no advice there; other
    // holders are expected to finish by themselves.
    if (holder.program == kEditorProgram) {
        err << "Save and leave the editor there first, then " << command << ".\n";
    } else {
        err << "Try again once it has finished.\n";
    }
    return false;
}

// True means stop here, the reverse of lockForWrite and load. The files must have been loaded
// already.
bool unsavedChangesBeside(const std::string& dir, const DataFiles& files, FileOps& ops,
                          std::string_view command, std::ostream& err) {
    RecoveryFile unsaved;
    // The unsaved changes count only if they were made to the very pair that was loaded. When
    // either file differs from its recorded base, they belong to another state and do not hold up
    // the command.
    if (readRecoveryFile(dataDirOf(dir), ops, unsaved) != RecoveryRead::valid ||
        unsaved.baseAtt != files.att.onDisk || unsaved.baseKey != files.key.onDisk) {
        return false;
    }
    err << kProgram << printable(dir)
        << ": RINKWRT.REC holds an editor session's unsaved changes to these files; nothing "
           "written. Start the editor on the directory to put them back (and save) or discard "
           "them, then "
        << command << ".\n";
    return true;
}

// The separator is part of the result, so it can be appended as it is: "disk full" becomes ": disk
// full", and no reason adds nothing.
std::string reasonText(const FileOps& ops) {
    const std::string reason = ops.failureReason();
    return reason.empty() ? reason : ": " + reason;
}

// The caller's phrase in nothing says what was not done and closes most of the messages. With
// options set, the journal and backup refusals also name the switch that does without them. torn
// is looked at only after a failed write.
bool wroteAll(SaveResult result, const std::string& dir, std::string_view nothing, bool options,
              std::ostream& err, const FileOps& ops, bool torn) {
    const std::string in = " in " + printable(dir);
    switch (result) {
        case SaveResult::saved:
            return true;
        case SaveResult::writeFailed:
            // A torn pair gets its own advice, because the files on disk are then neither the old
            // save nor the new one and need recover before further use.
            if (torn) {
                err << kProgram << "Write error! ATT.DB and KEY.DB" << in
                    << " are half saved: the old bytes could not be put back. Run "
                       "\"rinkwrt-csv recover "
                    << printable(dir) << " --undo\" (or --finish) once the disk takes writes\n";
                return false;
            }
            err << kProgram << "Write error! ATT.DB and KEY.DB" << in
                << " could not be written in full" << reasonText(ops) << '\n';
            return false;
        case SaveResult::changedOnDisk:
            err << kProgram << "ATT.DB or KEY.DB" << in << " changed while it was read; " << nothing
                << '\n';
            return false;
        case SaveResult::journalRefused:
            err << kProgram << "RINKWRT.JNL cannot be made" << in << "; " << nothing
                << (options ? " (--no-journal imports without it)" : "") << '\n';
            return false;
        case SaveResult::journalFailed:
            err << kProgram << "RINKWRT.JNL could not be written" << in << "; " << nothing << '\n';
            return false;
        case SaveResult::directoryMoved:
            err << kProgram << printable(dir) << " was moved or replaced while it was read; "
                << nothing << '\n';
            return false;
        case SaveResult::backupFailed:
            err << kProgram << "the files as they were could not be kept as a generation" << in
                << "; " << nothing << (options ? " (--no-backup imports without one)" : "") << '\n';
            return false;
    }
    return false;
}

// The bytes are converted from code page 437 to UTF-8 before printable sees them, as it works on
// the text that will be shown. Commands pass this function on as the way to write names, as check
// does for its findings.
std::string readableName(const std::string& bytes) {
    return printable(
        utf8FromCp437({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
}

}  // namespace rink::tool
