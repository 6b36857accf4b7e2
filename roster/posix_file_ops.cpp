// The file primitives over POSIX descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "roster/file_names.h"
#include "roster/file_ops.h"

namespace rink {
namespace {

int accessOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::readOnly:
            return O_RDONLY;
        case OpenMode::writeOnly:
            return O_WRONLY;
        case OpenMode::readWrite:
            break;
    }
    return O_RDWR;
}

// Never O_TRUNC: the files are the user's and keep their length. O_NONBLOCK
// keeps a FIFO from holding the open; anything but a regular file is refused
// below, so the flag never matters for I/O.
int openRegular(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = 0;  // no reason the user can mend: the name is no file
        return -1;
    }
    return fd;
}

// The words for a failure's errno; empty for none.
std::string reasonOf(int error) {
    switch (error) {
        case 0:
            return {};
        case EROFS:
            return "the file system is read-only";
        case EACCES:
        case EPERM:
            return "no permission";
        case ENOSPC:
            return "the disk is full";
#ifdef EDQUOT
        case EDQUOT:
            return "the disk quota is used up";
#endif
        case EFBIG:
            return "the file size limit is reached";
        case EIO:
            return "an input/output error";
        default:
            break;
    }
    return std::strerror(error);
}

int flushDescriptor(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

class PosixFileOps final : public FileOps {
public:
    int dosOpen(const std::string& path, OpenMode mode) override {
        return noted(openRegular(path, accessOf(mode)));
    }

    int openNoFollow(const std::string& path, OpenMode mode) override {
        return noted(openRegular(path, accessOf(mode) | O_NOFOLLOW));
    }

    int createNew(const std::string& path) override {
        // O_EXCL with O_CREAT fails on any existing name, a dangling link
        // included, so the new file is always one this call made.
        const int fd = openRegular(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        createRefused_ = fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
        return noted(fd);
    }

    bool createRefused() const override { return createRefused_; }

    std::string failureReason() const override { return reasonOf(lastError_); }

    bool dosClose(int handle) override {
        // No retry on EINTR: on Linux the descriptor is gone either way, and
        // a close that reports an error may have lost written data.
        return noted(::close(handle)) == 0;
    }

    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        // Fills the record unless the file ends first, as a read of a disk
        // file under DOS does; a signal can otherwise cut a read short.
        std::size_t done = 0;
        const auto total = static_cast<std::size_t>(count);
        while (done < total) {
            const ssize_t n = ::read(handle, buffer + done, total - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                return noted(-1);
            }
        }
        return static_cast<int>(done);
    }

    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        // A write may deliver fewer bytes without an error (a signal, a full
        // pipe); finish it. Only an error or a write of nothing fails.
        std::size_t done = 0;
        const auto total = static_cast<std::size_t>(count);
        while (done < total) {
            const ssize_t n = ::write(handle, bytes + done, total - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                lastError_ = n < 0 ? errno : ENOSPC;  // a write of nothing: no room
                return false;
            }
        }
        return true;
    }

    bool dosSeek(int handle, std::uint64_t offset) override {
        return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
    }

    bool dosFlush(int handle) override { return noted(flushDescriptor(handle)) == 0; }

    bool identifyDirectory(const std::string& path, FileIdentity& identity) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return false;
        }
        identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                                static_cast<std::uint64_t>(st.st_ino), 0, 0};
        return true;
    }

    bool identify(int handle, FileIdentity& identity) override {
        struct stat st {};
        if (::fstat(handle, &st) != 0) {
            return false;
        }
        identity.device = static_cast<std::uint64_t>(st.st_dev);
        identity.inode = static_cast<std::uint64_t>(st.st_ino);
        identity.size = static_cast<std::uint64_t>(st.st_size);
        identity.modifiedNs =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        return true;
    }

    bool isLink(const std::string& path) override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    bool exists(const std::string& path) override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    EntryKind entryKind(const std::string& path) override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            return errno == ENOENT || errno == ENOTDIR ? EntryKind::none : EntryKind::unknown;
        }
        return S_ISLNK(st.st_mode)   ? EntryKind::link
               : S_ISREG(st.st_mode) ? EntryKind::file
               : S_ISDIR(st.st_mode) ? EntryKind::directory
                                     : EntryKind::other;
    }

    bool removeFile(const std::string& path) override {
        // unlink never follows a link and refuses a directory.
        return ::unlink(path.c_str()) == 0 || errno == ENOENT || noted(-1) == 0;
    }

    bool renameFile(const std::string& from, const std::string& to) override {
        // rename() replaces `to` atomically and acts on the names, not on
        // what a link points at; a directory at `to` is refused.
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return false;
        }
        return noted(::rename(from.c_str(), to.c_str())) == 0;
    }

    bool makeDirectory(const std::string& path) override {
        return noted(::mkdir(path.c_str(), 0777)) == 0;
    }

    bool removeDirectory(const std::string& path) override { return ::rmdir(path.c_str()) == 0; }

    bool renameDirectory(const std::string& from, const std::string& to) override {
        // rename() would take the place of an empty directory at `to`; a
        // generation never replaces another.
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            ::lstat(to.c_str(), &st) == 0 || errno != ENOENT) {
            return false;
        }
        return noted(::rename(from.c_str(), to.c_str())) == 0;
    }

    bool listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
        if (dir == nullptr) {
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
        return true;
    }

    std::vector<std::string> caseVariants(const std::string& directory,
                                          std::string_view name) override {
        const std::string exact = directory + std::string(name);
        struct stat st {};
        std::vector<std::string> names;
        if (::lstat(exact.c_str(), &st) == 0 || errno != ENOENT ||
            !listDirectory(directory, names)) {
            return {};
        }
        std::erase_if(names,
                      [&](const std::string& n) { return !equalIgnoringAsciiCase(n, name); });
        return names;
    }

    bool flushDirectory(const std::string& directory) override {
        const std::string path = directory.empty() ? "." : directory;
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return false;
        }
        const bool flushed = flushDescriptor(fd) == 0;
        ::close(fd);
        return flushed;
    }

    int openLockFile(const std::string& path) override {
        return openRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW);
    }

    LockTry lockFile(int handle) override {
        // flock belongs to the open file description: a second open in this
        // very process is refused as another process's is, and the lock goes
        // with the last descriptor of it, a crash or a kill included.
        int rc;
        do {
            rc = ::flock(handle, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            return LockTry::taken;
        }
        return errno == EWOULDBLOCK ? LockTry::held : LockTry::failed;
    }

    void closeLockFile(int handle, const std::string&) override {
        // The name stays: removing it could take it from under one who has
        // just opened it to lock it, and two could then hold two files.
        ::close(handle);
    }

private:
    bool createRefused_ = false;
    int lastError_ = 0;

    // A result of -1 (a failure) notes errno as the latest failure's reason.
    int noted(int result) {
        if (result < 0) {
            lastError_ = errno;
        }
        return result;
    }
};

}  // namespace

FileOps& systemFileOps() {
    static PosixFileOps ops;
    return ops;
}

std::uint32_t systemProcessNumber() {
    return static_cast<std::uint32_t>(::getpid());
}

std::string systemHostName() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    return name.data();
}

}  // namespace rink
