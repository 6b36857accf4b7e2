// The Win32 file primitives on a real directory: what each one does with
// plain files, directories, devices and names beyond ASCII.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "roster/file_names.h"
#include "roster/file_ops.h"
#include "support/demo_fixture.h"
#include "support/windows_text.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Win32Ops : testing::Test {
    Win32Ops() {
        test::writeFileBytes(dir.file("A"), Bytes(100, 'a'));
        test::writeFileBytes(dir.file("B"), Bytes(100, 'b'));
        fs::create_directory(dir.file("SUB"));
    }
    FileIdentity identityOf(const std::string& name) {
        const int h = ops.dosOpen(dir.file(name), OpenMode::readOnly);
        EXPECT_GE(h, 0) << name;
        FileIdentity id;
        EXPECT_TRUE(ops.identify(h, id));
        ops.dosClose(h);
        return id;
    }
    // A write time long ago, so that the next write is sure to change it.
    static void ageFile(const std::string& path) {
        HANDLE h =
            CreateFileW(test::wideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const FILETIME old{0x12345678, 0x01D00000};
        EXPECT_NE(SetFileTime(h, nullptr, nullptr, &old), 0);
        CloseHandle(h);
    }
    test::TempDir dir;
    FileOps& ops = systemFileOps();
};

TEST_F(Win32Ops, OpensOnlyExistingDiskFilesAndKeepsTheirLength) {
    for (OpenMode mode : {OpenMode::readOnly, OpenMode::writeOnly}) {
        EXPECT_LT(ops.dosOpen(dir.file("GONE"), mode), 0);
        EXPECT_LT(ops.dosOpen(dir.file("SUB"), mode), 0);
        EXPECT_LT(ops.dosOpen("NUL", mode), 0);
        EXPECT_LT(ops.dosOpen(dir.file("NUL"), mode), 0);
        EXPECT_LT(ops.dosOpen(dir.file("A") + std::string(1, '\0') + "X", mode), 0);
        EXPECT_LT(ops.dosOpen(dir.file("\xff\xfe"), mode), 0);  // not UTF-8
        EXPECT_LT(ops.openNoFollow(dir.file("SUB"), mode), 0);
    }
    EXPECT_FALSE(fs::exists(dir.file("GONE")));

    // Writing over the start keeps the rest and the length.
    const int w = ops.openNoFollow(dir.file("A"), OpenMode::writeOnly);
    ASSERT_GE(w, 0);
    const Bytes three = {1, 2, 3};
    EXPECT_TRUE(ops.dosWrite(w, three.data(), 3));
    EXPECT_TRUE(ops.dosFlush(w));
    EXPECT_TRUE(ops.dosClose(w));
    Bytes expected(100, 'a');
    std::copy(three.begin(), three.end(), expected.begin());
    EXPECT_EQ(test::readFileBytes(dir.file("A")), expected);

    // A read fills the buffer unless the file ends first; then it delivers 0.
    const int r = ops.dosOpen(dir.file("A"), OpenMode::readOnly);
    ASSERT_GE(r, 0);
    Bytes buffer(64);
    EXPECT_EQ(ops.dosRead(r, buffer.data(), 64), 64);
    EXPECT_EQ(ops.dosRead(r, buffer.data(), 64), 36);
    EXPECT_EQ(ops.dosRead(r, buffer.data(), 64), 0);
    EXPECT_FALSE(ops.dosWrite(r, three.data(), 3));  // opened for reading only
    EXPECT_TRUE(ops.dosClose(r));

    // A closed handle is gone for every primitive.
    EXPECT_FALSE(ops.dosClose(r));
    EXPECT_EQ(ops.dosRead(r, buffer.data(), 1), -1);
    EXPECT_FALSE(ops.dosWrite(r, three.data(), 1));
    EXPECT_FALSE(ops.dosFlush(r));
    EXPECT_FALSE(ops.dosClose(-1));
}

// Paths are UTF-8 inside: a name the ANSI code page cannot hold opens too.
TEST_F(Win32Ops, NamesBeyondAscii) {
    const std::string dirName = "\xc3\x9c\xce\xa9-\xe6\xb8\xb8";  // U+00DC U+03A9 - U+6E38
    fs::create_directory(pathFromUtf8(dir.file(dirName)));
    const std::string path = dir.file(dirName) + "\\ATT.DB";
    const int c = ops.createNew(path);
    ASSERT_GE(c, 0);
    const Bytes bytes = {7, 8, 9};
    EXPECT_TRUE(ops.dosWrite(c, bytes.data(), 3));
    EXPECT_TRUE(ops.dosClose(c));
    EXPECT_EQ(fs::file_size(pathFromUtf8(path)), 3u);
    const int h = ops.dosOpen(path, OpenMode::readOnly);
    ASSERT_GE(h, 0);
    Bytes back(3);
    EXPECT_EQ(ops.dosRead(h, back.data(), 3), 3);
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(ops.dosClose(h));
    EXPECT_TRUE(ops.removeFile(path));
    EXPECT_FALSE(fs::exists(pathFromUtf8(path)));
}

