#pragma once
// File primitives over the real ones (or any others) that can make the n-th
// call of a kind fail, or stop everything after the n-th call of any kind as
// a crash would, and that record what was opened, so that tests can see
// every fault path and every crash point of loading and saving.
//
// After the stop, every call fails and none reaches the files underneath, so
// what the caller does next (its clean-up included) changes nothing: the
// files stay as the crash left them. Handles open at the stop stay open in
// the files underneath; a test throws that disk away.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink::test {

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
    int failRename = 0;
    int failSeek = 0;
    int failDirMake = 0;
    int failDirRemove = 0;
    int failDirRename = 0;
    // The first this many lock tries find another holding the lock, as a
    // second process would while the first runs.
    int heldLocks = 0;
    // Whether the createNew made to fail reports a directory that takes no
    // new names (true) or a fault such as a full disk (false).
    bool failedCreateRefused = false;
    // The call of any kind to fail, counted from 1; 0: none. A link test that
    // fails answers "no link".
    int failCall = 0;
    // After this many calls of any kind, the files are out of reach; -1: never.
    int stopAfter = -1;
    // Names each call, in order, when set.
    bool tracing = false;

    int opens = 0, creates = 0, reads = 0, writes = 0, flushes = 0, closes = 0;
    int identifies = 0, linkTests = 0, removes = 0, dirFlushes = 0, renames = 0, seeks = 0;
    int dirMakes = 0, dirRemoves = 0, dirRenames = 0, locks = 0;
    int calls = 0;
    bool stopped = false;                                  // a call came after the stop point
    std::vector<std::pair<std::string, OpenMode>> opened;  // successful opens, in order
    std::vector<std::string> created, removed;             // successful ones, in order
    std::vector<std::string> trace;
    std::set<int> openHandles;
    std::size_t mostOpenAtOnce = 0;

    int dosOpen(const std::string& path, OpenMode mode) override {
        if (!step("open", path)) {
            return -1;
        }
        return track(path, mode, ++opens == failOpen ? -1 : real_.dosOpen(path, mode));
    }
    int openNoFollow(const std::string& path, OpenMode mode) override {
        if (!step("open, no links,", path)) {
            return -1;
        }
        return track(path, mode, ++opens == failOpen ? -1 : real_.openNoFollow(path, mode));
    }
    int createNew(const std::string& path) override {
        if (!step("create", path)) {
            return -1;
        }
        const bool fail = ++creates == failCreate;
        const int handle = fail ? -1 : real_.createNew(path);
        refused_ = fail ? failedCreateRefused : real_.createRefused();
        if (handle >= 0) {
            created.push_back(path);
        }
        return track(path, OpenMode::writeOnly, handle);
    }
    bool createRefused() const override { return refused_; }
    bool dosClose(int handle) override {
        const bool go = step("close", nameOf(handle));
        if (stopped) {
            return false;
        }
        openHandles.erase(handle);
        const bool closed = real_.dosClose(handle);  // the descriptor goes either way
        return ++closes != failClose && go && closed;
    }
    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        if (!step("read", nameOf(handle))) {
            return -1;
        }
        return ++reads == failRead ? -1 : real_.dosRead(handle, buffer, count);
    }
    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        if (!step("write", nameOf(handle))) {
            return false;
        }
        return ++writes != failWrite && real_.dosWrite(handle, bytes, count);
    }
    bool dosSeek(int handle, std::uint64_t offset) override {
        if (!step("seek", nameOf(handle))) {
            return false;
        }
        return ++seeks != failSeek && real_.dosSeek(handle, offset);
    }
    bool dosFlush(int handle) override {
        if (!step("flush", nameOf(handle))) {
            return false;
        }
        return ++flushes != failFlush && real_.dosFlush(handle);
    }
    bool identify(int handle, FileIdentity& identity) override {
        if (!step("identify", nameOf(handle))) {
            return false;
        }
        return ++identifies != failIdentify && real_.identify(handle, identity);
    }
    bool isLink(const std::string& path) override {
        if (!step("link test", path)) {
            return false;
        }
        ++linkTests;
        return real_.isLink(path);
    }
    bool exists(const std::string& path) override {
        if (!step("exists", path)) {
            return false;
        }
        return real_.exists(path);
    }
    // A fault made here has no reason of the system's.
    std::string failureReason() const override { return real_.failureReason(); }
    // One that fails has no answer: nothing may be done on a guess.
    EntryKind entryKind(const std::string& path) override {
        if (!step("kind", path)) {
            return EntryKind::unknown;
        }
        return real_.entryKind(path);
    }
    bool removeFile(const std::string& path) override {
        if (!step("remove", path)) {
            return false;
        }
        if (++removes == failRemove || !real_.removeFile(path)) {
            return false;
        }
        removed.push_back(path);
        return true;
    }
    bool renameFile(const std::string& from, const std::string& to) override {
        if (!step("rename", from)) {
            return false;
        }
        return ++renames != failRename && real_.renameFile(from, to);
    }
    bool makeDirectory(const std::string& path) override {
        return step("make directory", path) && ++dirMakes != failDirMake &&
               real_.makeDirectory(path);
    }
    bool removeDirectory(const std::string& path) override {
        return step("remove directory", path) && ++dirRemoves != failDirRemove &&
               real_.removeDirectory(path);
    }
    bool renameDirectory(const std::string& from, const std::string& to) override {
        return step("rename directory", from) && ++dirRenames != failDirRename &&
               real_.renameDirectory(from, to);
    }
    // Uncounted among the calls, as a lookup is; out of reach after the stop.
    bool identifyDirectory(const std::string& path, FileIdentity& identity) override {
        const bool outOfReach = stopAfter >= 0 && calls >= stopAfter;
        return !outOfReach && real_.identifyDirectory(path, identity);
    }
    bool listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        return step("list", path) && real_.listDirectory(path, names);
    }
    // A lookup of a name in another case passes uncounted: it reads no file
    // and changes none, and "none", its answer once the files are out of
    // reach, leaves the name as asked to the open that follows, which counts.
    std::vector<std::string> caseVariants(const std::string& directory,
                                          std::string_view name) override {
        if (stopAfter >= 0 && calls >= stopAfter) {
            return {};
        }
        return real_.caseVariants(directory, name);
    }
    bool flushDirectory(const std::string& directory) override {
        if (!step("flush directory", directory)) {
            return false;
        }
        return ++dirFlushes != failDirFlush && real_.flushDirectory(directory);
    }

    // Opening a lock file counts as an open.
    int openLockFile(const std::string& path) override {
        if (!step("open lock file", path)) {
            return -1;
        }
        return track(path, OpenMode::readWrite,
                     ++opens == failOpen ? -1 : real_.openLockFile(path));
    }
    LockTry lockFile(int handle) override {
        if (!step("lock", nameOf(handle))) {
            return LockTry::failed;
        }
        return ++locks <= heldLocks ? LockTry::held : real_.lockFile(handle);
    }
    void closeLockFile(int handle, const std::string& path) override {
        step("close lock file", path);
        if (stopped) {
            return;
        }
        openHandles.erase(handle);
        real_.closeLockFile(handle, path);
    }

    bool wasOpened(const std::string& path) const {
        return std::any_of(opened.begin(), opened.end(),
                           [&](const auto& o) { return o.first == path; });
    }

private:
    // False when the call must fail without reaching the files: once the
    // stop point has passed, or when it is the call chosen to fail.
    bool step(const char* kind, const std::string& name) {
        if (stopAfter >= 0 && calls >= stopAfter) {
            stopped = true;
            return false;
        }
        ++calls;
        if (tracing) {
            trace.push_back(std::string(kind) + ' ' + name);
        }
        return calls != failCall;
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
    bool refused_ = false;
};

}  // namespace rink::test
