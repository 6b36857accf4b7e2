#pragma once
// One writer per game directory. The editor holds the lock for its whole
// session, and each tool that writes the files holds it for its write, so
// that no two of them interleave their change checks, journals and writes,
// or keep one recovery file between them.
//
// The lock is the system's lock of the file RINKWRT.LCK beside the files,
// an 8.3 name the game never opens: it goes with its holder however the
// holder ends, so a lock file that no one holds is a crashed session's and
// is simply taken over. The file names its holder, so that a second comer
// can say who holds the game: a text of "key=value" lines, padded with
// blanks to a fixed length so that a shorter one written over a longer one
// leaves nothing of it behind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

inline constexpr std::string_view kLockName = "RINKWRT.LCK";
inline constexpr std::size_t kLockRecordBytes = 256;

struct LockHolder {
    std::string program;  // "rinkwrt" for the editor, "rinkwrt-csv import", ...
    std::uint32_t process = 0;
    std::string host;
    std::int64_t since = 0;  // seconds since the epoch

    bool operator==(const LockHolder&) const = default;
};

inline constexpr std::string_view kEditorProgram = "rinkwrt";

// This process as a holder: its number and its machine's name, from now.
LockHolder thisProcessAs(std::string_view program);

std::vector<std::uint8_t> encodeLockHolder(const LockHolder& holder);
// What a lock file's record (its first kLockRecordBytes) says of its
// holder; parts it does not hold (a file just made, one of a holder that
// ended cleanly) stay empty.
LockHolder decodeLockHolder(const std::vector<std::uint8_t>& bytes);

enum class LockState : std::uint8_t {
    taken,       // this one holds it
    held,        // another holds it
    unavailable  // no lock can be had here (no lock file can be made, no locks)
};

// Whether a file of the game (ATT.DB, KEY.DB or a save's journal) is in the
// directory, under any case of its name. Only there is a lock file made: a
// mistyped directory gets none, and its load fails anyway.
bool gameFilesIn(const std::string& dataDir, FileOps& ops);

// The lock of one game directory as a scoped guard: tried when made, let go
// when it ends. A held or unavailable one may be tried again.
class GameLock {
public:
    GameLock() = default;
    GameLock(FileOps& ops, const std::string& dataDir, LockHolder self);
    ~GameLock();
    GameLock(GameLock&& other) noexcept;
    GameLock& operator=(GameLock&& other) noexcept;
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;

    LockState state() const { return state_; }
    bool taken() const { return state_ == LockState::taken; }
    // Who holds it, when another does, as his lock file names him.
    const LockHolder& holder() const { return holder_; }
    // Tries once more unless it is taken; true when it is taken now.
    bool tryAgain();
    void release();

private:
    void attempt();

    FileOps* ops_ = nullptr;
    std::string path_;
    LockHolder self_;
    int handle_ = -1;
    LockState state_ = LockState::unavailable;
    LockHolder holder_;
};

// The line that says who holds the game: "KEY.DB and ATT.DB are open in
// another Rinkwright, process 4711, since 10:31". The day is named when it
// is not today's; the machine when it is not `ownHost`.
std::string heldText(const LockHolder& holder, std::string_view ownHost, std::int64_t now);

}  // namespace rink
