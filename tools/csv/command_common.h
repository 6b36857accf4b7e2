#pragma once
// What the commands of rinkwrt-csv share: their exit codes and messages, the
// files loaded as the editor loads them (a save cut short seen to first),
// the lock a command that writes holds, and the words for a write's end.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "roster/file_ops.h"
#include "roster/game_lock.h"
#include "roster/generations.h"
#include "roster/journal.h"
#include "roster/load.h"
#include "roster/save.h"
#include "tools/csv/command_arguments.h"

namespace rink {

inline constexpr int kCsvExitOk = 0;
inline constexpr int kCsvExitFailed = 1;  // bad input, or the files could not be written
inline constexpr int kCsvExitBadUsage = 2;

namespace tool {

inline constexpr std::string_view kProgram = "rinkwrt-csv: ";
// diff and check: the same, different (or found), or could not tell.
inline constexpr int kDiffExitDifferent = 1;
inline constexpr int kDiffExitTrouble = 2;

// The complaint, then the usage; kCsvExitBadUsage.
int badUsage(std::ostream& err, std::string_view what);

// What cannot reach standard output (a full disk, a closed pipe) is a failure.
int written(std::ostream& out, std::ostream& err, int code);
// Standard output flushed; false, and said, when it could not be written.
bool flushed(std::ostream& out, std::ostream& err);

// The directory as the editor takes it: the files are DIR/ATT.DB and
// DIR/KEY.DB, and an empty DIR is the root directory.
std::string dataDirOf(const std::string& dir);

struct FileNames {
    std::string_view att = "ATT.DB";
    std::string_view key = "KEY.DB";
};

// Whether a program may finish an interrupted save: import may, export and
// diff write nothing.
enum class Access : std::uint8_t { read, write };

// What recovery found, as one line on standard error; false when the files
// must not be read.
bool reportRecovery(const std::string& dir, Recovery recovery, Access access, std::ostream& err,
                    FileOps& ops);

// As the editor does at start-up, a save cut short is finished first; a
// program that writes nothing only looks. False when the files must not be
// read.
bool recoverFirst(const std::string& dir, Access access, std::ostream& err, FileOps& ops,
                  Recovery* found = nullptr);

// Why the files of dir did not load, in the editor's words.
std::string loadFailureText(LoadResult result, const std::string& dir, FileOps& ops,
                            FileNames names = {});

// recoverFirst, then the files of dir; false, and said, when they cannot be read.
bool load(RosterDatabase& db, DataFiles& files, const std::string& dir, std::ostream& err,
          FileOps& ops, Access access, FileNames names = {}, Recovery* found = nullptr);

// "3 players", "1 player".
std::string countOf(std::size_t n, std::string_view one);

// The number of --keep N, from 1 to 9999; 0 for any other text.
int keepNumber(std::string_view text);
bool validKeep(std::string_view text);

// --keep N of the commands that write the files, and its number into the
// session's when given.
inline constexpr OptionRule kKeepOption =
    valued("--keep", validKeep, {}, "--keep needs a number from 1 to 9999");
void takeKeep(const CommandArguments& parsed, SaveSession& session);

// Where the files as they were went, for the closing line of a write.
std::string keptText(const std::string& dir, const SaveSession& session, FileOps& ops);

// The generation a GEN operand names (a number, 0 or "original" for the
// original), or the newest without one.
bool findGeneration(const std::string& dir, const std::string* which, FileOps& ops,
                    std::ostream& err, Generation& found);

std::string generationName(const Generation& g);

// What lies in RINKBAK that is not ours, each named once: it is left alone.
void mentionStrangers(const std::string& dir, FileOps& ops, std::ostream& to);

// A command that writes the files holds the game's lock for its write, as
// the editor does for its session, so that the two never interleave. False,
// and said with who holds it, while another does. Where no lock can be had
// (no lock file can be made there), the command goes on as it always has.
bool lockForWrite(const std::string& dir, std::string_view command, FileOps& ops, std::ostream& err,
                  GameLock& lock);

// An editor session's unsaved changes to these very files (its recovery
// file) would be lost to a write of them: they are put back or dropped
// first, in the editor. True, and said, when there are such.
bool unsavedChangesBeside(const std::string& dir, const DataFiles& files, FileOps& ops,
                          std::string_view command, std::ostream& err);

// The system's reason for the latest failure, as the end of a line: ": the
// file system is read-only", or nothing when it is not known.
std::string reasonText(const FileOps& ops);

// What a write of the files cost when it failed, in one line; true when it
// did not fail. The import names the options that would let it go on.
bool wroteAll(SaveResult result, const std::string& dir, std::string_view nothing, bool options,
              std::ostream& err, const FileOps& ops, bool torn = false);

// A name of code page 437 bytes as a line of standard output may hold it.
std::string readableName(const std::string& bytes);

}  // namespace tool
}  // namespace rink
