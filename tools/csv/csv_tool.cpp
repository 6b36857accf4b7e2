#include "tools/csv/csv_tool.h"

#include <algorithm>
#include <array>

#include "tools/csv/command_common.h"
#include "tools/csv/commands.h"
#include "tools/csv/message_text.h"
#include "tools/csv/way_back/way_back_commands.h"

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

// The commands, each run by a function of its own file.
struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops);
};

constexpr std::array kCommands = {
    Command{"export", tool::runExport},   Command{"import", tool::runImport},
    Command{"diff", tool::runDiff},       Command{"check", tool::runCheck},
    Command{"recover", tool::runRecover}, Command{"backups", tool::runBackups},
    Command{"restore", tool::runRestore},
};

bool has(const std::vector<std::string>& args, std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

}  // namespace

int tool::badUsage(std::ostream& err, std::string_view what) {
    err << kProgram << printable(what) << "\n\n" << kUsage;
    return kCsvExitBadUsage;
}

int runCsvTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    if (has(args, "--help")) {
        out << kUsage;
        return tool::written(out, err, kCsvExitOk);
    }
    if (has(args, "--version")) {
        out << kVersion;
        return tool::written(out, err, kCsvExitOk);
    }
    if (args.empty()) {
        return tool::badUsage(err, "no command given");
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const Command& command : kCommands) {
        if (args[0] == command.name) {
            return command.run(rest, out, err, ops);
        }
    }
    return tool::badUsage(err, "unknown command \"" + args[0] + "\"");
}

}  // namespace rink
