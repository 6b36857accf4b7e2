#pragma once
// A handle of the file primitives that is closed when it goes out of scope,
// unless it was closed already (close() reports how that went).
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

class OpenHandle {
public:
    explicit OpenHandle(FileOps& ops, int handle = -1) : ops_(ops), handle_(handle) {}
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    ~OpenHandle() { close(); }

    int get() const { return handle_; }
    bool isOpen() const { return handle_ >= 0; }
    void reset(int handle) {
        close();
        handle_ = handle;
    }
    // True when the handle was closed cleanly, or was not open.
    bool close() {
        const bool closed = handle_ < 0 || ops_.dosClose(handle_);
        handle_ = -1;
        return closed;
    }

private:
    FileOps& ops_;
    int handle_;
};

// Reads from the handle's position to the end of the file into `out`, but
// no more than limit + 1 bytes: enough to tell a file that is too long.
// False on a read error.
inline bool readToEnd(FileOps& ops, int handle, std::size_t limit, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, 16384> chunk{};
    out.clear();
    while (out.size() <= limit) {
        const std::size_t want = std::min(chunk.size(), limit + 1 - out.size());
        const int n = ops.dosRead(handle, chunk.data(), static_cast<int>(want));
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    return true;
}

}  // namespace rink
