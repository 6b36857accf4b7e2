// The POSIX file primitives on a real directory: what each one does with
// plain files, symbolic links (dangling or not) and directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "roster/file_ops.h"
#include "support/demo_fixture.h"
#include "support/mounted_tmpfs.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct PosixOps : testing::Test {
    PosixOps() {
        test::writeFileBytes(dir.file("A"), Bytes(100, 'a'));
        test::writeFileBytes(dir.file("B"), Bytes(100, 'b'));
        fs::create_symlink(dir.file("A"), dir.file("LINK"));
        fs::create_symlink(dir.file("GONE"), dir.file("DANGLING"));
        fs::create_directory(dir.file("SUB"));
    }
    FileIdentity identityOf(const std::string& name, bool follow = true) {
        const int h = follow ? ops.dosOpen(dir.file(name), OpenMode::readOnly)
                             : ops.openNoFollow(dir.file(name), OpenMode::readOnly);
        EXPECT_GE(h, 0) << name;
        FileIdentity id;
        EXPECT_TRUE(ops.identify(h, id));
        ops.dosClose(h);
        return id;
    }
    test::TempDir dir;
    FileOps& ops = systemFileOps();
};

TEST_F(PosixOps, OpenNoFollowRefusesLinksOnly) {
    for (OpenMode mode : {OpenMode::readOnly, OpenMode::writeOnly}) {
        EXPECT_LT(ops.openNoFollow(dir.file("LINK"), mode), 0);
        EXPECT_LT(ops.openNoFollow(dir.file("DANGLING"), mode), 0);
        EXPECT_LT(ops.openNoFollow(dir.file("SUB"), mode), 0);
        EXPECT_LT(ops.openNoFollow(dir.file("GONE"), mode), 0);
        const int h = ops.openNoFollow(dir.file("A"), mode);
        ASSERT_GE(h, 0);
        EXPECT_TRUE(ops.dosClose(h));
        const int viaLink = ops.dosOpen(dir.file("LINK"), mode);
        ASSERT_GE(viaLink, 0);
        EXPECT_TRUE(ops.dosClose(viaLink));
    }
    EXPECT_FALSE(fs::exists(dir.file("GONE")));
    EXPECT_EQ(test::readFileBytes(dir.file("A")), Bytes(100, 'a'));
}

TEST_F(PosixOps, IdentityTellsFilesApartAndSeesChanges) {
    const FileIdentity a = identityOf("A");
    EXPECT_TRUE(a.sameFile(identityOf("LINK")));
    EXPECT_EQ(a, identityOf("A", false));
    EXPECT_FALSE(a.sameFile(identityOf("B")));
    EXPECT_EQ(a.size, 100u);

    // A write changes the time and, past the end, the size; not the identity.
    const int h = ops.dosOpen(dir.file("A"), OpenMode::writeOnly);
    ASSERT_GE(h, 0);
    timespec old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::futimens(h, old), 0);
    FileIdentity before;
    ASSERT_TRUE(ops.identify(h, before));
    EXPECT_EQ(before.modifiedNs, 1'000'000'000);
    const Bytes more(120, 'x');
    ASSERT_TRUE(ops.dosWrite(h, more.data(), 120));
    FileIdentity after;
    ASSERT_TRUE(ops.identify(h, after));
    ops.dosClose(h);
    EXPECT_TRUE(after.sameFile(a));
    EXPECT_EQ(after.size, 120u);
    EXPECT_NE(after.modifiedNs, before.modifiedNs);

    // The same name renamed over by another file is another file.
    test::writeFileBytes(dir.file("NEW"), Bytes(100, 'a'));
    fs::rename(dir.file("NEW"), dir.file("B"));
    EXPECT_FALSE(identityOf("B").sameFile(a));
}

TEST_F(PosixOps, CreateNewMakesOnlyFreshFiles) {
    const int h = ops.createNew(dir.file("NEW.BAK"));
    ASSERT_GE(h, 0);
    const Bytes bytes = {1, 2, 3};
    EXPECT_TRUE(ops.dosWrite(h, bytes.data(), 3));
    EXPECT_TRUE(ops.dosFlush(h));
    EXPECT_TRUE(ops.dosClose(h));
    EXPECT_EQ(test::readFileBytes(dir.file("NEW.BAK")), bytes);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("NEW.BAK"))));

    // Nothing of the name may exist: a file, a link, a dangling link, a directory.
    for (const char* name : {"NEW.BAK", "A", "LINK", "DANGLING", "SUB"}) {
        EXPECT_LT(ops.createNew(dir.file(name)), 0) << name;
    }
    EXPECT_FALSE(fs::exists(dir.file("GONE")));
    EXPECT_EQ(test::readFileBytes(dir.file("A")), Bytes(100, 'a'));
    EXPECT_LT(ops.createNew(dir.file("NOWHERE/X")), 0);
}

