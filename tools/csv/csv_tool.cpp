#include "tools/csv/csv_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "roster/file_names.h"
#include "roster/journal.h"
#include "roster/load.h"
#include "roster/replace_file.h"
#include "roster/save.h"
#include "tools/csv/csv_input.h"
#include "tools/csv/message_text.h"
#include "tools/csv/roster_diff.h"
#include "tools/csv/roster_export.h"
#include "tools/csv/roster_import.h"

namespace rink {
namespace {

constexpr std::string_view kUsage =
    "Usage: rinkwrt-csv export DIR [-o FILE] [--bom]\n"
    "       rinkwrt-csv import DIR FILE [--dry-run] [--raw] [--no-backup] [--no-journal]\n"
    "       rinkwrt-csv diff DIR1 DIR2 [--bytes]\n"
    "       rinkwrt-csv diff DIR --backup [--bytes]\n"
    "       rinkwrt-csv recover DIR\n"
    "       rinkwrt-csv --help | --version\n"
    "\n"
    "export  writes the 630 team players of ATT.DB and KEY.DB in DIR as CSV\n"
    "        (to FILE, or to standard output); --bom starts it with a byte\n"
    "        order mark, for spreadsheets that need one to read UTF-8.\n"
    "import  checks every row of FILE (- for standard input) and, when all\n"
    "        are good, writes the changed fields into ATT.DB and KEY.DB in\n"
    "        place, after copying them to ATT.BAK and KEY.BAK (not with\n"
    "        --no-backup); --dry-run only lists them; --raw takes any value\n"
    "        the files can hold, not only those the game uses; --no-journal\n"
    "        writes without RINKWRT.JNL where the directory takes no new file.\n"
    "diff    lists every field in which two databases differ, by team and\n"
    "        player, and players who changed places (DIR against its ATT.BAK\n"
    "        and KEY.BAK with --backup); --bytes also lists each byte that\n"
    "        holds no field; exit status 0 when they are the same, 1 when\n"
    "        they differ.\n"
    "recover finishes a save of the editor or of an import that was cut\n"
    "        short (RINKWRT.JNL in DIR), or says why it cannot. Export and\n"
    "        diff write nothing, so they refuse a directory with such a save.\n";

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

// What recovery found, as one line on standard error; false when the files
// must not be read.
bool reportRecovery(const std::string& dir, Recovery recovery, Access access, std::ostream& err) {
    const std::string where = std::string(kProgram) + printable(dir) + ": ";
    switch (recovery) {
        case Recovery::none:
        case Recovery::discarded:
            return true;
        case Recovery::finished:
            if (access == Access::read) {
                err << where
                    << "RINKWRT.JNL holds an interrupted save; nothing read. Start the editor "
                       "on the directory, or run \"rinkwrt-csv recover "
                    << printable(dir) << "\", to finish it\n";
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
        case Recovery::failed:
            err << where << "RINKWRT.JNL holds a save that could not be finished\n";
            return false;
    }
    return false;
}

bool load(RosterDatabase& db, DataFiles& files, const std::string& dir, std::ostream& err,
          FileOps& ops, Access access, FileNames names = {}) {
    // As the editor does at start-up, a save cut short is finished first;
    // a program that writes nothing only looks.
    const Recovery recovery = access == Access::write ? recoverInterruptedSave(dataDirOf(dir), ops)
                                                      : inspectInterruptedSave(dataDirOf(dir), ops);
    if (!reportRecovery(dir, recovery, access, err)) {
        return false;
    }
    std::string failure;
    switch (loadDatabase(db, files, dataDirOf(dir), ops)) {
        case LoadResult::loaded:
            return true;
        case LoadResult::attNotFound:
            failure = "File " + std::string(names.att) + " not found";
            break;
        case LoadResult::attCorrupted:
            failure = "File " + std::string(names.att) + " is corrupted";
            break;
        case LoadResult::keyNotFound:
            failure = "File " + std::string(names.key) + " not found";
            break;
        case LoadResult::keyCorrupted:
            failure = "File " + std::string(names.key) + " is corrupted";
            break;
    }
    err << kProgram << printable(dir) << ": " << failure << '\n';
    return false;
}

// Loading through these opens ATT.BAK and KEY.BAK where it asks for ATT.DB
// and KEY.DB, and nothing can be opened for writing.
class BackupFileOps final : public FileOps {
public:
    BackupFileOps(FileOps& inner, const std::string& dataDir)
        : inner_(inner),
          attDb_(resolveDataFile(dataDir, "ATT.DB")),
          keyDb_(resolveDataFile(dataDir, "KEY.DB")),
          attBak_(resolveDataFile(dataDir, "ATT.BAK")),
          keyBak_(resolveDataFile(dataDir, "KEY.BAK")) {}

    int dosOpen(const std::string& path, OpenMode mode) override {
        return mode == OpenMode::readOnly ? inner_.dosOpen(backupOf(path), mode) : -1;
    }
    int openNoFollow(const std::string& path, OpenMode mode) override {
        return mode == OpenMode::readOnly ? inner_.openNoFollow(backupOf(path), mode) : -1;
    }
    int createNew(const std::string&) override { return -1; }
    bool createRefused() const override { return true; }
    bool dosClose(int handle) override { return inner_.dosClose(handle); }
    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        return inner_.dosRead(handle, buffer, count);
    }
    bool dosWrite(int, const std::uint8_t*, int) override { return false; }
    bool dosSeek(int handle, std::uint64_t offset) override {
        return inner_.dosSeek(handle, offset);
    }
    bool dosFlush(int) override { return false; }
    bool identify(int handle, FileIdentity& identity) override {
        return inner_.identify(handle, identity);
    }
    bool isLink(const std::string& path) override { return inner_.isLink(backupOf(path)); }
    bool exists(const std::string& path) override { return inner_.exists(backupOf(path)); }
    bool removeFile(const std::string&) override { return false; }
    bool renameFile(const std::string&, const std::string&) override { return false; }
    bool flushDirectory(const std::string&) override { return false; }

private:
    // Any other path becomes one that names no file.
    std::string backupOf(const std::string& path) const {
        return path == attDb_ ? attBak_ : path == keyDb_ ? keyBak_ : std::string();
    }

    FileOps& inner_;
    std::string attDb_;
    std::string keyDb_;
    std::string attBak_;
    std::string keyBak_;
};

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(pathFromUtf8(a), pathFromUtf8(b), ignored);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    std::optional<std::string> dir;
    std::optional<std::string> outputPath;
    bool bom = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 == args.size() || outputPath) {
                return badUsage(err, "-o needs one FILE");
            }
            outputPath = args[++i];
        } else if (args[i] == "--bom") {
            bom = true;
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

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    std::vector<std::string> operands;
    bool dryRun = false;
    bool raw = false;
    SaveSession session;
    for (const std::string& a : args) {
        if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--no-backup") {
            session.makeBackups = false;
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

    auto current = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (!load(*current, files, dir, err, ops, Access::write)) {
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
    if (dryRun) {
        out << listing << "Dry run: " << changed << " would change; nothing written.\n";
        return written(out, err, kCsvExitOk);
    }
    // The editor's own save: the backups, then both files in place.
    switch (writeDatabase(*next, files, session, ops)) {
        case SaveResult::saved:
            break;
        case SaveResult::writeFailed:
            err << kProgram << "Write error! ATT.DB and KEY.DB in " << printable(dir)
                << " could not be written in full\n";
            return kCsvExitFailed;
        case SaveResult::changedOnDisk:
            err << kProgram << "ATT.DB or KEY.DB in " << printable(dir)
                << " changed while it was read; nothing written\n";
            return kCsvExitFailed;
        case SaveResult::journalRefused:
            err << kProgram << "RINKWRT.JNL cannot be made in " << printable(dir)
                << "; nothing written (--no-journal imports without it)\n";
            return kCsvExitFailed;
        case SaveResult::journalFailed:
            err << kProgram << "RINKWRT.JNL could not be written in " << printable(dir)
                << "; nothing written\n";
            return kCsvExitFailed;
        case SaveResult::backupFailed:
            err << kProgram << "ATT.BAK and KEY.BAK could not be written in " << printable(dir)
                << "; nothing written (--no-backup imports without them)\n";
            return kCsvExitFailed;
    }
    out << listing << "Imported: " << changed << " changed; ATT.DB and KEY.DB written"
        << (session.makeBackups ? ", as they were before in ATT.BAK and KEY.BAK.\n"
                                : "; no backups made.\n");
    return written(out, err, kCsvExitOk);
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

int runDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileOps& ops) {
    std::vector<std::string> operands;
    bool backup = false;
    bool bytes = false;
    for (const std::string& a : args) {
        if (a == "--backup") {
            backup = true;
        } else if (a == "--bytes") {
            bytes = true;
        } else if (a.starts_with('-')) {
            return badUsage(err, "unknown option \"" + a + "\"");
        } else {
            operands.push_back(a);
        }
    }
    if (operands.size() != (backup ? 1u : 2u)) {
        return badUsage(err, "diff needs two directories, or one with --backup");
    }
    auto before = std::make_unique<RosterDatabase>();
    auto after = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (backup) {
        // What changed since the backup: from ATT.BAK and KEY.BAK to ATT.DB and KEY.DB.
        BackupFileOps backups(ops, dataDirOf(operands[0]));
        // The directory first: an interrupted save there is said before
        // anything of its backups.
        if (!load(*after, files, operands[0], err, ops, Access::read) ||
            !load(*before, files, operands[0], err, backups, Access::read,
                  {"ATT.BAK", "KEY.BAK"})) {
            return kDiffExitTrouble;
        }
    } else if (!load(*before, files, operands[0], err, ops, Access::read) ||
               !load(*after, files, operands[1], err, ops, Access::read)) {
        return kDiffExitTrouble;
    }
    const int code = printDiff(diffRosters(*before, *after), bytes, out);
    out << std::flush;
    if (!out) {
        err << kProgram << "cannot write to standard output\n";
        return kDiffExitTrouble;
    }
    return code;
}

int runRecover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    if (args.size() != 1 || args[0].starts_with('-')) {
        return badUsage(err, "recover needs the directory DIR");
    }
    const std::string& dir = args[0];
    const Recovery recovery = recoverInterruptedSave(dataDirOf(dir), ops);
    switch (recovery) {
        case Recovery::none:
            out << printable(dir) << ": no interrupted save; nothing to do\n";
            return written(out, err, kCsvExitOk);
        case Recovery::discarded:
            out << printable(dir)
                << ": RINKWRT.JNL was cut short before any file was written; removed\n";
            return written(out, err, kCsvExitOk);
        case Recovery::finished:
            out << printable(dir)
                << ": an interrupted save was finished: ATT.DB and KEY.DB are as saved\n";
            return written(out, err, kCsvExitOk);
        case Recovery::failed:
            err << kProgram << printable(dir)
                << ": RINKWRT.JNL holds a save that could not be finished: ATT.DB and KEY.DB "
                   "cannot be read or written (make them writable and try again)\n";
            return kCsvExitFailed;
        case Recovery::foreign:
        case Recovery::notRemoved:
        case Recovery::notAFile:
            reportRecovery(dir, recovery, Access::write, err);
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
    if (args[0] == "recover") {
        return runRecover(rest, out, err, ops);
    }
    return badUsage(err, "unknown command \"" + args[0] + "\"");
}

}  // namespace rink
