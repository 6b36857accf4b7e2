#pragma once
// File primitives over byte vectors held in memory, for runs that load or
// save thousands of times: no disk, and every file and handle can be seen.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "roster/file_names.h"
#include "roster/file_ops.h"

namespace rink::test {

class MemoryFileOps : public FileOps {
public:
    // The files by path; a path not in the map cannot be opened. A file
    // must not be removed from the map while it is open.
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Symbolic links by path, each to the path of a file in `files`.
    std::map<std::string, std::string> links;
    // When set, no new file can be made (a directory that refuses them).
    bool refuseNewFiles = false;
    // Names of things that are no regular file (a directory, a FIFO): they
    // exist, cannot be opened, created over or removed.
    std::set<std::string> others;
    // Directories made by the program, by path without a trailing "/"; the
    // directory of the data files (`root`) is there without being listed.
    std::set<std::string> dirs;
    std::string root = "mem:/";

    int opens = 0, reads = 0, writes = 0, dirFlushes = 0;
    std::map<std::string, int> opensOf;  // successful opens, by path
    bool misused = false;  // a read of a write handle, a write of a read handle, a bad handle

    // Another program's file put in the place of `path` (a rename over it):
    // a new identity, whatever the bytes.
    void replace(const std::string& path, std::vector<std::uint8_t> bytes) {
        files[path] = std::move(bytes);
        inodes_[path] = ++lastInode_;
        modified_[path] = ++clock_;
    }
    // Another directory put in the place of `path` (the data files' own,
    // `root`, too): the files stay as they are, the directory is another.
    void replaceDirectory(const std::string& path) {
        dirInodes_[withoutSeparator(path)] = ++lastDirInode_;
    }
    // Another program's write to the file itself.
    void touch(const std::string& path) { modified_[path] = ++clock_; }

