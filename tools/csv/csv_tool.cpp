#include "tools/csv/csv_tool.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "cp437/cp437_text.h"
#include "roster/file_names.h"
#include "roster/game_lock.h"
#include "roster/generations.h"
#include "roster/journal.h"
#include "roster/league_check.h"
#include "roster/load.h"
#include "roster/open_handle.h"
#include "roster/recovery_file.h"
#include "roster/replace_file.h"
#include "roster/save.h"
#include "roster/teams.h"
#include "tools/csv/csv_input.h"
#include "tools/csv/message_text.h"
#include "tools/csv/roster_diff.h"
#include "tools/csv/roster_export.h"
#include "tools/csv/roster_import.h"

namespace rink {
namespace {

constexpr std::string_view kUsage =
    "Usage: rinkwrt-csv export DIR [-o FILE] [--bom] [--force]\n"
    "       rinkwrt-csv import DIR FILE [--dry-run] [--raw] [--no-backup] [--keep N]\n"
    "                          [--no-journal]\n"
    "       rinkwrt-csv diff DIR1 DIR2 [--bytes | --summary]\n"
    "       rinkwrt-csv diff DIR --backup [GEN] [--bytes | --summary]\n"
    "       rinkwrt-csv check DIR\n"
    "       rinkwrt-csv backups DIR\n"
    "       rinkwrt-csv restore DIR [GEN] [--keep N]\n"
    "       rinkwrt-csv recover DIR [--finish | --undo]\n"
    "       rinkwrt-csv --help | --version\n"
    "\n"
    "export  writes the 630 team players of ATT.DB and KEY.DB in DIR as CSV\n"
    "        (to FILE, or to standard output); --bom starts it with a byte\n"
    "        order mark, for spreadsheets that need one to read UTF-8. FILE\n"
    "        is never a game's ATT.DB or KEY.DB (by name, in any case, or by\n"
    "        what it holds) unless --force is given.\n"
    "import  checks every row of FILE (- for standard input) and, when all\n"
    "        are good, writes the changed fields into ATT.DB and KEY.DB in\n"
    "        place, after keeping the files as they were as a generation in\n"
    "        DIR/RINKBAK (not with --no-backup; --keep N keeps the newest N\n"
    "        generations, 9 unless given, and always the original); --dry-run\n"
    "        only lists them; --raw takes any value the files can hold, not\n"
    "        only those the game uses; --no-journal writes without\n"
    "        RINKWRT.JNL where the directory takes no new file.\n"
    "diff    lists every field in which two databases differ, by team and\n"
    "        player, and players who changed places (DIR against its\n"
    "        generation GEN, the newest unless given, with --backup);\n"
    "        --bytes also lists each byte that holds no field; --summary\n"
    "        gives one line per team that differs and one of the totals\n"
    "        instead; exit status 0 when they are the same, 1 when they\n"
    "        differ.\n"
    "check   lists each row that the game or the editor will treat oddly:\n"
    "        a jersey number worn twice in a team, a position letter that\n"
    "        disagrees with the row's kind (the swap refuses the player), a\n"
    "        rating byte outside the game's scale 0..15, a name the editor\n"
    "        cannot type or show; exit status 0 when it finds none, 1 when\n"
    "        it does.\n"
    "backups lists the generations of DIR, newest first, and how each\n"
    "        differs from the files now.\n"
    "restore puts generation GEN (the newest whole one unless given; 0 or\n"
    "        original for the files before this program first changed them)\n"
    "        back into DIR, after keeping the files as they are as a\n"
    "        generation too; also when they are missing or damaged.\n"
    "recover finishes a save of the editor or of an import that was cut\n"
    "        short (RINKWRT.JNL in DIR), or says why it cannot. Export and\n"
    "        diff write nothing, so they refuse a directory with such a save.\n"
    "        A save that failed and could not be undone, or files that are\n"
    "        other files since the save (copied in), wait for the user:\n"
    "        --finish writes the pair the save was writing, --undo the pair\n"
    "        from before it.\n";

constexpr std::string_view kVersion = "rinkwrt-csv (Rinkwright) 2.00\n";

constexpr std::string_view kProgram = "rinkwrt-csv: ";
constexpr int kDiffExitDifferent = 1;
constexpr int kDiffExitTrouble = 2;

int badUsage(std::ostream& err, std::string_view what) {
    err << kProgram << printable(what) << "\n\n" << kUsage;
    return kCsvExitBadUsage;
}

// What cannot reach standard output (a full disk, a closed pipe) is a failure.
int written(std::ostream& out, std::ostream& err, int code) {
    out << std::flush;
    if (!out) {
        err << kProgram << "cannot write to standard output\n";
        return code == kCsvExitOk ? kCsvExitFailed : code;
    }
    return code;
}

// The directory as the editor takes it: the files are DIR/ATT.DB and
// DIR/KEY.DB, and an empty DIR is the root directory.
std::string dataDirOf(const std::string& dir) {
#ifdef _WIN32
    // Either separator ends a directory there; a bare drive ("D:") is its root.
    const bool ended = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
    return ended ? dir : dir + '\\';
#else
    return !dir.empty() && dir.back() == '/' ? dir : dir + '/';
#endif
}

struct FileNames {
    std::string_view att = "ATT.DB";
    std::string_view key = "KEY.DB";
};

// Whether a program may finish an interrupted save: import may, export and
// diff write nothing.
enum class Access : std::uint8_t { read, write };

// The newest generation beside the files, as "RINKBAK/GEN00012"; empty
// when there is none.
std::string newestGeneration(const std::string& dir, FileOps& ops) {
    const std::vector<Generation> generations = listGenerations(dataDirOf(dir), ops);
    if (generations.empty()) {
        return {};
    }
    std::string path = generations.front().directory;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(kGenerationsName) + "/" +
           (cut == std::string::npos ? path : path.substr(cut + 1));
}

// What recovery found, as one line on standard error; false when the files
// must not be read.
bool reportRecovery(const std::string& dir, Recovery recovery, Access access, std::ostream& err,
                    FileOps& ops) {
    const std::string where = std::string(kProgram) + printable(dir) + ": ";
    const std::string recover = "\"rinkwrt-csv recover " + printable(dir);
    switch (recovery) {
        case Recovery::none:
        case Recovery::discarded:
        case Recovery::rolledBack:
        case Recovery::kept:
            return true;
        case Recovery::finished:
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
            const std::string generation = newestGeneration(dir, ops);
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
    return false;
}

// As the editor does at start-up, a save cut short is finished first; a
// program that writes nothing only looks. False when the files must not be
// read.
bool recoverFirst(const std::string& dir, Access access, std::ostream& err, FileOps& ops,
                  Recovery* found = nullptr) {
    const Recovery recovery = access == Access::write ? recoverInterruptedSave(dataDirOf(dir), ops)
                                                      : inspectInterruptedSave(dataDirOf(dir), ops);
    if (found != nullptr) {
        *found = recovery;
    }
    return reportRecovery(dir, recovery, access, err, ops);
}

// Why the files of dir did not load, in the editor's words.
std::string loadFailureText(LoadResult result, const std::string& dir, FileOps& ops,
                            FileNames names = {}) {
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
          FileOps& ops, Access access, FileNames names = {}, Recovery* found = nullptr) {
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

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(pathFromUtf8(a), pathFromUtf8(b), ignored);
}

// An export's target that is some game's file: named ATT.DB or KEY.DB in
// any case, or holding what loads as one under any name.
bool someGamesFile(const std::string& path, FileOps& ops) {
    const std::string name = path.substr(directoryOf(path).size());
    return equalIgnoringAsciiCase(name, "ATT.DB") || equalIgnoringAsciiCase(name, "KEY.DB") ||
           loadsAsDataFile(path, ops);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    std::optional<std::string> dir;
    std::optional<std::string> outputPath;
    bool bom = false;
    bool force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 == args.size() || outputPath) {
                return badUsage(err, "-o needs one FILE");
            }
            outputPath = args[++i];
        } else if (args[i] == "--bom") {
            bom = true;
        } else if (args[i] == "--force") {
            force = true;
        } else if (args[i].starts_with('-') || dir) {
            return badUsage(err, "unexpected argument \"" + args[i] + "\"");
        } else {
            dir = args[i];
        }
    }
    if (!dir) {
        return badUsage(err, "export needs the directory DIR");
    }
    auto db = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (!load(*db, files, *dir, err, ops, Access::read)) {
        return kCsvExitFailed;
    }
    if (outputPath &&
        (sameFile(*outputPath, files.attPath) || sameFile(*outputPath, files.keyPath))) {
        err << kProgram << printable(*outputPath)
            << " is a database file; the export will not overwrite it\n";
        return kCsvExitFailed;
    }
    if (outputPath && !force && someGamesFile(*outputPath, ops)) {
        err << kProgram << printable(*outputPath)
            << " is a game's database file; the export will not overwrite it (--force writes "
               "over it)\n";
        return kCsvExitFailed;
    }
    const std::string csv =
        (bom ? std::string(kByteOrderMark) : std::string()) + exportRosterCsv(*db);
    if (!outputPath) {
        out << csv;
        return written(out, err, kCsvExitOk);
    }
    std::error_code ignored;
    const std::filesystem::file_status target =
        std::filesystem::status(pathFromUtf8(*outputPath), ignored);
    bool done = false;
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target) &&
        !std::filesystem::is_directory(target)) {
        // A pipe or a device (/dev/stdout) holds no earlier export to keep.
        std::ofstream file(pathFromUtf8(*outputPath), std::ios::binary);
        file << csv;
        file.close();
        done = static_cast<bool>(file);
    } else {
        // Written whole beside FILE and renamed over it: a full disk or a
        // kill leaves the earlier export as it was, never a part of either.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(csv.data());
        done = replaceFile(ops, *outputPath, {bytes, csv.size()});
    }
    if (!done) {
        err << kProgram << "cannot write " << printable(*outputPath) << '\n';
        return kCsvExitFailed;
    }
    return kCsvExitOk;
}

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

