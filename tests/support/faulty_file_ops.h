#pragma once
// File primitives over the real ones (or any others) that can make the n-th
// call of a kind fail, or stop everything after the n-th call of any kind as
// a crash would, and that record what was opened, so that tests can see
// every fault path and every crash point of loading and saving.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink::test {

// Thrown by the call after the stop point: the caller never returns, and
// nothing it would have done afterwards reaches the files.
struct Crash {};

class FaultyFileOps : public FileOps {
public:
    explicit FaultyFileOps(FileOps& real = systemFileOps()) : real_(real) {}

    // The call to fail, counted from 1 over the whole life of the object; 0: none.
    // openNoFollow counts as an open.
    int failOpen = 0;
    int failCreate = 0;
    int failRead = 0;
    int failWrite = 0;
    int failFlush = 0;
    int failClose = 0;
    int failIdentify = 0;
    int failRemove = 0;
    int failDirFlush = 0;
    // After this many calls of any kind, the next one throws Crash; -1: never.
    int stopAfter = -1;
    // Names each call, in order, when set.
    bool tracing = false;

    int opens = 0, creates = 0, reads = 0, writes = 0, flushes = 0, closes = 0;
    int identifies = 0, linkTests = 0, removes = 0, dirFlushes = 0;
    int calls = 0;
    std::vector<std::pair<std::string, OpenMode>> opened;  // successful opens, in order
    std::vector<std::string> created, removed;             // successful ones, in order
    std::vector<std::string> trace;
    std::set<int> openHandles;
    std::size_t mostOpenAtOnce = 0;

    int dosOpen(const std::string& path, OpenMode mode) override {
        step("open", path);
        return track(path, mode, ++opens == failOpen ? -1 : real_.dosOpen(path, mode));
    }
    int openNoFollow(const std::string& path, OpenMode mode) override {
        step("open, no links,", path);
        return track(path, mode, ++opens == failOpen ? -1 : real_.openNoFollow(path, mode));
    }
    int createNew(const std::string& path) override {
        step("create", path);
        const int handle = ++creates == failCreate ? -1 : real_.createNew(path);
        if (handle >= 0) {
            created.push_back(path);
        }
        return track(path, OpenMode::writeOnly, handle);
    }
    bool dosClose(int handle) override {
        step("close", nameOf(handle));
        openHandles.erase(handle);
        const bool closed = real_.dosClose(handle);  // the descriptor goes either way
        return ++closes != failClose && closed;
    }
    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        step("read", nameOf(handle));
        return ++reads == failRead ? -1 : real_.dosRead(handle, buffer, count);
    }
    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        step("write", nameOf(handle));
        return ++writes != failWrite && real_.dosWrite(handle, bytes, count);
    }
    bool dosFlush(int handle) override {
        step("flush", nameOf(handle));
        return ++flushes != failFlush && real_.dosFlush(handle);
    }
    bool identify(int handle, FileIdentity& identity) override {
        step("identify", nameOf(handle));
        return ++identifies != failIdentify && real_.identify(handle, identity);
    }
    bool isLink(const std::string& path) override {
        step("link test", path);
        ++linkTests;
        return real_.isLink(path);
    }
    bool removeFile(const std::string& path) override {
        step("remove", path);
        if (++removes == failRemove || !real_.removeFile(path)) {
            return false;
        }
        removed.push_back(path);
        return true;
    }
    bool flushDirectory(const std::string& directory) override {
        step("flush directory", directory);
        return ++dirFlushes != failDirFlush && real_.flushDirectory(directory);
    }

    bool wasOpened(const std::string& path) const {
        return std::any_of(opened.begin(), opened.end(),
                           [&](const auto& o) { return o.first == path; });
    }

private:
    void step(const char* kind, const std::string& name) {
        if (stopAfter >= 0 && calls >= stopAfter) {
            throw Crash{};
        }
        ++calls;
        if (tracing) {
            trace.push_back(std::string(kind) + ' ' + name);
        }
    }
    int track(const std::string& path, OpenMode mode, int handle) {
        if (handle >= 0) {
            opened.emplace_back(path, mode);
            openHandles.insert(handle);
            names_[handle] = path;
            mostOpenAtOnce = std::max(mostOpenAtOnce, openHandles.size());
        }
        return handle;
    }
    const std::string& nameOf(int handle) const {
        static const std::string unknown = "?";
        if (!tracing) {
            return unknown;
        }
        const auto it = names_.find(handle);
        return it == names_.end() ? unknown : it->second;
    }

    FileOps& real_;
    std::map<int, std::string> names_;
};

}  // namespace rink::test
