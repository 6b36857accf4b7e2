// What the saves, the journal, the generations and the recovery file need of
// the file primitives, run over every implementation: the system's (POSIX or
// Win32, whichever this build is for) on a real directory, and the in-memory
// one that the stop-at-every-operation tests stand on, so that what those
// tests prove holds of the real disk too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "roster/open_handle.h"
#include "support/demo_fixture.h"
#include "support/memory_file_ops.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct SystemDisk {
    test::TempDir dir;
    FileOps& ops() { return systemFileOps(); }
    std::string root() const { return dir.path(); }
    std::string path(const std::string& name) const { return dir.file(name); }
    void put(const std::string& name, const Bytes& bytes) {
        test::writeFileBytes(path(name), bytes);
    }
    Bytes get(const std::string& name) const { return test::readFileBytes(path(name)); }
};

struct MemoryDisk {
    test::MemoryFileOps memory;
    FileOps& ops() { return memory; }
    std::string root() const { return "mem:"; }
    std::string path(const std::string& name) const { return "mem:/" + name; }
    void put(const std::string& name, const Bytes& bytes) { memory.files[path(name)] = bytes; }
    Bytes get(const std::string& name) { return memory.files[path(name)]; }
};

template <typename Disk>
class FileOpsContract : public testing::Test {
protected:
    Disk disk;
    FileOps& ops() { return disk.ops(); }
};

using Disks = testing::Types<SystemDisk, MemoryDisk>;
TYPED_TEST_SUITE(FileOpsContract, Disks);

// A created file is always a new one: a taken name (a file, a directory)
// fails, and says it is no refusal of the directory's, so that a save does
// not go on without its journal for that.
TYPED_TEST(FileOpsContract, CreateNewMakesOnlyFreshFiles) {
    auto& d = this->disk;
    d.put("TAKEN", Bytes{1, 2});
    ASSERT_TRUE(this->ops().makeDirectory(d.path("SUB")));
    for (const char* name : {"TAKEN", "SUB"}) {
        EXPECT_LT(this->ops().createNew(d.path(name)), 0) << name;
        EXPECT_FALSE(this->ops().createRefused()) << name;
    }
    EXPECT_EQ(d.get("TAKEN"), (Bytes{1, 2}));
    OpenHandle made(this->ops(), this->ops().createNew(d.path("NEW")));
    ASSERT_TRUE(made.isOpen());
    const Bytes bytes{7, 8, 9};
    ASSERT_TRUE(this->ops().dosWrite(made.get(), bytes.data(), 3));
    ASSERT_TRUE(this->ops().dosFlush(made.get()));
    ASSERT_TRUE(made.close());
    EXPECT_EQ(d.get("NEW"), bytes);
    EXPECT_TRUE(this->ops().exists(d.path("NEW")));
    EXPECT_FALSE(this->ops().exists(d.path("GONE")));
}