std::string countOf(std::size_t n, std::string_view one) {
    return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

// --keep N, its number taken from the next argument.
bool keepOption(const std::vector<std::string>& args, std::size_t& i, SaveSession& session) {
    if (i + 1 == args.size()) {
        return false;
    }
    const std::string& text = args[++i];
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > 9999) {
        return false;
    }
    session.keep = n;
    return true;
}

// Where the files as they were went, for the closing line of a write.
std::string keptText(const std::string& dir, const SaveSession& session, FileOps& ops) {
    if (!session.makeBackups) {
        return "; no generation kept.";
    }
    if (!session.generationKept) {
        return ".";
    }
    const std::vector<Generation> generations = listGenerations(dataDirOf(dir), ops);
    const int number = generations.empty() ? -1 : generations.front().number;
    return ", as they were before kept as generation " + std::to_string(number) +
           (number == 0 ? ", the original" : "") + " (rinkwrt-csv backups " + printable(dir) +
           " lists them).";
}

// The generation a GEN operand names (a number, 0 or "original" for the
// original), or the newest without one.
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
            DataFiles files;
            if (loadDatabase(*db, files, g.directory, ops) == LoadResult::loaded) {
                found = g;
                return true;
            }
        }
        found = generations.front();
        return true;
    }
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

// What lies in RINKBAK that is not ours, each named once: it is left alone.
void mentionStrangers(const std::string& dir, FileOps& ops, std::ostream& to) {
    for (const std::string& path : strangersInGenerations(dataDirOf(dir), ops)) {
        to << printable(path) << " is no generation of this program's; left alone\n";
    }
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

// A command that writes the files holds the game's lock for its write, as
// the editor does for its session, so that the two never interleave. False,
// and said with who holds it, while another does. Where no lock can be had
// (no lock file can be made there), the command goes on as it always has.
bool lockForWrite(const std::string& dir, std::string_view command, FileOps& ops, std::ostream& err,
                  GameLock& lock) {
    if (!gameFilesIn(dataDirOf(dir), ops)) {
        return true;  // nothing to hold: the load says what is missing
    }
    lock = GameLock(ops, dataDirOf(dir), thisProcessAs("rinkwrt-csv " + std::string(command)));
    if (lock.state() != LockState::held) {
        return true;
    }
    const LockHolder& holder = lock.holder();
    err << kProgram << printable(dir) << ": "
        << heldText(holder, systemHostName(), static_cast<std::int64_t>(std::time(nullptr)))
        << "; nothing written. ";
    if (holder.program == kEditorProgram) {
        err << "Save and leave the editor there first, then " << command << ".\n";
    } else {
        err << "Try again once it has finished.\n";
    }
    return false;
}

// An editor session's unsaved changes to these very files (its recovery
// file) would be lost to a write of them: they are put back or dropped
// first, in the editor. True, and said, when there are such.
bool unsavedChangesBeside(const std::string& dir, const DataFiles& files, FileOps& ops,
                          std::string_view command, std::ostream& err) {
    RecoveryFile unsaved;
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

// The system's reason for the latest failure, as the end of a line: ": the
// file system is read-only", or nothing when it is not known.
std::string reasonText(const FileOps& ops) {
    const std::string reason = ops.failureReason();
    return reason.empty() ? reason : ": " + reason;
}

// What a write of the files cost when it failed, in one line; true when it
// did not fail. The import names the options that would let it go on.
bool wroteAll(SaveResult result, const std::string& dir, std::string_view nothing, bool options,
              std::ostream& err, const FileOps& ops, bool torn = false) {
    const std::string in = " in " + printable(dir);
    switch (result) {
        case SaveResult::saved:
            return true;
        case SaveResult::writeFailed:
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

constexpr std::string_view kNothingToChange =
    "Nothing to change: ATT.DB and KEY.DB are left as they were.\n";

// A name of code page 437 bytes as a line of standard output may hold it.
std::string readableName(const std::string& bytes) {
    return printable(
        utf8FromCp437({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
}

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

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    std::vector<std::string> operands;
    bool dryRun = false;
    bool raw = false;
    SaveSession session;
    session.madeBy = MadeBy::import;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--no-backup") {
            session.makeBackups = false;
        } else if (a == "--keep") {
            if (!keepOption(args, i, session)) {
                return badUsage(err, "--keep needs a number from 1 to 9999");
            }
        } else if (a == "--no-journal") {
            // The user's word that a directory without one may be written.
            session.journalRefusalTold = true;
        } else if (a.starts_with('-') && a != "-") {
            return badUsage(err, "unknown option \"" + a + "\"");
        } else {
            operands.push_back(a);
        }
    }
    if (operands.size() != 2) {
        return badUsage(err, "import needs the directory DIR and the CSV FILE");
    }
    const std::string& dir = operands[0];
    const std::string& csvPath = operands[1];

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
    Recovery recovery = Recovery::none;
    if (!load(*current, files, dir, err, ops, dryRun ? Access::read : Access::write, {},
              &recovery)) {
        return kCsvExitFailed;
    }
    if (!dryRun && unsavedChangesBeside(dir, files, ops, "import", err)) {
        return kCsvExitFailed;
    }
    // Files that may be half saved are no base for an import: its write
    // would make them a whole pair of the wrong data, and take the journal.
    if (recovery == Recovery::damaged) {
        err << kProgram << printable(dir)
            << ": nothing imported beside a damaged RINKWRT.JNL; restore a generation first "
               "(rinkwrt-csv restore "
            << printable(dir) << ")\n";
        return kCsvExitFailed;
    }
    auto next = std::make_unique<RosterDatabase>(*current);
    const ImportPlan plan = planImport(*current, *next, readCsv(text), raw);
    if (plan.problemCount > 0) {
        for (const ImportProblem& p : plan.problems) {
            reportProblem(err, csvPath, p);
        }
        if (plan.problemCount > plan.problems.size()) {
            err << shownName(csvPath) << ": and "
                << countOf(plan.problemCount - plan.problems.size(), "more problem") << '\n';
        }
        err << kProgram << "nothing written: " << countOf(plan.problemCount, "problem") << '\n';
        return kCsvExitFailed;
    }
    if (plan.changes.empty()) {
        out << kNothingToChange;
        return written(out, err, kCsvExitOk);
    }
    const std::string changed = countOf(plan.changes.size(), "field") + " in " +
                                countOf(static_cast<std::size_t>(playersChanged(plan)), "player");
    // The same lines for a dry run and after the write, the players named as they were.
    std::string listing;
    for (const FieldChange& c : plan.changes) {
        listing += changeLine(*current, c) + '\n';
    }
    listing += untypedNamesNote(plan);
    listing += newSameNumbersNote(*current, *next);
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

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             FileOps& ops) {
    if (args.size() != 1 || args[0].starts_with('-')) {
        return badUsage(err, "check needs the directory DIR");
    }
    auto db = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (!load(*db, files, args[0], err, ops, Access::read)) {
        return kDiffExitTrouble;
    }
    const std::vector<Finding> findings = checkLeague(*db);
    for (const Finding& f : findings) {
        out << findingLine(*db, f, readableName) << '\n';
    }
    if (findings.empty()) {
        out << "Nothing found.\n";
    }
    out << std::flush;
    if (!out) {
        err << kProgram << "cannot write to standard output\n";
        return kDiffExitTrouble;
    }
    return findings.empty() ? kCsvExitOk : kDiffExitDifferent;
}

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

int runDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileOps& ops) {
    std::vector<std::string> operands;
    bool backup = false;
    bool bytes = false;
    bool summary = false;
    for (const std::string& a : args) {
        if (a == "--backup") {
            backup = true;
        } else if (a == "--bytes") {
            bytes = true;
        } else if (a == "--summary") {
            summary = true;
        } else if (a.starts_with('-')) {
            return badUsage(err, "unknown option \"" + a + "\"");
        } else {
            operands.push_back(a);
        }
    }
    if (backup ? operands.empty() || operands.size() > 2 : operands.size() != 2) {
        return badUsage(err, "diff needs two directories, or one with --backup [GEN]");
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
    out << std::flush;
    if (!out) {
        err << kProgram << "cannot write to standard output\n";
        return kDiffExitTrouble;
    }
    return code;
}

// A team player's two records, as one piece that a swap moves whole.
struct PlayerRecords {
    const KeyRecord* key;
    const std::uint8_t* rating;
    std::size_t ratingSize;
    bool operator==(const PlayerRecords& o) const {
        return key->bytes == o.key->bytes && ratingSize == o.ratingSize &&
               std::equal(rating, rating + ratingSize, o.rating);
    }
};

PlayerRecords playerRecords(const RosterDatabase& db, int t, int p) {
    const KeyRecord* key = &db.key(keyBaseOf(t) + p);
    if (p <= skaterCount(t)) {
        const SkaterRecord& r = db.skater(skaterBaseOf(t) + p);
        return {key, r.bytes.data(), r.bytes.size()};
    }
    const GoalieRecord& r = db.goalie(goalieBaseOf(t) + p - skaterCount(t));
    return {key, r.bytes.data(), r.bytes.size()};
}

// How a generation differs from the files now, in a few words: the players
// whose records differ, and of them the pairs that only changed places.
std::string differenceSummary(const RosterDatabase& then, const RosterDatabase& now) {
    std::vector<std::pair<PlayerRecords, PlayerRecords>> changed;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const PlayerRecords a = playerRecords(then, t, p);
            const PlayerRecords b = playerRecords(now, t, p);
            if (!(a == b)) {
                changed.emplace_back(a, b);
            }
        }
    }
    if (changed.empty()) {
        return "the same as the files now";
    }
    int swaps = 0;
    std::vector<bool> paired(changed.size(), false);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        for (std::size_t j = i + 1; j < changed.size() && !paired[i]; ++j) {
            if (!paired[j] && changed[i].first == changed[j].second &&
                changed[j].first == changed[i].second) {
                paired[i] = paired[j] = true;
                ++swaps;
            }
        }
    }
    std::string text = std::to_string(changed.size()) +
                       (changed.size() == 1 ? " player differs" : " players differ");
    if (swaps > 0) {
        text += " (" + std::to_string(swaps) + (swaps == 1 ? " swap" : " swaps") + ")";
    }
    return text + " from the files now";
}

int runBackups(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    if (args.size() != 1 || args[0].starts_with('-')) {
        return badUsage(err, "backups needs the directory DIR");
    }
    const std::string& dir = args[0];
    auto now = std::make_unique<RosterDatabase>();
    auto then = std::make_unique<RosterDatabase>();
    DataFiles files;
    // The generations are listed also when the files now do not load: that
    // is when they are needed.
    if (!recoverFirst(dir, Access::read, err, ops)) {
        return kCsvExitFailed;
    }
    const LoadResult current = loadDatabase(*now, files, dataDirOf(dir), ops);
    const std::vector<Generation> generations = listGenerations(dataDirOf(dir), ops);
    if (generations.empty()) {
        out << printable(dir) << ": no generation has been kept yet\n";
    } else {
        out << "Generations of " << printable(dir) << ", newest first:\n";
    }
    for (const Generation& g : generations) {
        DataFiles generationFiles;
        const bool loaded =
            loadDatabase(*then, generationFiles, g.directory, ops) == LoadResult::loaded;
        char number[16];
        std::snprintf(number, sizeof number, "%5d", g.number);
        out << number << "  " << timeText(g.time, "(time unknown)  ") << "  "
            << madeByText(g.madeBy) << std::string(8 - madeByText(g.madeBy).size(), ' ')
            << (g.number == 0 ? "the original: " : "")
            << (!loaded                         ? std::string("cannot be read")
                : current == LoadResult::loaded ? differenceSummary(*then, *now)
                                                : std::string("a whole pair"))
            << '\n';
    }
    if (current != LoadResult::loaded) {
        out << "The files now cannot be read (" << loadFailureText(current, dir, ops) << ")"
            << (generations.empty() ? std::string(".")
                                    : "; rinkwrt-csv restore " + printable(dir) +
                                          " puts the newest generation back.")
            << '\n';
    }
    mentionStrangers(dir, ops, out);
    return written(out, err, kCsvExitOk);
}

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
    std::vector<std::uint8_t> raw[2];
    std::string paths[2];
    std::vector<GenerationFile> kept;
    for (std::size_t i = 0; i < 2; ++i) {
        paths[i] = resolveDataFile(dataDir, kNames[i], ops);
        switch (readRaw(ops, paths[i], raw[i])) {
            case RawRead::missing:
                break;
            case RawRead::read:
                kept.push_back({kNames[i], &raw[i]});
                break;
            case RawRead::failed:
                err << where << printable(paths[i])
                    << " cannot be read to be kept; nothing restored (move it aside and try "
                       "again)\n";
                return kCsvExitFailed;
        }
    }
    if (!kept.empty() &&
        !keepGenerationOf(dataDir, kept, MadeBy::restore,
                          static_cast<std::int64_t>(std::time(nullptr)), session.keep, ops)) {
        err << where
            << "the files as they are could not be kept as a generation; nothing "
               "restored\n";
        return kCsvExitFailed;
    }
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
        const std::vector<Generation> generations = listGenerations(dataDir, ops);
        const int number = generations.empty() ? -1 : generations.front().number;
        out << ", as they were kept as generation " << number
            << (number == 0 ? ", the original" : "") << " (rinkwrt-csv backups " << printable(dir)
            << " lists them).\n";
    }
    mentionStrangers(dir, ops, err);
    return written(out, err, kCsvExitOk);
}

