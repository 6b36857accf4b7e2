// What the saves and the recovery need of the system's file primitives, on
// every system built for: a handle that reads a file and then writes it
// from byte 0, a test for any name, and a created file's failure told apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "roster/open_handle.h"
#include "support/demo_fixture.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Read whole, back to the start, written over in part: the length and the
// bytes past the write stay.
TEST(FileOpsContract, ReadWriteHandleReadsThenWritesFromTheStart) {
    test::TempDir dir;
    test::writeFileBytes(dir.file("F"), Bytes{1, 2, 3, 4, 5, 6});
    FileOps& ops = systemFileOps();
    OpenHandle file(ops, ops.openNoFollow(dir.file("F"), OpenMode::readWrite));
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
    EXPECT_EQ(test::readFileBytes(dir.file("F")), (Bytes{9, 8, 3, 4, 5, 6}));

    // A limit below the file's length reads one byte past it, no more.
    OpenHandle again(ops, ops.dosOpen(dir.file("F"), OpenMode::readOnly));
    ASSERT_TRUE(readToEnd(ops, again.get(), 3, content));
    EXPECT_EQ(content.size(), 4u);
}

TEST(FileOpsContract, ExistsForAnyName) {
    test::TempDir dir;
    test::writeFileBytes(dir.file("F"), Bytes{1});
    fs::create_directory(dir.file("SUB"));
    FileOps& ops = systemFileOps();
    EXPECT_TRUE(ops.exists(dir.file("F")));
    EXPECT_TRUE(ops.exists(dir.file("SUB")));
    EXPECT_FALSE(ops.exists(dir.file("GONE")));
#ifndef _WIN32  // links need a privilege there, and wine makes none
    fs::create_symlink(dir.file("GONE"), dir.file("DANGLING"));
    EXPECT_TRUE(ops.exists(dir.file("DANGLING")));
#endif
}

// A name that is taken is a fault of its own, not a directory that takes
// no new names: the save must not go on without its journal for that.
TEST(FileOpsContract, ATakenNameIsNoRefusal) {
    test::TempDir dir;
    FileOps& ops = systemFileOps();
    fs::create_directory(dir.file("SUB"));
    EXPECT_LT(ops.createNew(dir.file("SUB")), 0);
    EXPECT_FALSE(ops.createRefused());
    const int made = ops.createNew(dir.file("NEW"));
    ASSERT_GE(made, 0);
    EXPECT_FALSE(ops.createRefused());
    ops.dosClose(made);
}

}  // namespace
}  // namespace rink
