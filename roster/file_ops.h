#pragma once
// The file primitives through which loading, saving, the journal and the
// backups reach the disk. An interface, so that tests can make any single
// operation fail, or stop a save after any operation as a crash would.
//
// Handles are small non-negative integers, -1 on failure. A save creates or
// removes only the journal and the backups: ATT.DB and KEY.DB are opened,
// read, written over and closed, never created, shortened or removed (only
// the demo tool makes them, whole, under a part name renamed over theirs).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rink {

// readWrite is for the saves and the recovery, which read a file through
// the very handle they then write, so that what they checked is what they
// write over.
enum class OpenMode : std::uint8_t { readOnly = 0, writeOnly = 1, readWrite = 2 };

// What a try for a lock file's lock found: it is this handle's now, another
// open of the file holds it (in any process, this one too), or the system
// gives no lock here.
enum class LockTry : std::uint8_t { taken, held, failed };

// What tells one file from another and a file from its earlier self: the
// platform's identity of the file (device and inode, or the volume and file
// index), its length and its modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since the epoch

    bool sameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileIdentity&) const = default;
};

// What a name is, the name itself looked at (a link is never followed).
// unknown when the system gives no answer (no permission, an I/O error):
// then nothing may be done to it on a guess.
enum class EntryKind : std::uint8_t { none, file, directory, link, other, unknown };

class FileOps {
public:
    virtual ~FileOps() = default;

    // Opens an existing regular file, following symbolic links, with the
    // file position at byte 0. Never creates a file and never shortens one;
    // anything but a regular file (a directory, a FIFO, a device) fails.
    virtual int dosOpen(const std::string& path, OpenMode mode) = 0;
    // As dosOpen, but fails when the last part of the path is a symbolic
    // link (or, on Windows, any reparse point), so that a link put in a
    // file's place is never followed.
    virtual int openNoFollow(const std::string& path, OpenMode mode) = 0;
    // Creates a new regular file for writing only, empty, readable by
    // everyone the user's umask allows. Fails when anything of that name
    // exists, a symbolic link included (dangling or not): a created file is
    // always one that no one else could have prepared.
    virtual int createNew(const std::string& path) = 0;
    // Whether the last createNew that failed did so because the directory
    // takes no new names (no permission, a read-only file system), rather
    // than for a fault such as a full disk or an I/O error.
    virtual bool createRefused() const = 0;
    // False when the close reported an error; the handle is gone either way.
    virtual bool dosClose(int handle) = 0;
    // Bytes delivered (0 at the end of the file), or -1 on an error. Fills
    // the buffer unless the file ends first.
    virtual int dosRead(int handle, std::uint8_t* buffer, int count) = 0;
    // True exactly when all count bytes were written.
    virtual bool dosWrite(int handle, const std::uint8_t* bytes, int count) = 0;
    // Moves the handle's position to `offset` bytes from the start.
    virtual bool dosSeek(int handle, std::uint64_t offset) = 0;
    // True when the handle's written data is on the disk.
    virtual bool dosFlush(int handle) = 0;
    // The identity of the file behind an open handle, as it is now.
    virtual bool identify(int handle, FileIdentity& identity) = 0;
    // True when the path itself (its last part) is a symbolic link.
    virtual bool isLink(const std::string& path) = 0;
    // True when anything has that name: a file, a directory, a FIFO, a link
    // (dangling or not).
    virtual bool exists(const std::string& path) = 0;
    // What the name is, as lstat tells it (on Windows any reparse point is a
    // link). The default asks the calls above, for primitives that have no
    // such call of their own.
    virtual EntryKind entryKind(const std::string& path) {
        if (isLink(path)) {
            return EntryKind::link;
        }
        if (!exists(path)) {
            return EntryKind::none;
        }
        std::vector<std::string> names;
        if (listDirectory(path, names)) {
            return EntryKind::directory;
        }
        const int handle = openNoFollow(path, OpenMode::readOnly);
        if (handle < 0) {
            return EntryKind::other;
        }
        dosClose(handle);
        return EntryKind::file;
    }
    // Removes the name of a regular file (never follows a link: a link is
    // removed as a name). True when no entry of that name is left, also
    // when there was none.
    virtual bool removeFile(const std::string& path) = 0;
    // Gives the regular file `from` the name `to` (both in one directory),
    // in place of any file of that name, in one step: whatever happens, `to`
    // names the old file or the new one, never a part of either. Never
    // follows a link at either name.
    virtual bool renameFile(const std::string& from, const std::string& to) = 0;
    // Makes a new, empty directory; fails when anything of that name exists.
    virtual bool makeDirectory(const std::string& path) = 0;
    // Removes an empty directory (never follows a link).
    virtual bool removeDirectory(const std::string& path) = 0;
    // Gives the directory `from` the name `to` in the same parent, in one
    // step; fails when anything of the name `to` exists.
    virtual bool renameDirectory(const std::string& from, const std::string& to) = 0;
    // The names in a directory ("." and ".." left out), in no order; false
    // when it cannot be read.
    virtual bool listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
    // The names in `directory` (a path prefix: "" or ending in a separator)
    // that equal `name` ignoring ASCII case, in no order, when nothing has
    // `name` itself. None when something has it, when the system gives any
    // answer but "no such entry" (a dangling link, no permission to look),
    // when the directory cannot be read, and where the file system ignores
    // case by itself.
    virtual std::vector<std::string> caseVariants(const std::string& directory,
                                                  std::string_view name) = 0;
    // Why the latest of the calls above that failed did so, in a few words
    // for the user ("the file system is read-only", "no permission", "the
    // disk is full"); empty when the primitives cannot tell.
    virtual std::string failureReason() const { return {}; }
    // Makes the creations, renames and removals of names in a directory durable.
    // "" means the current directory. True on a platform whose file system
    // makes them durable by itself.
    virtual bool flushDirectory(const std::string& directory) = 0;
    // The identity of the directory at `path` (following links), so that a
    // directory moved away or replaced by another under the same name is
    // told from the one a session loaded: the device and inode (the volume
    // and file index on Windows); size and time are left 0. False when
    // nothing or no directory has the name, and where the primitives cannot
    // tell (the default: a directory that cannot be told is taken as the same).
    virtual bool identifyDirectory(const std::string& path, FileIdentity& identity) {
        static_cast<void>(path);
        static_cast<void>(identity);
        return false;
    }

    // A lock file (roster/game_lock.h). Opens the regular file `path` for
    // reading and writing, made empty when nothing has the name; never
    // follows a symbolic link. -1 on failure.
    virtual int openLockFile(const std::string& path) = 0;
    // Takes the exclusive lock of an open lock file without waiting. The
    // system drops it when the handle is closed or the process ends, however
    // it ends, and it keeps no one from reading the file.
    virtual LockTry lockFile(int handle) = 0;
    // Closes a lock file's handle, which lets its lock go. Where a name is
    // removed only while no one else has the file open (Windows), the name
    // goes too; elsewhere the file stays, as taking over a name that another
    // may have just opened would race.
    virtual void closeLockFile(int handle, const std::string& path) = 0;
};

// The primitives over the system built for: POSIX descriptors, or Win32
// handles on Windows.
FileOps& systemFileOps();

// Who this is, for the lock file that names its holder: the process number
// and the machine's name ("" when it has none to give).
std::uint32_t systemProcessNumber();
std::string systemHostName();

}  // namespace rink