int runRestore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    std::vector<std::string> operands;
    SaveSession session;
    session.madeBy = MadeBy::restore;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--keep") {
            if (!keepOption(args, i, session)) {
                return badUsage(err, "--keep needs a number from 1 to 9999");
            }
        } else if (args[i].starts_with('-')) {
            return badUsage(err, "unknown option \"" + args[i] + "\"");
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.empty() || operands.size() > 2) {
        return badUsage(err, "restore needs the directory DIR, and GEN if not the newest");
    }
    const std::string& dir = operands[0];
    GameLock lock;
    if (!lockForWrite(dir, "restore", ops, err, lock)) {
        return kCsvExitFailed;
    }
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
    const LoadResult current = loadDatabase(*now, files, dataDirOf(dir), ops);
    if (current == LoadResult::attTwice || current == LoadResult::keyTwice) {
        err << kProgram << printable(dir) << ": " << loadFailureText(current, dir, ops)
            << "; nothing restored\n";
        return kCsvExitFailed;
    }
    if (!findGeneration(dir, operands.size() == 2 ? &operands[1] : nullptr, ops, err, generation) ||
        !load(*then, generationFiles, generation.directory, err, ops, Access::read)) {
        return kCsvExitFailed;
    }
    const std::string name =
        generationName(generation) + " (" + timeText(generation.time, "time unknown") + ")";
    if (current != LoadResult::loaded) {
        return restoreOverUnreadable(dir, loadFailureText(current, dir, ops), name, generationFiles,
                                     session, out, err, ops);
    }
    if (unsavedChangesBeside(dir, files, ops, "restore", err)) {
        return kCsvExitFailed;
    }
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