    int dosOpen(const std::string& path, OpenMode mode) override {
        const auto link = links.find(path);
        return openFile(link == links.end() ? path : link->second, mode);
    }
    int openNoFollow(const std::string& path, OpenMode mode) override {
        if (links.count(path) != 0) {
            ++opens;
            return -1;
        }
        return openFile(path, mode);
    }
    int createNew(const std::string& path) override {
        refused_ = refuseNewFiles;
        if (refuseNewFiles || exists(path)) {
            return -1;
        }
        files[path];
        inodes_[path] = ++lastInode_;
        modified_[path] = ++clock_;
        return openFile(path, OpenMode::writeOnly);
    }
    bool createRefused() const override { return refused_; }
    bool dosClose(int handle) override {
        std::erase_if(locks_, [&](const auto& lock) { return lock.second == handle; });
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
        const std::vector<std::uint8_t>& bytes = files[o->path];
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
        std::vector<std::uint8_t>& file = files[o->path];
        const std::size_t n = static_cast<std::size_t>(count);
        if (file.size() < o->position + n) {
            file.resize(o->position + n);  // a write past the end makes the file grow
        }
        if (n > 0) {
            std::memcpy(file.data() + o->position, bytes, n);
        }
        o->position += n;
        modified_[o->path] = ++clock_;
        return true;
    }
    bool dosSeek(int handle, std::uint64_t offset) override {
        const auto it = open_.find(handle);
        if (it == open_.end()) {
            misused = true;
            return false;
        }
        it->second.position = static_cast<std::size_t>(offset);
        return true;
    }
    bool dosFlush(int handle) override {
        const Open* o = find(handle, OpenMode::writeOnly);
        if (o == nullptr) {
            return false;
        }
        durableData_[inodeOf(o->path)] = files[o->path];
        return true;
    }
    bool identify(int handle, FileIdentity& identity) override {
        const auto it = open_.find(handle);
        if (it == open_.end()) {
            misused = true;
            return false;
        }
        const std::string& path = it->second.path;
        identity = FileIdentity{1, inodeOf(path), files[path].size(), modified_[path]};
        return true;
    }
    bool isLink(const std::string& path) override { return links.count(path) != 0; }
    bool exists(const std::string& path) override {
        return files.count(path) != 0 || links.count(path) != 0 || others.count(path) != 0 ||
               dirs.count(withoutSeparator(path)) != 0;
    }
    EntryKind entryKind(const std::string& path) override {
        if (links.count(path) != 0) {
            return EntryKind::link;
        }
        if (files.count(path) != 0) {
            return EntryKind::file;
        }
        if (dirs.count(withoutSeparator(path)) != 0) {
            return EntryKind::directory;
        }
        return others.count(path) != 0 ? EntryKind::other : EntryKind::none;
    }
    bool removeFile(const std::string& path) override {
        if (links.erase(path) != 0) {
            return true;
        }
        if (others.count(path) != 0) {
            return false;
        }
        if (isOpen(path)) {
            misused = true;  // a file removed while open: the saves never do that
            return false;
        }
        files.erase(path);
        inodes_.erase(path);
        modified_.erase(path);
        return true;
    }
    bool renameFile(const std::string& from, const std::string& to) override {
        if (files.count(from) == 0 || isOpen(from) || isOpen(to)) {
            misused = misused || isOpen(from) || isOpen(to);
            return false;
        }
        links.erase(to);  // a link at `to` is replaced as a name, its target left alone
        files[to] = std::move(files[from]);
        inodes_[to] = inodeOf(from);
        modified_[to] = modified_[from];
        files.erase(from);
        inodes_.erase(from);
        modified_.erase(from);
        return true;
    }
    bool identifyDirectory(const std::string& path, FileIdentity& identity) override {
        const std::string dir = withoutSeparator(path);
        if (dir != withoutSeparator(root) && dirs.count(dir) == 0) {
            return false;
        }
        // Numbered apart from the files, in the order first asked: two disks
        // set up alike tell their directories alike.
        std::uint64_t& inode = dirInodes_[dir];
        if (inode == 0) {
            inode = ++lastDirInode_;
        }
        identity = FileIdentity{2, inode, 0, 0};
        return true;
    }
    bool makeDirectory(const std::string& path) override {
        const std::string dir = withoutSeparator(path);
        if (exists(dir) || (parentOf(dir) != "" && dirs.count(parentOf(dir)) == 0 &&
                            parentOf(dir) != withoutSeparator(root))) {
            return false;
        }
        dirs.insert(dir);
        dirInodes_.erase(dir);  // a new directory, whatever had the name before
        return true;
    }
    bool removeDirectory(const std::string& path) override {
        const std::string dir = withoutSeparator(path);
        std::vector<std::string> inside;
        if (dirs.count(dir) == 0 || !listDirectory(dir, inside) || !inside.empty()) {
            return false;
        }
        dirs.erase(dir);
        dirInodes_.erase(dir);
        return true;
    }
    bool renameDirectory(const std::string& from, const std::string& to) override {
        const std::string source = withoutSeparator(from);
        const std::string target = withoutSeparator(to);
        if (dirs.count(source) == 0 || exists(target)) {
            return false;
        }
        const std::string prefix = source + "/";
        for (const auto& o : open_) {
            if (o.second.path.starts_with(prefix)) {
                misused = true;  // the saves close what they wrote before they rename
                return false;
            }
        }
        moveUnder(files, prefix, target + "/");
        moveUnder(inodes_, prefix, target + "/");
        moveUnder(modified_, prefix, target + "/");
        moveUnder(dirInodes_, prefix, target + "/");
        if (const auto own = dirInodes_.find(source); own != dirInodes_.end()) {
            const std::uint64_t inode = own->second;
            dirInodes_.erase(own);
            dirInodes_[target] = inode;
        }
        std::set<std::string> moved;
        for (const std::string& d : dirs) {
            moved.insert(d == source             ? target
                         : d.starts_with(prefix) ? target + "/" + d.substr(prefix.size())
                                                 : d);
        }
        dirs = std::move(moved);
        return true;
    }
    bool listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        const std::string dir = withoutSeparator(path);
        if (dirs.count(dir) == 0 && dir != withoutSeparator(root)) {
            return false;
        }
        auto add = [&](const std::string& name) {
            if (parentOf(name) == dir) {
                names.push_back(name.substr(dir.size() + 1));
            }
        };
        for (const auto& [name, bytes] : files) {
            add(name);
        }
        for (const auto& [name, target] : links) {
            add(name);
        }
        for (const std::string& name : dirs) {
            add(name);
        }
        return true;
    }
    std::vector<std::string> caseVariants(const std::string& directory,
                                          std::string_view name) override {
        std::vector<std::string> names;
        if (exists(directory + std::string(name)) || !listDirectory(directory, names)) {
            return {};
        }
        std::erase_if(names,
                      [&](const std::string& n) { return !equalIgnoringAsciiCase(n, name); });
        return names;
    }
    bool flushDirectory(const std::string&) override {
        ++dirFlushes;
        durableNames_.clear();
        for (const auto& [path, bytes] : files) {
            durableNames_[path] = inodeOf(path);
        }
        durableDirs_ = dirs;
        return true;
    }

