#include "tools/csv/csv_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "roster/file_names.h"
#include "roster/load.h"
#include "roster/save.h"
#include "tools/csv/roster_export.h"
#include "tools/csv/roster_import.h"

namespace rink {
namespace {

constexpr std::string_view kUsage =
    "Usage: rinkwrt-csv export DIR [-o FILE]\n"
    "       rinkwrt-csv import DIR FILE [--dry-run]\n"
    "       rinkwrt-csv --help\n"
    "\n"
    "export  writes the 630 team players of ATT.DB and KEY.DB in DIR as CSV\n"
    "        (to FILE, or to standard output).\n"
    "import  checks every row of FILE and, when all are good, writes the changed\n"
    "        fields into ATT.DB and KEY.DB in place; --dry-run only lists them.\n";

constexpr std::string_view kProgram = "rinkwrt-csv: ";

int badUsage(std::ostream& err, std::string_view what) {
    err << kProgram << what << "\n\n" << kUsage;
    return kCsvExitBadUsage;
}

// The directory as the editor takes it: the files are DIR/ATT.DB and DIR/KEY.DB.
std::string dataDirOf(const std::string& dir) {
#ifdef _WIN32
    if (!dir.empty() && dir.back() == '\\') {
        return dir;
    }
#endif
    return dir.empty() || dir.back() == '/' ? dir : dir + '/';
}

bool load(RosterDatabase& db, DataFiles& files, const std::string& dir, std::ostream& err,
          FileOps& ops) {
    std::string_view failure;
    switch (loadDatabase(db, files, dataDirOf(dir), ops)) {
        case LoadResult::loaded:
            return true;
        case LoadResult::attNotFound:
            failure = "File ATT.DB not found";
            break;
        case LoadResult::attCorrupted:
            failure = "File ATT.DB is corrupted";
            break;
        case LoadResult::keyNotFound:
            failure = "File KEY.DB not found";
            break;
        case LoadResult::keyCorrupted:
            failure = "File KEY.DB is corrupted";
            break;
    }
    err << kProgram << dir << ": " << failure << '\n';
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(pathFromUtf8(a), pathFromUtf8(b), ignored);
}

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    std::optional<std::string> dir;
    std::optional<std::string> outputPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 == args.size() || outputPath) {
                return badUsage(err, "-o needs one FILE");
            }
            outputPath = args[++i];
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
    if (!load(*db, files, *dir, err, ops)) {
        return kCsvExitFailed;
    }
    if (outputPath &&
        (sameFile(*outputPath, files.attPath) || sameFile(*outputPath, files.keyPath))) {
        err << kProgram << *outputPath << " is a database file; the export will not overwrite it\n";
        return kCsvExitFailed;
    }
    const std::string csv = exportRosterCsv(*db);
    if (!outputPath) {
        out << csv << std::flush;
        if (!out) {
            err << kProgram << "cannot write to standard output\n";
            return kCsvExitFailed;
        }
        return kCsvExitOk;
    }
    std::ofstream file(pathFromUtf8(*outputPath), std::ios::binary | std::ios::trunc);
    file << csv;
    file.close();
    if (!file) {
        err << kProgram << "cannot write " << *outputPath << '\n';
        return kCsvExitFailed;
    }
    return kCsvExitOk;
}

void reportProblem(std::ostream& err, const std::string& csvPath, const ImportProblem& p) {
    err << csvPath << ": line " << p.line;
    if (p.column > 0) {
        err << ", column " << p.column;
        if (!p.header.empty()) {
            err << " (" << p.header << ')';
        }
    }
    err << ": " << p.message << '\n';
}

bool isTextColumn(std::string_view header) {
    return header == "first_name" || header == "last_name" || header == "position";
}

std::string shown(std::string_view header, const std::string& value) {
    return isTextColumn(header) ? "\"" + value + "\"" : value;
}

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    std::vector<std::string> operands;
    bool dryRun = false;
    for (const std::string& a : args) {
        if (a == "--dry-run") {
            dryRun = true;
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

    std::ifstream in(pathFromUtf8(csvPath), std::ios::binary);
    if (!in) {
        err << kProgram << "cannot read " << csvPath << '\n';
        return kCsvExitFailed;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        err << kProgram << "cannot read " << csvPath << '\n';
        return kCsvExitFailed;
    }

    auto current = std::make_unique<RosterDatabase>();
    DataFiles files;
    if (!load(*current, files, dir, err, ops)) {
        return kCsvExitFailed;
    }
    auto next = std::make_unique<RosterDatabase>(*current);
    const ImportPlan plan = planImport(*current, *next, readCsv(text));
    if (!plan.problems.empty()) {
        for (const ImportProblem& p : plan.problems) {
            reportProblem(err, csvPath, p);
        }
        err << kProgram << "nothing written: " << plan.problems.size()
            << (plan.problems.size() == 1 ? " problem\n" : " problems\n");
        return kCsvExitFailed;
    }
    if (dryRun) {
        for (const FieldChange& c : plan.changes) {
            out << "team " << c.place.team << ", player " << c.place.player << ", " << c.header
                << ": " << shown(c.header, c.before) << " -> " << shown(c.header, c.after) << '\n';
        }
        out << std::flush;
        return kCsvExitOk;
    }
    // The editor's own save: both files in place, KEY.DB checked for writing first.
    if (!writeDatabase(*next, files, ops)) {
        err << kProgram << "Write error! ATT.DB and KEY.DB in " << dir
            << " could not be written in full\n";
        return kCsvExitFailed;
    }
    return kCsvExitOk;
}

}  // namespace

int runCsvTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        out << kUsage << std::flush;
        return kCsvExitOk;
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
    return badUsage(err, "unknown command \"" + args[0] + "\"");
}

}  // namespace rink
