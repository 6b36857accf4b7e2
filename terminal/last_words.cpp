#include "terminal/last_words.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/last_words.h"

namespace rink {

void writeLastWordsNow() {
    const LastWords* words = lastWords();
    if (words == nullptr) {
        return;
    }
    const int savedErrno = errno;
    const char* directory = words->directory[0] == '\0' ? "." : words->directory.data();
    if (words->homeKnown) {
        // Moved away or replaced: the words are not for the directory there now.
        struct stat st {};
        if (::stat(directory, &st) != 0 ||
            static_cast<std::uint64_t>(st.st_dev) != words->homeDevice ||
            static_cast<std::uint64_t>(st.st_ino) != words->homeInode) {
            errno = savedErrno;
            return;
        }
    }
    ::unlink(words->partPath.data());
    const int fd =
        ::open(words->partPath.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        errno = savedErrno;
        return;
    }
    const std::uint8_t* next = words->bytes.data();
    std::size_t left = words->bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n > 0) {
            next += n;
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            written = false;
            break;
        }
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(words->partPath.data(), words->path.data()) != 0) {
        ::unlink(words->partPath.data());
        errno = savedErrno;
        return;
    }
    const int dir = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    errno = savedErrno;
}

}  // namespace rink
