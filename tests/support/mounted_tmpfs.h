#pragma once
// A tmpfs of its own on a fresh directory, for the faults only a real file
// system gives: a full disk, a file system made read-only. Mounting needs
// root, as CI has; elsewhere mounted() is false and the test says it skips.
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "support/demo_fixture.h"

namespace rink::test {

class MountedTmpfs {
public:
    explicit MountedTmpfs(const std::string& options)
        : mounted_(::geteuid() == 0 &&
                   ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {}
    ~MountedTmpfs() {
        if (mounted_) {
            ::umount2(dir_.path().c_str(), MNT_DETACH);
        }
    }
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const TempDir& dir() const { return dir_; }
    bool remountReadOnly() {
        return ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    TempDir dir_;
    bool mounted_;
};

}  // namespace rink::test
