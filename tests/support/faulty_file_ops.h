#pragma once
// File primitives over the real ones (or any others) that can make the n-th call of a kind
// fail, and that record what was opened, so that tests can see every fault
// path of loading and saving on real files.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink::test {

class FaultyFileOps : public FileOps {
public:
    explicit FaultyFileOps(FileOps& real = systemFileOps()) : real_(real) {}

    // The call to fail, counted from 1 over the whole life of the object; 0: none.
    int failOpen = 0;
    int failRead = 0;
    int failWrite = 0;
    int failFlush = 0;
    int failClose = 0;

    int opens = 0, reads = 0, writes = 0, flushes = 0, closes = 0;
    std::vector<std::pair<std::string, OpenMode>> opened;  // successful opens, in order
    std::set<int> openHandles;
    std::size_t mostOpenAtOnce = 0;

    int dosOpen(const std::string& path, OpenMode mode) override {
        if (++opens == failOpen) {
            return -1;
        }
        const int handle = real_.dosOpen(path, mode);
        if (handle >= 0) {
            opened.emplace_back(path, mode);
            openHandles.insert(handle);
            mostOpenAtOnce = std::max(mostOpenAtOnce, openHandles.size());
        }
        return handle;
    }
    bool dosClose(int handle) override {
        openHandles.erase(handle);
        const bool closed = real_.dosClose(handle);  // the descriptor goes either way
        return ++closes != failClose && closed;
    }
    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        return ++reads == failRead ? -1 : real_.dosRead(handle, buffer, count);
    }
    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        return ++writes != failWrite && real_.dosWrite(handle, bytes, count);
    }
    bool dosFlush(int handle) override { return ++flushes != failFlush && real_.dosFlush(handle); }

    bool wasOpened(const std::string& path) const {
        for (const auto& o : opened) {
            if (o.first == path) {
                return true;
            }
        }
        return false;
    }

private:
    FileOps& real_;
};

}  // namespace rink::test