TEST_F(Win32Ops, IdentityTellsFilesApartAndSeesChanges) {
    const FileIdentity a = identityOf("A");
    EXPECT_EQ(a, identityOf("A"));
    EXPECT_FALSE(a.sameFile(identityOf("B")));
    EXPECT_EQ(a.size, 100u);

    // A write changes the time and, past the end, the size; not the identity.
    ageFile(dir.file("A"));
    const int h = ops.dosOpen(dir.file("A"), OpenMode::writeOnly);
    ASSERT_GE(h, 0);
    FileIdentity before;
    ASSERT_TRUE(ops.identify(h, before));
    const Bytes more(120, 'x');
    ASSERT_TRUE(ops.dosWrite(h, more.data(), 120));
    ASSERT_TRUE(ops.dosFlush(h));
    FileIdentity after;
    ASSERT_TRUE(ops.identify(h, after));
    ops.dosClose(h);
    EXPECT_TRUE(after.sameFile(a));
    EXPECT_EQ(after.size, 120u);
    EXPECT_NE(after.modifiedNs, before.modifiedNs);
    // The aged time reads back in nanoseconds since 1970 (0x01D0000012345678
    // steps of 100 ns since 1601 is in 2014).
    EXPECT_EQ(before.modifiedNs,
              (static_cast<std::int64_t>(0x01D0000012345678) - 116'444'736'000'000'000) * 100);

    // The same name renamed over by another file is another file.
    test::writeFileBytes(dir.file("NEW"), Bytes(100, 'a'));
    fs::rename(dir.file("NEW"), dir.file("B"));
    EXPECT_FALSE(identityOf("B").sameFile(a));
    EXPECT_FALSE(ops.identify(-1, after));
}

TEST_F(Win32Ops, CreateNewMakesOnlyFreshFiles) {
    const int h = ops.createNew(dir.file("NEW.BAK"));
    ASSERT_GE(h, 0);
    const Bytes bytes = {1, 2, 3};
    EXPECT_TRUE(ops.dosWrite(h, bytes.data(), 3));
    EXPECT_TRUE(ops.dosFlush(h));
    EXPECT_TRUE(ops.dosClose(h));
    EXPECT_EQ(test::readFileBytes(dir.file("NEW.BAK")), bytes);

    for (const char* name : {"NEW.BAK", "A", "SUB"}) {
        EXPECT_LT(ops.createNew(dir.file(name)), 0) << name;
    }
    EXPECT_EQ(test::readFileBytes(dir.file("A")), Bytes(100, 'a'));
    EXPECT_LT(ops.createNew(dir.file("NOWHERE/X")), 0);
    EXPECT_FALSE(fs::exists(dir.file("NOWHERE")));
}

TEST_F(Win32Ops, RenameReplacesInOneStep) {
    ASSERT_TRUE(ops.renameFile(dir.file("A"), dir.file("B")));
    EXPECT_FALSE(fs::exists(dir.file("A")));
    EXPECT_EQ(test::readFileBytes(dir.file("B")), Bytes(100, 'a'));
    ASSERT_TRUE(ops.renameFile(dir.file("B"), dir.file("C")));
    EXPECT_EQ(test::readFileBytes(dir.file("C")), Bytes(100, 'a'));

    EXPECT_FALSE(ops.renameFile(dir.file("GONE"), dir.file("D")));
    EXPECT_FALSE(ops.renameFile(dir.file("SUB"), dir.file("D")));  // no regular file
    EXPECT_FALSE(ops.renameFile(dir.file("C"), dir.file("SUB")));  // a directory there
    EXPECT_TRUE(fs::is_directory(dir.file("SUB")));
    EXPECT_FALSE(fs::exists(dir.file("D")));
    EXPECT_EQ(test::readFileBytes(dir.file("C")), Bytes(100, 'a'));
}

TEST_F(Win32Ops, RemoveAndDirectoryFlush) {
    EXPECT_FALSE(ops.isLink(dir.file("A")));
    EXPECT_FALSE(ops.isLink(dir.file("SUB")));
    EXPECT_FALSE(ops.isLink(dir.file("GONE")));

    EXPECT_TRUE(ops.removeFile(dir.file("B")));
    EXPECT_FALSE(fs::exists(dir.file("B")));
    EXPECT_TRUE(ops.removeFile(dir.file("B")));  // nothing of the name: done already
    EXPECT_TRUE(ops.removeFile(dir.file("NOWHERE/B")));
    EXPECT_FALSE(ops.removeFile(dir.file("SUB")));
    EXPECT_TRUE(fs::is_directory(dir.file("SUB")));

    EXPECT_TRUE(ops.flushDirectory(dir.path()));
    EXPECT_TRUE(ops.flushDirectory(dir.path() + "\\"));
    EXPECT_TRUE(ops.flushDirectory(""));
    EXPECT_FALSE(ops.flushDirectory(dir.file("GONE")));
    EXPECT_FALSE(ops.flushDirectory(dir.file("A")));
}

// The directory a session loaded is told from another moved into its name,
// however the name is spelt; a file is no directory.
TEST_F(Win32Ops, DirectoryIdentityFollowsTheDirectory) {
    FileIdentity sub;
    FileIdentity spelt;
    ASSERT_TRUE(ops.identifyDirectory(dir.file("SUB"), sub));
    ASSERT_TRUE(ops.identifyDirectory(dir.file("sub") + "\\", spelt));
    EXPECT_TRUE(spelt.sameFile(sub));
    fs::rename(dir.file("SUB"), dir.file("OLD"));
    fs::create_directory(dir.file("SUB"));
    FileIdentity moved;
    FileIdentity other;
    ASSERT_TRUE(ops.identifyDirectory(dir.file("OLD"), moved));
    ASSERT_TRUE(ops.identifyDirectory(dir.file("SUB"), other));
    EXPECT_TRUE(moved.sameFile(sub));
    EXPECT_FALSE(other.sameFile(sub));
    EXPECT_FALSE(ops.identifyDirectory(dir.file("A"), other));
    EXPECT_FALSE(ops.identifyDirectory(dir.file("GONE"), other));
}

}  // namespace
}  // namespace rink
