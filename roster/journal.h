#pragma once
// The journal that makes a save of the two files all or nothing: before the
// in-place writes, everything needed to finish them goes into RINKWRT.JNL
// beside the files; after them it is removed. A start-up that finds it
// finishes the save an interruption (a kill, a crash, a power cut) left
// half done.
//
// A journal is finished only when it is whole (its checksum right), its
// sizes are those of files the loader takes, and it fits the files: each
// file's size lies between its sizes before and after the save, and each of
// its bytes is the old or the new byte at that offset. The files' identities
// (device and inode, or the Windows file index) are kept too: bytes that fit
// under another identity are files someone put in place since (a copy of
// his own), and the user is asked. A journal that is damaged or does not
// fit is never removed unless the files are a whole pair by its images.
//
// The journal is written whole under a part name and renamed into place,
// so RINKWRT.JNL is never a journal cut short by its own making. A save
// whose write failed puts the old bytes back at once; when even that fails
// it leaves a mark (RINKWRT.TRN) beside the journal, and the next start
// asks which pair to keep instead of finishing the save on its own.
//
// Layout, little-endian: the magic "RINKJNL" and byte 1Ah, a 32-bit version
// (2), then for ATT.DB and then KEY.DB its device and inode, its size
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
// The name a journal is written under before it is renamed into place.
inline constexpr std::string_view kJournalPartName = "RINKWRT.JN~";
// Beside a journal: a save failed and its old bytes could not be put back.
inline constexpr std::string_view kTornMarkName = "RINKWRT.TRN";

// One file's part of a save: the file as it was, and what it holds from
// byte 0 on once the save is done (the rest of the file stays as it was).
struct JournalFile {
    FileIdentity before;  // device and inode, and the size before the save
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
    valid,    // complete and plausible: the save it holds can be finished
    torn,     // ours, but cut short, damaged, or with sizes no save writes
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

// Whether the files are a whole pair by what can be read of a journal, even
// a damaged one: both as before its save, or both as after it.
bool wholePairBy(const std::vector<std::uint8_t>& journal, const std::vector<std::uint8_t>& att,
                 const std::vector<std::uint8_t>& key);

// Where the journal of the files in dataDir lies.
std::string journalPath(const std::string& dataDir, FileOps& ops);

enum class Recovery : std::uint8_t {
    none,         // no journal
    finished,     // an interrupted save was finished and its journal removed
    discarded,    // a torn journal was removed; the files were never touched
    foreign,      // a journal that does not match the files: left as it is
    failed,       // a journal that matches, but the files could not be written
    notRemoved,   // the files hold the journal's save, but the journal could not be removed
    notAFile,     // RINKWRT.JNL is a directory or another thing that is no file
    damaged,      // a damaged journal, and the files are no whole pair by it: left
    askTorn,      // a failed save could not be undone: which pair to keep is the user's
    askIdentity,  // the bytes fit, but a file is another one since: the user decides
    rolledBack,   // the pair as before the save was put back, as the user chose
    kept,         // the files were left as they are and the journal removed, as chosen
};

// What the user answered to a question recovery asked (askTorn, askIdentity).
enum class RecoveryChoice : std::uint8_t {
    automatic,  // finish a whole save that fits; ask anything else
    finish,     // write the pair the save was writing
    rollBack,   // write the pair as it was before the save (askTorn only)
    keep,       // leave the files as they are and remove the journal (askIdentity only)
};

// Run by the programs that write, before the files are loaded.
Recovery recoverInterruptedSave(const std::string& dataDir, FileOps& ops,
                                RecoveryChoice choice = RecoveryChoice::automatic);

// What recovery would do, found by reading only: for the programs that
// write nothing. `finished` stands for a save that recovery would finish;
// `notRemoved` for a journal whose save the files already hold, `discarded`
// for a damaged one it would remove.
Recovery inspectInterruptedSave(const std::string& dataDir, FileOps& ops);

}  // namespace rink