    // Lock files as flock keeps them: one open of a file holds its lock, and
    // its close lets it go. When set, no lock can be had (a file system
    // without locks).
    bool refuseLocks = false;
    int openLockFile(const std::string& path) override {
        if (links.count(path) != 0 || others.count(path) != 0) {
            ++opens;
            return -1;
        }
        if (files.count(path) == 0) {
            if (refuseNewFiles) {
                ++opens;
                return -1;
            }
            files[path];
            inodes_[path] = ++lastInode_;
            modified_[path] = ++clock_;
        }
        return openFile(path, OpenMode::readWrite);
    }
    LockTry lockFile(int handle) override {
        const auto it = open_.find(handle);
        if (it == open_.end()) {
            misused = true;
            return LockTry::failed;
        }
        if (refuseLocks) {
            return LockTry::failed;
        }
        const auto [held, fresh] = locks_.try_emplace(it->second.path, handle);
        return fresh || held->second == handle ? LockTry::taken : LockTry::held;
    }
    void closeLockFile(int handle, const std::string&) override { dosClose(handle); }
    // Whether an open of the file holds its lock.
    bool locked(const std::string& path) const { return locks_.count(path) != 0; }

    std::size_t openHandles() const { return open_.size(); }
    // The program that had files open is gone (a kill, a crash): its handles
    // with it, its locks with them, its files as it left them.
    void programEnded() {
        open_.clear();
        locks_.clear();
    }

    // Everything as it is now is on the disk (the files a test starts from).
    void allOnDisk() {
        durableDirs_ = dirs;
        durableNames_.clear();
        durableData_.clear();
        for (const auto& [path, bytes] : files) {
            durableNames_[path] = inodeOf(path);
            durableData_[inodeOf(path)] = bytes;
        }
    }
    // A power cut: the program is gone and the disk keeps only what was
    // flushed. A file's bytes as of its last flush (nothing, for a file never
    // flushed), and the names of its directory as of the directory's last
    // flush: names made since are gone, names removed since are back.
    // (Links are taken as flushed when made.)
    void powerCut() {
        programEnded();
        dirs = durableDirs_;
        files.clear();
        inodes_.clear();
        for (const auto& [path, inode] : durableNames_) {
            const auto data = durableData_.find(inode);
            files[path] = data == durableData_.end() ? std::vector<std::uint8_t>{} : data->second;
            inodes_[path] = inode;
        }
    }

private:
    static std::string withoutSeparator(const std::string& path) {
        return !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    }
    static std::string parentOf(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    template <typename Map>
    static void moveUnder(Map& map, const std::string& from, const std::string& to) {
        Map moved;
        for (auto& [key, value] : map) {
            moved[key.starts_with(from) ? to + key.substr(from.size()) : key] = std::move(value);
        }
        map = std::move(moved);
    }

    struct Open {
        std::string path;  // the file's own path, links resolved
        OpenMode mode;
        std::size_t position;
    };
    int openFile(const std::string& path, OpenMode mode) {
        ++opens;
        if (files.find(path) == files.end()) {
            return -1;
        }
        ++opensOf[path];
        const int handle = nextHandle_++;
        open_[handle] = Open{path, mode, 0};
        return handle;
    }
    bool isOpen(const std::string& path) const {
        return std::any_of(open_.begin(), open_.end(),
                           [&](const auto& o) { return o.second.path == path; });
    }
    // A read-write handle serves both kinds of call.
    Open* find(int handle, OpenMode mode) {
        const auto it = open_.find(handle);
        if (it == open_.end() ||
            (it->second.mode != mode && it->second.mode != OpenMode::readWrite)) {
            misused = true;
            return nullptr;
        }
        return &it->second;
    }
    std::uint64_t inodeOf(const std::string& path) {
        std::uint64_t& inode = inodes_[path];
        if (inode == 0) {
            inode = ++lastInode_;
        }
        return inode;
    }

    std::map<int, Open> open_;
    std::map<std::string, int> locks_;  // the handle that holds each file's lock
    std::map<std::string, std::uint64_t> durableNames_;
    std::set<std::string> durableDirs_;
    std::map<std::uint64_t, std::vector<std::uint8_t>> durableData_;
    std::map<std::string, std::uint64_t> inodes_;
    std::map<std::string, std::uint64_t> dirInodes_;
    std::map<std::string, std::int64_t> modified_;
    std::uint64_t lastInode_ = 0;
    std::uint64_t lastDirInode_ = 0;
    bool refused_ = false;
    std::int64_t clock_ = 0;
    int nextHandle_ = 3;
};

}  // namespace rink::test
