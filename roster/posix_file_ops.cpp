// The file primitives over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "roster/file_ops.h"

namespace rink {
namespace {

class PosixFileOps final : public FileOps {
public:
    int dosOpen(const std::string& path, OpenMode mode) override {
        // Never O_CREAT or O_TRUNC: the files are the user's and keep their
        // length. O_NONBLOCK keeps a FIFO from holding the open; anything but
        // a regular file is refused below, so the flag never matters for I/O.
        const int access = mode == OpenMode::readOnly ? O_RDONLY : O_WRONLY;
        int fd;
        do {
            fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool dosClose(int handle) override {
        // No retry on EINTR: on Linux the descriptor is gone either way, and
        // a close that reports an error may have lost written data.
        return ::close(handle) == 0;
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
                return -1;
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
                return false;
            }
        }
        return true;
    }

    bool dosFlush(int handle) override {
        int rc;
        do {
            rc = ::fsync(handle);
        } while (rc != 0 && errno == EINTR);
        return rc == 0;
    }
};

}  // namespace

FileOps& systemFileOps() {
    static PosixFileOps ops;
    return ops;
}

}  // namespace rink