// A read-only file system takes no new name, and says it is a refusal: a
// save may go on without its journal there, once the user knows.
TEST(PosixOpsMounted, ReadOnlyFileSystemRefusesNewNames) {
    test::MountedTmpfs disk("size=64k");
    if (!disk.mounted() || !disk.remountReadOnly()) {
        GTEST_SKIP() << "a file system can be mounted only by root";
    }
    FileOps& ops = systemFileOps();
    EXPECT_LT(ops.createNew(disk.dir().file("NEW")), 0);
    EXPECT_TRUE(ops.createRefused());
}

// A link, to a file, a directory or nothing, is a link, never what it leads to.
TEST_F(PosixOps, EntryKindNeverFollowsALink) {
    fs::create_directory_symlink(dir.file("SUB"), dir.file("SUBLINK"));
    ASSERT_EQ(mkfifo(dir.file("FIFO").c_str(), 0600), 0);
    EXPECT_EQ(ops.entryKind(dir.file("LINK")), EntryKind::link);
    EXPECT_EQ(ops.entryKind(dir.file("DANGLING")), EntryKind::link);
    EXPECT_EQ(ops.entryKind(dir.file("SUBLINK")), EntryKind::link);
    EXPECT_EQ(ops.entryKind(dir.file("FIFO")), EntryKind::other);
    EXPECT_EQ(ops.entryKind(dir.file("A/B")), EntryKind::none);  // under a file
}

TEST_F(PosixOps, LinkTestAndRemove) {
    EXPECT_TRUE(ops.isLink(dir.file("LINK")));
    EXPECT_TRUE(ops.isLink(dir.file("DANGLING")));
    EXPECT_FALSE(ops.isLink(dir.file("A")));
    EXPECT_FALSE(ops.isLink(dir.file("SUB")));
    EXPECT_FALSE(ops.isLink(dir.file("GONE")));

    EXPECT_TRUE(ops.removeFile(dir.file("LINK")));  // the link goes, its target stays
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("LINK"))));
    EXPECT_EQ(test::readFileBytes(dir.file("A")), Bytes(100, 'a'));
    EXPECT_TRUE(ops.removeFile(dir.file("DANGLING")));
    EXPECT_TRUE(ops.removeFile(dir.file("B")));
    EXPECT_FALSE(fs::exists(dir.file("B")));
    EXPECT_TRUE(ops.removeFile(dir.file("B")));  // nothing of the name: done already
    EXPECT_FALSE(ops.removeFile(dir.file("SUB")));
    EXPECT_TRUE(fs::is_directory(dir.file("SUB")));
}

TEST_F(PosixOps, RenameReplacesInOneStep) {
    test::writeFileBytes(dir.file("NEW"), Bytes(7, 'n'));
    EXPECT_TRUE(ops.renameFile(dir.file("NEW"), dir.file("B")));
    EXPECT_EQ(test::readFileBytes(dir.file("B")), Bytes(7, 'n'));
    EXPECT_FALSE(fs::exists(dir.file("NEW")));
    // A link at the new name is replaced as a name; its target stays.
    EXPECT_TRUE(ops.renameFile(dir.file("B"), dir.file("LINK")));
    EXPECT_FALSE(fs::is_symlink(dir.file("LINK")));
    EXPECT_EQ(test::readFileBytes(dir.file("A")), Bytes(100, 'a'));
    // Only a regular file is renamed, and never over a directory.
    EXPECT_FALSE(ops.renameFile(dir.file("DANGLING"), dir.file("X")));
    EXPECT_FALSE(ops.renameFile(dir.file("SUB"), dir.file("X")));
    EXPECT_FALSE(ops.renameFile(dir.file("A"), dir.file("SUB")));
    EXPECT_FALSE(ops.renameFile(dir.file("GONE"), dir.file("X")));
    EXPECT_FALSE(fs::exists(dir.file("X")));
}

TEST_F(PosixOps, DirectoryFlush) {
    EXPECT_TRUE(ops.flushDirectory(dir.path()));
    EXPECT_TRUE(ops.flushDirectory(dir.path() + "/"));
    EXPECT_TRUE(ops.flushDirectory(""));
    EXPECT_FALSE(ops.flushDirectory(dir.file("GONE")));
    EXPECT_FALSE(ops.flushDirectory(dir.file("A")));
}

}  // namespace
}  // namespace rink
