#pragma once
// The journal that makes a save of the two files all or nothing: before the
// in-place writes, everything needed to finish them goes into RINKWRT.JNL
// beside the files; after them it is removed. A start-up that finds it
// finishes the save an interruption (a kill, a crash, a power cut) left
// half done.
//
// A journal is finished only over files that its save can have left: each
// file's size lies between its sizes before and after the save, and each of
// its bytes is the old or the new byte at that offset. Inode numbers and
// times say nothing certain (a copy over a file or a new file may take the
// old number), so they are kept in the journal only as hints.
//
// Layout, little-endian: the magic "RINKJNL" and byte 1Ah, a 32-bit version
// (2), then for ATT.DB and then KEY.DB its device and inode (hints), its size
// before and after the save and the length of its new bytes (64 bits each);
// then ATT.DB's old bytes (its whole size before) and new bytes (from byte
// 0), KEY.DB's old and new bytes; last a CRC-32 over everything before it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

inline constexpr std::string_view kJournalName = "RINKWRT.JNL";

// One file's part of a save: the file as it was, and what it holds from
// byte 0 on once the save is done (the rest of the file stays as it was).
struct JournalFile {
    FileIdentity before;  // device and inode (hints only) and size before the save
    std::uint64_t sizeAfter = 0;
    std::vector<std::uint8_t> oldBytes;  // the whole file before the save
    std::vector<std::uint8_t> bytes;     // the new bytes from byte 0
};

struct Journal {
    JournalFile att;
    JournalFile key;
};

// The part of a save of one file: the file as read just before and the new
// bytes from byte 0.
JournalFile journalPart(const FileIdentity& before, std::vector<std::uint8_t> oldBytes,
                        std::vector<std::uint8_t> newBytes);

std::vector<std::uint8_t> encodeJournal(const Journal& journal);

enum class JournalCheck : std::uint8_t {
    valid,    // complete: the save it holds can be finished
    torn,     // ours, but cut short or damaged: no in-place write had begun
    foreign,  // not a journal of this program, or of a version it does not know
};
JournalCheck decodeJournal(const std::vector<std::uint8_t>& bytes, Journal& journal);

// How a file's bytes stand to its part of a journal.
enum class FileFit : std::uint8_t {
    after,    // exactly as the save leaves it
    between,  // the save's old bytes, its new ones, or some of each: to be finished
    foreign,  // something the save cannot have left
};
FileFit fitOf(const std::vector<std::uint8_t>& content, const JournalFile& part);

// Where the journal of the files in dataDir lies.
std::string journalPath(const std::string& dataDir, FileOps& ops);

enum class Recovery : std::uint8_t {
    none,        // no journal
    finished,    // an interrupted save was finished and its journal removed
    discarded,   // a torn journal was removed; the files were never touched
    foreign,     // a journal that does not match the files: left as it is
    failed,      // a journal that matches, but the files could not be written
    notRemoved,  // the files hold the journal's save, but the journal could not be removed
    notAFile,    // RINKWRT.JNL is a directory or another thing that is no file
};

// Run by the programs that write, before the files are loaded.
Recovery recoverInterruptedSave(const std::string& dataDir, FileOps& ops);

// What recovery would do, found by reading only: for the programs that
// write nothing. `finished` stands for a save that recovery would finish;
// `notRemoved` for a journal whose save the files already hold.
Recovery inspectInterruptedSave(const std::string& dataDir, FileOps& ops);

}  // namespace rink
