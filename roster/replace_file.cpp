#include "roster/replace_file.h"

#include <algorithm>
#include <cstddef>

#include "roster/open_handle.h"

namespace rink {
namespace {

// dosWrite takes an int count: larger files go in pieces.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

bool writeAll(FileOps& ops, int handle, std::span<const std::uint8_t> bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = std::min(kWriteChunk, bytes.size() - done);
        if (!ops.dosWrite(handle, bytes.data() + done, static_cast<int>(n))) {
            return false;
        }
        done += n;
    }
    return true;
}

// One part, whole and on the disk, or none at all.
bool writePart(FileOps& ops, const std::string& part, std::span<const std::uint8_t> bytes) {
    // createNew refuses any existing name: a part a crash left is ours to clear.
    if (!ops.removeFile(part)) {
        return false;
    }
    OpenHandle handle(ops, ops.createNew(part));
    if (!handle.isOpen()) {
        return false;
    }
    const bool written = writeAll(ops, handle.get(), bytes) && ops.dosFlush(handle.get());
    if (!handle.close() || !written) {
        ops.removeFile(part);
        return false;
    }
    return true;
}

std::string partOf(const Replacement& file) {
    return file.part.empty() ? partPathOf(file.path) : file.part;
}

}  // namespace

std::string partPathOf(const std::string& path) {
    return path + ".rinkwrt-part";
}

std::string directoryOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t end = path.find_last_of("/\\");
#else
    const std::size_t end = path.rfind('/');
#endif
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

bool replaceFiles(FileOps& ops, std::span<const Replacement> files) {
    if (files.empty()) {
        return true;
    }
    std::size_t written = 0;
    while (written < files.size() && writePart(ops, partOf(files[written]), files[written].bytes)) {
        ++written;
    }
    std::size_t renamed = 0;
    if (written == files.size()) {
        while (renamed < files.size() &&
               ops.renameFile(partOf(files[renamed]), files[renamed].path)) {
            ++renamed;
        }
    }
    for (std::size_t i = renamed; i < written; ++i) {
        ops.removeFile(partOf(files[i]));
    }
    return renamed == files.size() && ops.flushDirectory(directoryOf(files.front().path));
}

}  // namespace rink
