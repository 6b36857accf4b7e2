#pragma once
// File primitives over byte vectors held in memory, for runs that load or
// save thousands of times: no disk, and every file and handle can be seen.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink::test {

class MemoryFileOps : public FileOps {
public:
    // The files by path; a path not in the map cannot be opened. A file
    // must not be removed from the map while it is open.
    std::map<std::string, std::vector<std::uint8_t>> files;

    int opens = 0, reads = 0, writes = 0;
    std::map<std::string, int> opensOf;  // successful opens, by path
    bool misused = false;  // a read of a write handle, a write of a read handle, a bad handle

    int dosOpen(const std::string& path, OpenMode mode) override {
        ++opens;
        if (files.find(path) == files.end()) {
            return -1;
        }
        ++opensOf[path];
        const int handle = nextHandle_++;
        open_[handle] = Open{&files[path], mode, 0};
        return handle;
    }
    bool dosClose(int handle) override {
        if (open_.erase(handle) == 0) {
            misused = true;
            return false;
        }
        return true;
    }
    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        ++reads;
        Open* o = find(handle, OpenMode::readOnly);
        if (o == nullptr || count < 0) {
            return -1;
        }
        const std::vector<std::uint8_t>& bytes = *o->file;
        const std::size_t left = o->position < bytes.size() ? bytes.size() - o->position : 0;
        const std::size_t n = std::min(left, static_cast<std::size_t>(count));
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + o->position, n);
        }
        o->position += n;
        return static_cast<int>(n);
    }
    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        ++writes;
        Open* o = find(handle, OpenMode::writeOnly);
        if (o == nullptr || count < 0) {
            return false;
        }
        std::vector<std::uint8_t>& file = *o->file;
        const std::size_t n = static_cast<std::size_t>(count);
        if (file.size() < o->position + n) {
            file.resize(o->position + n);  // a write past the end makes the file grow
        }
        if (n > 0) {
            std::memcpy(file.data() + o->position, bytes, n);
        }
        o->position += n;
        return true;
    }
    bool dosFlush(int handle) override { return find(handle, OpenMode::writeOnly) != nullptr; }

    std::size_t openHandles() const { return open_.size(); }

private:
    struct Open {
        std::vector<std::uint8_t>* file;  // map nodes stay where they are
        OpenMode mode;
        std::size_t position;
    };
    Open* find(int handle, OpenMode mode) {
        const auto it = open_.find(handle);
        if (it == open_.end() || it->second.mode != mode) {
            misused = true;
            return nullptr;
        }
        return &it->second;
    }

    std::map<int, Open> open_;
    int nextHandle_ = 3;
};

}  // namespace rink::test
