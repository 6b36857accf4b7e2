#pragma once
// The editor's command-line options, in one table: the command line is read
// with it and --help lists it, so that an option cannot be taken without
// being listed.
#include <array>
#include <string_view>
#include <vector>

#include "app/key_table.h"
#include "roster/generations.h"

namespace rink {

enum class OptionKind { noBackup, keep, help, version };

struct CommandOption {
    OptionKind kind;
    std::string_view name;
    KeyLine listed;  // as --help lists it: the spelling with its argument, and what it does
};

inline constexpr std::array<CommandOption, 4> kCommandOptions{{
    {OptionKind::noBackup,
     "--no-backup",
     {"--no-backup", "keep no generation of the files in RINKBAK before the first save"}},
    {OptionKind::keep,
     "--keep",
     {"--keep N",
      "keep the newest N generations in RINKBAK (1 to 9999; 9 without it), and the original"}},
    {OptionKind::help,
     "--help",
     {"--help", "print this text: the usage, the options, the keys and the mouse actions"}},
    {OptionKind::version, "--version", {"--version", "print the version and the usage"}},
}};

struct CommandLine {
    std::vector<std::string_view> operands;  // the arguments but the options
    bool noBackup = false;
    int keep = kDefaultKeep;
    bool badKeep = false;  // --keep without a number from 1 to 9999
    bool help = false;     // --help before any operand
    bool version = false;  // --version before any operand
};

// --no-backup and --keep N may stand anywhere; --help and --version count
// before the directory only. A directory of such a name is given as
// ./--no-backup.
CommandLine commandLineOf(int argc, const char* const* argv);

// The options as --help lists them, at most `width` characters a line.
std::vector<std::string> optionListLines(std::size_t width);

}  // namespace rink
