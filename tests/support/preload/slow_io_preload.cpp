// Loaded with LD_PRELOAD into a program under test, it makes writing to
// regular files slow, so that a test can land a signal or a kill in the middle
// of a save. Terminals, pipes and sockets keep their speed.
//
//   RINKWRT_SLOW_IO_MS     the pause before each write, pwrite, writev, fsync
//                          and fdatasync on a regular file; unset or 0: none
//   RINKWRT_SLOW_IO_MATCH  only files whose path contains this text
//   RINKWRT_SLOW_IO_TRACE  a file that gets one line per slowed call before
//                          its pause ("write /path/ATT.DB"), for a test to
//                          poll: it tells how far the save has come
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WritevFn = ssize_t (*)(int, const iovec*, int);
using SyncFn = int (*)(int);

std::string pathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

void trace(const char* call, const std::string& path) {
    const char* file = std::getenv("RINKWRT_SLOW_IO_TRACE");
    if (file == nullptr || *file == '\0') {
        return;
    }
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string line = std::string(call) + " " + path + "\n";
    static WriteFn realWrite = next<WriteFn>("write");
    if (realWrite != nullptr) {
        [[maybe_unused]] const ssize_t n = realWrite(fd, line.data(), line.size());
    }
    ::close(fd);
}

// Errno is kept: the pause must not change what the call reports.
void pauseBefore(const char* call, int fd) {
    const int savedErrno = errno;
    const char* ms = std::getenv("RINKWRT_SLOW_IO_MS");
    const long delay = ms == nullptr ? 0 : std::strtol(ms, nullptr, 10);
    struct stat st {};
    if (delay > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::string path = pathOf(fd);
        const char* match = std::getenv("RINKWRT_SLOW_IO_MATCH");
        if (match == nullptr || path.find(match) != std::string::npos) {
            trace(call, path);
            timespec left{delay / 1000, (delay % 1000) * 1000000L};
            while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
            }
        }
    }
    errno = savedErrno;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
    static WriteFn real = next<WriteFn>("write");
    pauseBefore("write", fd);
    return real(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static PwriteFn real = next<PwriteFn>("pwrite");
    pauseBefore("pwrite", fd);
    return real(fd, buf, count, offset);
}

ssize_t writev(int fd, const iovec* iov, int iovcnt) {
    static WritevFn real = next<WritevFn>("writev");
    pauseBefore("writev", fd);
    return real(fd, iov, iovcnt);
}

int fsync(int fd) {
    static SyncFn real = next<SyncFn>("fsync");
    pauseBefore("fsync", fd);
    return real(fd);
}

int fdatasync(int fd) {
    static SyncFn real = next<SyncFn>("fdatasync");
    pauseBefore("fdatasync", fd);
    return real(fd);
}

}  // extern "C"
