#pragma once
// A handle of the file primitives that is closed when it goes out of scope,
// unless it was closed already (close() reports how that went).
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

}  // namespace rink