int runRecover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    std::vector<std::string> operands;
    RecoveryChoice choice = RecoveryChoice::automatic;
    for (const std::string& a : args) {
        if (a == "--finish" || a == "--undo") {
            if (choice != RecoveryChoice::automatic) {
                return badUsage(err, "recover takes --finish or --undo, not both");
            }
            choice = a == "--finish" ? RecoveryChoice::finish : RecoveryChoice::rollBack;
        } else if (a.starts_with('-')) {
            return badUsage(err, "unknown option \"" + a + "\"");
        } else {
            operands.push_back(a);
        }
    }
    if (operands.size() != 1) {
        return badUsage(err, "recover needs the directory DIR");
    }
    const std::string& dir = operands[0];
    // A journal beside an editor that holds the game is its save under way.
    GameLock lock;
    if (!lockForWrite(dir, "recover", ops, err, lock)) {
        return kCsvExitFailed;
    }
    const Recovery recovery = recoverInterruptedSave(dataDirOf(dir), ops, choice);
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
        case Recovery::foreign:
        case Recovery::notRemoved:
        case Recovery::notAFile:
        case Recovery::damaged:
        case Recovery::askTorn:
        case Recovery::askIdentity:
            reportRecovery(dir, recovery, Access::write, err, ops);
            return kCsvExitFailed;
    }
    return kCsvExitFailed;
}

bool has(const std::vector<std::string>& args, std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

}  // namespace

int runCsvTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    if (has(args, "--help")) {
        out << kUsage;
        return written(out, err, kCsvExitOk);
    }
    if (has(args, "--version")) {
        out << kVersion;
        return written(out, err, kCsvExitOk);
    }
    if (args.empty()) {
        return badUsage(err, "no command given");
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "export") {
        return runExport(rest, out, err, ops);
    }
    if (args[0] == "import") {
        return runImport(rest, out, err, ops);
    }
    if (args[0] == "diff") {
        return runDiff(rest, out, err, ops);
    }
    if (args[0] == "check") {
        return runCheck(rest, out, err, ops);
    }
    if (args[0] == "recover") {
        return runRecover(rest, out, err, ops);
    }
    if (args[0] == "backups") {
        return runBackups(rest, out, err, ops);
    }
    if (args[0] == "restore") {
        return runRestore(rest, out, err, ops);
    }
    return badUsage(err, "unknown command \"" + args[0] + "\"");
}

}  // namespace rink
