/*
 * Treats the input as the contents of a lock file and follows it through two stages. First the
 * record is decoded, shown as a line and encoded again; then a lock is taken over the same bytes
 * on an in-memory disk and released.
 */
#include "fuzz/lock_check.h"

#include <algorithm>
#include <vector>

#include "roster/game_lock.h"
#include "support/memory_file_ops.h"

namespace rink::fuzz {
namespace {

// Accepts space to tilde, and empty text. Bytes above 0x7F fail whether char is signed or not.
bool printable(const std::string& text, std::size_t longest) {
    return text.size() <= longest &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

}  // namespace

std::string checkLock(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const LockHolder read = decodeLockHolder(bytes);
    if (!printable(read.program, 64) || !printable(read.host, 64)) {
        return "a part of the record is not short printable text";
    }
    const std::string line = heldText(read, "here", 1'800'000'000);
    if (!printable(line, 256)) {
        return "the line of who holds the game is not printable: " + line;
    }
    // Decoded records are compared, not bytes, since the input need not be in the form the encoder
    // writes.
    const std::vector<std::uint8_t> again = encodeLockHolder(read);
    if (again.size() != kLockRecordBytes || !(decodeLockHolder(again) == read)) {
        return "a record read does not read back the same once written";
    }

    test::MemoryFileOps disk;
    const std::string path = "mem:/" + std::string(kLockName);
    disk.files[path] = bytes;
    const LockHolder self{"rinkwrt", 4242, "here", 1'800'000'000};
    {
        // The inner block ends the lock's life before the checks on release below.
        const GameLock lock(disk, "mem:/", self);
        if (!lock.taken()) {
            return "a lock file no one holds was not taken over";
        }
        const std::vector<std::uint8_t>& now = disk.files[path];
        const std::vector<std::uint8_t> record = encodeLockHolder(self);
        // Only the beginning must match; the size test keeps std::equal within the file.
        if (now.size() < record.size() || !std::equal(record.begin(), record.end(), now.begin()) ||
            !(decodeLockHolder(now) == self)) {
            return "the holder's record is not what the lock file begins with";
        }
    }
    if (disk.openHandles() != 0 || disk.locked(path) || disk.misused) {
        return "the lock was not let go whole";
    }
    return {};
}

}  // namespace rink::fuzz
