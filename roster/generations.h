#pragma once
// Generations: the pair of files as they were before each session that
// changed them, kept whole beside them so that any earlier state can be
// had back.
//
// They lie in the directory RINKBAK beside the files, one directory each:
// ORIGINAL for the very first (the files before this program first changed
// them, kept until the user removes it), then GEN00001, GEN00002 and so on,
// of which only the newest few are kept. Each holds ATT.DB, KEY.DB and INFO
// (what made it and when). A generation is written whole under the name
// NEW~ (NEW~1 to NEW~9 where something else has that name), flushed, and
// only then renamed to its own name, and an old one is
// renamed out of the way (DELnnnnn) before it is emptied: a rename of a
// directory is one step, so every directory of a generation's name holds a
// whole pair of one moment, whatever cuts its making short. The names are
// 8.3 names that DOS takes and the game never opens. After GEN99999 the
// generations kept are numbered from GEN00001 again, oldest first. Only
// directories of exactly these names that hold nothing but a generation's
// files are this program's: it removes nothing else, and follows no link.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

inline constexpr std::string_view kGenerationsName = "RINKBAK";
inline constexpr int kDefaultKeep = 9;

enum class MadeBy : std::uint8_t { editor, import, restore, demo };

struct Generation {
    int number = 0;         // 0 for the original
    std::string directory;  // with a separator at its end, as a data directory
    MadeBy madeBy = MadeBy::editor;
    std::int64_t time = 0;  // seconds since the epoch; 0 when unknown
};

// The generations beside the files of dataDir, newest first, the original
// last. Empty when there are none.
std::vector<Generation> listGenerations(const std::string& dataDir, FileOps& ops);

// The newest generation beside the files as the user finds it there,
// "RINKBAK/GEN00012"; empty when there is none.
std::string newestGenerationName(const std::string& dataDir, FileOps& ops);

// Keeps the bytes of both files as the newest generation, whole or not at
// all, and then lets go of the oldest numbered ones past `keep` (never the
// original). False when it could not be made: the older generations are as
// they were.
bool keepGeneration(const std::string& dataDir, const std::vector<std::uint8_t>& att,
                    const std::vector<std::uint8_t>& key, MadeBy madeBy, std::int64_t time,
                    int keep, FileOps& ops);

// One file of a generation kept as it is, whatever it holds: ATT.DB, KEY.DB
// or RINKWRT.JNL (a journal that matched files no longer there).
struct GenerationFile {
    std::string_view name;
    const std::vector<std::uint8_t>* bytes;
};

// A file as it is, whatever it holds, for a generation of files that may
// not load: failed when it exists but cannot be read, or is far too long to
// be any database.
enum class RawRead : std::uint8_t { missing, read, failed };
RawRead readRaw(FileOps& ops, const std::string& path, std::vector<std::uint8_t>& bytes);

// As keepGeneration, for files that may not load: only those given, each
// byte for byte (a missing file is one not given).
bool keepGenerationOf(const std::string& dataDir, std::span<const GenerationFile> files,
                      MadeBy madeBy, std::int64_t time, int keep, FileOps& ops);

// The paths of what lies in RINKBAK and is no generation of ours: a link, a
// directory holding more than a generation holds, a name this program does
// not give. They are never listed, never removed, never written into.
std::vector<std::string> strangersInGenerations(const std::string& dataDir, FileOps& ops);

std::string_view madeByText(MadeBy madeBy);

// A time the files keep (seconds since the epoch, 0 when unknown) as the
// local "YYYY-MM-DD HH:MM"; `unknown` for 0 and for a time that cannot be
// shown.
std::string timeText(std::int64_t seconds, std::string_view unknown);

}  // namespace rink
