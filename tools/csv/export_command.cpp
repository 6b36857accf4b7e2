// rinkwrt-csv export DIR [-o FILE] [--bom] [--force]
#include <filesystem>
#include <fstream>
#include <memory>

#include "roster/file_names.h"
#include "roster/load.h"
#include "roster/open_handle.h"
#include "roster/replace_file.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/commands.h"
#include "tools/csv/message_text.h"
#include "tools/csv/roster_export.h"

namespace rink::tool {
namespace {

// Compares the files themselves and not their spelling, so a link to ATT.DB or a path with "./" in
// it is recognised. With the error_code overload a FILE that does not exist yet gives false
// instead of throwing.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(pathFromUtf8(a), pathFromUtf8(b), ignored);
}

// An export's target that is some game's file: named ATT.DB or KEY.DB in
// any case, or holding what loads as one under any name.
bool someGamesFile(const std::string& path, FileOps& ops) {
    const std::string name = path.substr(directoryOf(path).size());
    // The names are tried first and need no file to exist; the contents are looked at only when
    // neither name matches.
    return equalIgnoringAsciiCase(name, "ATT.DB") || equalIgnoringAsciiCase(name, "KEY.DB") ||
           loadsAsDataFile(path, ops);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr OptionRule kExportOptions[] = {
    valued("-o", nullptr, "-o", "-o needs one FILE"),
    flag("--bom"),
    flag("--force"),
};

// With both bounds at 1, runExport can take operands[0] without looking at the size.
constexpr CommandSyntax kExportSyntax = {.options = kExportOptions,
                                         .fewestOperands = 1,
                                         .mostOperands = 1,
                                         .operandsMisuse = "export needs the directory DIR",
                                         .stray = Stray::unexpectedArgument,
                                         .dashIsOperand = false};

}  // namespace

// Loads the roster, makes every refusal, builds the whole CSV in memory and only then writes, so a
// refused export leaves FILE untouched.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kExportSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    const std::string& dir = parsed.operands[0];
    const std::string* outputPath = parsed.value("-o");
    const bool bom = parsed.has("--bom");
    const bool force = parsed.has("--force");
    auto db = std::make_unique<RosterDatabase>();
    DataFiles files;
    // Comes before the checks of FILE because they need the paths it fills into files. With
    // Access::read an interrupted save is reported, not finished.
    if (!load(*db, files, dir, err, ops, Access::read)) {
        return kCsvExitFailed;
    }
    // --force is not asked here: the very files being exported are refused even with it. The next
    // check covers the files of other games, and that one --force lifts.
    if (outputPath != nullptr &&
        (sameFile(*outputPath, files.attPath) || sameFile(*outputPath, files.keyPath))) {
        err << kProgram << printable(*outputPath)
            << " is a database file; the export will not overwrite it\n";
        return kCsvExitFailed;
    }
    if (outputPath != nullptr && !force && someGamesFile(*outputPath, ops)) {
        err << kProgram << printable(*outputPath)
            << " is a game's database file; the export will not overwrite it (--force writes "
               "over it)\n";
        return kCsvExitFailed;
    }
    // The mark has to be the very first bytes, ahead of the header and rows, and it goes to
    // standard output as well when --bom is given.
    const std::string csv =
        (bom ? std::string(kByteOrderMark) : std::string()) + exportRosterCsv(*db);
    if (outputPath == nullptr) {
        out << csv;
        return written(out, err, kCsvExitOk);
    }
    // status follows links, so a link to a pipe is judged as a pipe. A FILE that does not exist
    // yet takes the replaceFile branch below.
    std::error_code ignored;
    const std::filesystem::file_status target =
        std::filesystem::status(pathFromUtf8(*outputPath), ignored);
    bool done = false;
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target) &&
        !std::filesystem::is_directory(target)) {
        // A pipe or a device (/dev/stdout) holds no earlier export to keep.
        std::ofstream file(pathFromUtf8(*outputPath), std::ios::binary);
        file << csv;
        // Closed before the state is read: buffered bytes may reach the device only now, and a
        // failure of that last write shows in the stream afterwards.
        file.close();
        done = static_cast<bool>(file);
    } else {
        // Written whole beside FILE and renamed over it: a full disk or a
        // kill leaves the earlier export as it was, never a part of either.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(csv.data());
        // The bytes are a view into csv, not a copy, so csv has to stay alive and unchanged until
        // the call returns.
        done = replaceFile(ops, *outputPath, {bytes, csv.size()});
    }
    if (!done) {
        err << kProgram << "cannot write " << printable(*outputPath) << '\n';
        return kCsvExitFailed;
    }
    return kCsvExitOk;
}

}  // namespace rink::tool
