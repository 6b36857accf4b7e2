#pragma once
// The journal that makes a save of the two files all or nothing: before the
// in-place writes, everything needed to finish them goes into RINKWRT.JNL
// beside the files; after them it is removed. A start-up that finds it
// finishes the save an interruption (a kill, a crash, a power cut) left
// half done.
//
// Layout, little-endian: the magic "RINKJNL" and byte 1Ah, a 32-bit version
// (1), then for ATT.DB and then KEY.DB its device, inode, size before and
// size after the save and the length of its new bytes (64 bits each); then
// the new bytes of ATT.DB and of KEY.DB, each from byte 0 of its file; last
// a CRC-32 over everything before it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

inline constexpr std::string_view kJournalName = "RINKWRT.JNL";

// One file's part of a save: which file, and what it holds from byte 0 on
// once the save is done.
struct JournalFile {
    FileIdentity before;  // device, inode and size before the save
    std::uint64_t sizeAfter = 0;
    std::vector<std::uint8_t> bytes;
};

struct Journal {
    JournalFile att;
    JournalFile key;
};

std::vector<std::uint8_t> encodeJournal(const Journal& journal);

enum class JournalCheck : std::uint8_t {
    valid,    // complete: the save it holds can be finished
    torn,     // ours, but cut short or damaged: no in-place write had begun
    foreign,  // not a journal of this program, or of a version it does not know
};
JournalCheck decodeJournal(const std::vector<std::uint8_t>& bytes, Journal& journal);

// Where the journal of the files in dataDir lies.
std::string journalPath(const std::string& dataDir);

enum class Recovery : std::uint8_t {
    none,       // no journal
    finished,   // an interrupted save was finished and its journal removed
    discarded,  // a torn journal was removed; the files were never touched
    foreign,    // a journal that does not match the files: left as it is
    failed,     // a journal that matches, but the files could not be written
};

// Run at start-up, before the files are loaded.
Recovery recoverInterruptedSave(const std::string& dataDir, FileOps& ops);

}  // namespace rink