// Read whole, back to the start, written over in part: the length and the
// bytes past the write stay.
TYPED_TEST(FileOpsContract, ReadWriteHandleReadsThenWritesFromTheStart) {
    auto& d = this->disk;
    d.put("F", Bytes{1, 2, 3, 4, 5, 6});
    FileOps& ops = this->ops();
    OpenHandle file(ops, ops.openNoFollow(d.path("F"), OpenMode::readWrite));
    ASSERT_TRUE(file.isOpen());
    Bytes content;
    ASSERT_TRUE(readToEnd(ops, file.get(), 100, content));
    EXPECT_EQ(content, (Bytes{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(ops.dosSeek(file.get(), 0));
    const Bytes head{9, 8};
    ASSERT_TRUE(ops.dosWrite(file.get(), head.data(), 2));
    ASSERT_TRUE(ops.dosSeek(file.get(), 4));
    std::uint8_t tail[4] = {};
    EXPECT_EQ(ops.dosRead(file.get(), tail, 4), 2);
    EXPECT_EQ(tail[0], 5);
    ASSERT_TRUE(ops.dosFlush(file.get()));
    ASSERT_TRUE(file.close());
    EXPECT_EQ(d.get("F"), (Bytes{9, 8, 3, 4, 5, 6}));

    // A limit below the file's length reads one byte past it, no more.
    OpenHandle again(ops, ops.dosOpen(d.path("F"), OpenMode::readOnly));
    ASSERT_TRUE(readToEnd(ops, again.get(), 3, content));
    EXPECT_EQ(content.size(), 4u);
}

// A rename puts the new file in the old one's place in one step, and the
// file there is then another file, whatever its bytes.
TYPED_TEST(FileOpsContract, RenameReplacesWithAnotherFile) {
    auto& d = this->disk;
    FileOps& ops = this->ops();
    d.put("OLD", Bytes(5, 'o'));
    d.put("NEW", Bytes(5, 'o'));
    FileIdentity before;
    {
        OpenHandle old(ops, ops.dosOpen(d.path("OLD"), OpenMode::readOnly));
        ASSERT_TRUE(ops.identify(old.get(), before));
    }
    ASSERT_TRUE(ops.renameFile(d.path("NEW"), d.path("OLD")));
    EXPECT_FALSE(ops.exists(d.path("NEW")));
    FileIdentity after;
    OpenHandle now(ops, ops.dosOpen(d.path("OLD"), OpenMode::readOnly));
    ASSERT_TRUE(ops.identify(now.get(), after));
    EXPECT_FALSE(after.sameFile(before));
    EXPECT_FALSE(ops.renameFile(d.path("GONE"), d.path("OLD")));
}

// Directories as the generations use them: made once, listed, renamed only
// to a free name, removed only when empty.
TYPED_TEST(FileOpsContract, DirectoriesForTheGenerations) {
    auto& d = this->disk;
    FileOps& ops = this->ops();
    ASSERT_TRUE(ops.makeDirectory(d.path("PART")));
    EXPECT_FALSE(ops.makeDirectory(d.path("PART")));
    {
        OpenHandle inside(ops, ops.createNew(d.path("PART/F")));
        ASSERT_TRUE(inside.isOpen());
    }
    std::vector<std::string> names;
    ASSERT_TRUE(ops.listDirectory(d.path("PART"), names));
    EXPECT_EQ(names, std::vector<std::string>{"F"});
    ASSERT_TRUE(ops.makeDirectory(d.path("TAKEN")));
    EXPECT_FALSE(ops.renameDirectory(d.path("PART"), d.path("TAKEN")));
    ASSERT_TRUE(ops.renameDirectory(d.path("PART"), d.path("GEN")));
    EXPECT_FALSE(ops.exists(d.path("PART")));
    EXPECT_TRUE(ops.exists(d.path("GEN/F")));
    EXPECT_FALSE(ops.removeDirectory(d.path("GEN")));  // not empty
    EXPECT_TRUE(ops.removeFile(d.path("GEN/F")));
    EXPECT_TRUE(ops.removeDirectory(d.path("GEN")));
    EXPECT_FALSE(ops.exists(d.path("GEN")));
    ASSERT_TRUE(ops.listDirectory(d.root(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"TAKEN"});
    EXPECT_FALSE(ops.listDirectory(d.path("GONE"), names));
}

// A name looked up in another case, as a game directory copied from DOS
// media needs: only when nothing has the name itself, so that an exact name
// always wins (and a file system that ignores case finds it by itself).
TYPED_TEST(FileOpsContract, CaseVariantsOnlyOfANameNothingHas) {
    auto& d = this->disk;
    FileOps& ops = this->ops();
    d.put("att.db", Bytes{1});
    d.put("Two.db", Bytes{2});
    d.put("TWO.DB", Bytes{3});
    const std::string dir = d.path("");
    auto variants = [&](const std::string& name) {
        std::vector<std::string> found = ops.caseVariants(dir, name);
        std::sort(found.begin(), found.end());
        return found;
    };
    using Names = std::vector<std::string>;
    // The name taken as it is, in any case, has no variants.
    auto unlessTaken = [&](const std::string& name, const Names& expected) {
        return ops.exists(dir + name) ? Names{} : expected;
    };
    EXPECT_EQ(variants("ATT.DB"), unlessTaken("ATT.DB", Names{"att.db"}));
    EXPECT_EQ(variants("two.db"), unlessTaken("two.db", (Names{"TWO.DB", "Two.db"})));
    EXPECT_EQ(variants("att.db"), Names{});
    EXPECT_EQ(variants("KEY.DB"), Names{});
    EXPECT_EQ(ops.caseVariants(d.path("GONE/"), "att.db"), Names{});
}

// What a name is, looked at without following it: what decides that
// RINKBAK holds a directory of ours and not a link to somewhere else.
TYPED_TEST(FileOpsContract, EntryKindNamesWhatIsThere) {
    auto& d = this->disk;
    d.put("FILE", Bytes{1});
    ASSERT_TRUE(this->ops().makeDirectory(d.path("SUB")));
    EXPECT_EQ(this->ops().entryKind(d.path("FILE")), EntryKind::file);
    EXPECT_EQ(this->ops().entryKind(d.path("SUB")), EntryKind::directory);
    EXPECT_EQ(this->ops().entryKind(d.path("GONE")), EntryKind::none);
}

// A directory is told from another put under its name, as the writes beside
// a session's files need; a file or nothing is no directory.
TYPED_TEST(FileOpsContract, DirectoryIdentityFollowsTheDirectoryNotItsName) {
    auto& d = this->disk;
    FileOps& ops = this->ops();
    FileIdentity first;
    FileIdentity again;
    FileIdentity moved;
    FileIdentity other;
    ASSERT_TRUE(ops.identifyDirectory(d.root(), other));
    ASSERT_TRUE(ops.makeDirectory(d.path("GAME")));
    ASSERT_TRUE(ops.identifyDirectory(d.path("GAME"), first));
    ASSERT_TRUE(ops.identifyDirectory(d.path("GAME"), again));
    EXPECT_TRUE(again.sameFile(first));
    EXPECT_FALSE(other.sameFile(first));
    ASSERT_TRUE(ops.renameDirectory(d.path("GAME"), d.path("OLD")));
    ASSERT_TRUE(ops.makeDirectory(d.path("GAME")));
    ASSERT_TRUE(ops.identifyDirectory(d.path("OLD"), moved));
    ASSERT_TRUE(ops.identifyDirectory(d.path("GAME"), other));
    EXPECT_TRUE(moved.sameFile(first));
    EXPECT_FALSE(other.sameFile(first));
    d.put("FILE", Bytes{1});
    EXPECT_FALSE(ops.identifyDirectory(d.path("FILE"), other));
    EXPECT_FALSE(ops.identifyDirectory(d.path("GONE"), other));
}

// A lock file's lock belongs to one open of it: a second open, in this very
// process too, is refused while the first holds it, can still read the
// record, and takes the lock once the first is closed. The lock file is
// made when missing.
TYPED_TEST(FileOpsContract, ALockFileHasOneHolderAtATime) {
    auto& d = this->disk;
    FileOps& ops = this->ops();
    const std::string path = d.path("RINKWRT.LCK");
    const int first = ops.openLockFile(path);
    ASSERT_GE(first, 0);
    ASSERT_EQ(ops.lockFile(first), LockTry::taken);
    const Bytes record{'h', 'e', 'l', 'd'};
    ASSERT_TRUE(ops.dosWrite(first, record.data(), static_cast<int>(record.size())));

    const int second = ops.openLockFile(path);
    ASSERT_GE(second, 0);
    EXPECT_EQ(ops.lockFile(second), LockTry::held);
    Bytes read;
    EXPECT_TRUE(readToEnd(ops, second, 64, read));
    EXPECT_EQ(read, record);
    ops.closeLockFile(second, path);
    // The refused one's close leaves the holder's file and lock alone.
    EXPECT_TRUE(ops.exists(path));
    const int third = ops.openLockFile(path);
    ASSERT_GE(third, 0);
    EXPECT_EQ(ops.lockFile(third), LockTry::held);
    ops.closeLockFile(third, path);

    ops.closeLockFile(first, path);
    const int fourth = ops.openLockFile(path);
    ASSERT_GE(fourth, 0);
    EXPECT_EQ(ops.lockFile(fourth), LockTry::taken);
    ops.closeLockFile(fourth, path);
}

}  // namespace
}  // namespace rink
