// The companion tools' way of making a file whole: a fault at any single
// operation, or a crash after any, leaves every name holding its old file or
// its new one, whole, and a fault leaves no part behind.
#include "roster/replace_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"

namespace rink {
namespace {

using test::FaultyFileOps;
using test::MemoryFileOps;
using Bytes = std::vector<std::uint8_t>;

const std::string kDir = "mem:/";
const std::string kAtt = kDir + "ATT.DB";
const std::string kKey = kDir + "KEY.DB";
const Bytes kOldAtt(3000, 1);
const Bytes kOldKey(5000, 2);
const Bytes kNewAtt(2000, 3);
const Bytes kNewKey(7000, 4);

MemoryFileOps oldDisk() {
    MemoryFileOps disk;
    disk.files[kAtt] = kOldAtt;
    disk.files[kKey] = kOldKey;
    disk.allOnDisk();
    return disk;
}

bool replaceBoth(FileOps& ops) {
    const Replacement both[] = {{kAtt, kNewAtt}, {kKey, kNewKey}};
    return replaceFiles(ops, both);
}

bool anyPartLeft(const MemoryFileOps& disk) {
    for (const auto& [path, bytes] : disk.files) {
        if (path.ends_with(".rinkwrt-part")) {
            return true;
        }
    }
    return false;
}

TEST(ReplaceFile, PartNameAndDirectory) {
    EXPECT_EQ(partPathOf("dir/out.csv"), "dir/out.csv.rinkwrt-part");
    EXPECT_EQ(directoryOf("dir/sub/out.csv"), "dir/sub/");
    EXPECT_EQ(directoryOf("out.csv"), "");
    EXPECT_EQ(directoryOf("/out.csv"), "/");
}

TEST(ReplaceFile, WritesBothWholeAndMakesTheNamesDurable) {
    MemoryFileOps disk = oldDisk();
    ASSERT_TRUE(replaceBoth(disk));
    EXPECT_EQ(disk.files[kAtt], kNewAtt);
    EXPECT_EQ(disk.files[kKey], kNewKey);
    EXPECT_FALSE(anyPartLeft(disk));
    EXPECT_EQ(disk.openHandles(), 0u);
    EXPECT_FALSE(disk.misused);
    disk.powerCut();
    EXPECT_EQ(disk.files[kAtt], kNewAtt);
    EXPECT_EQ(disk.files[kKey], kNewKey);
}

// A part that an earlier crash left, or a link put at the part's name, is
// cleared; the link's target is left alone.
TEST(ReplaceFile, ClearsWhatLiesAtThePartName) {
    MemoryFileOps disk = oldDisk();
    disk.files[partPathOf(kAtt)] = Bytes(10, 9);
    disk.files[kDir + "elsewhere"] = Bytes(4, 8);
    disk.links[partPathOf(kKey)] = kDir + "elsewhere";
    ASSERT_TRUE(replaceBoth(disk));
    EXPECT_EQ(disk.files[kAtt], kNewAtt);
    EXPECT_EQ(disk.files[kKey], kNewKey);
    EXPECT_EQ(disk.files[kDir + "elsewhere"], Bytes(4, 8));
    EXPECT_FALSE(anyPartLeft(disk));
    EXPECT_TRUE(disk.links.empty());
}

// A name that is a link is replaced as a name: its target keeps its bytes.
TEST(ReplaceFile, ReplacesALinkNotItsTarget) {
    MemoryFileOps disk;
    disk.files[kDir + "target"] = kOldAtt;
    disk.links[kAtt] = kDir + "target";
    ASSERT_TRUE(replaceFile(disk, kAtt, kNewAtt));
    EXPECT_EQ(disk.files[kDir + "target"], kOldAtt);
    EXPECT_EQ(disk.files[kAtt], kNewAtt);
    EXPECT_FALSE(disk.isLink(kAtt));
}

TEST(ReplaceFile, AFaultAtAnyOperationLeavesWholeFilesAndNoPart) {
    int calls = 0;
    {
        MemoryFileOps disk = oldDisk();
        FaultyFileOps ops(disk);
        ASSERT_TRUE(replaceBoth(ops));
        calls = ops.calls;
    }
    ASSERT_GT(calls, 8);
    for (int fail = 1; fail <= calls; ++fail) {
        MemoryFileOps disk = oldDisk();
        FaultyFileOps ops(disk);
        ops.tracing = true;
        ops.failCall = fail;
        const bool ok = replaceBoth(ops);
        const std::string failed = ops.trace[static_cast<std::size_t>(fail - 1)];
        SCOPED_TRACE(failed);
        EXPECT_FALSE(anyPartLeft(disk));
        EXPECT_EQ(disk.openHandles(), 0u);
        EXPECT_FALSE(disk.misused);
        // Only the last step, the directory's flush, comes after the renames.
        const bool renamed = failed.starts_with("flush directory");
        // A failed rename of KEY.DB comes after ATT.DB has its new bytes.
        const bool attRenamed = renamed || failed == "rename " + partPathOf(kKey);
        EXPECT_EQ(disk.files[kAtt], attRenamed ? kNewAtt : kOldAtt);
        EXPECT_EQ(disk.files[kKey], renamed ? kNewKey : kOldKey);
        EXPECT_FALSE(ok);
    }
}

// A crash after any operation: each name holds a whole file, old or new,
// also after a power cut; the next run clears the parts and finishes.
TEST(ReplaceFile, ACrashAfterAnyOperationLeavesWholeFiles) {
    for (int stop = 0;; ++stop) {
        MemoryFileOps disk = oldDisk();
        FaultyFileOps ops(disk);
        ops.stopAfter = stop;
        const bool ok = replaceBoth(ops);
        if (!ops.stopped) {
            EXPECT_TRUE(ok);
            break;
        }
        SCOPED_TRACE(stop);
        for (const bool cut : {false, true}) {
            MemoryFileOps after = disk;
            cut ? after.powerCut() : after.programEnded();
            EXPECT_TRUE(after.files[kAtt] == kOldAtt || after.files[kAtt] == kNewAtt);
            EXPECT_TRUE(after.files[kKey] == kOldKey || after.files[kKey] == kNewKey);
            ASSERT_TRUE(replaceBoth(after));
            EXPECT_EQ(after.files[kAtt], kNewAtt);
            EXPECT_EQ(after.files[kKey], kNewKey);
            EXPECT_FALSE(anyPartLeft(after));
        }
    }
}

}  // namespace
}  // namespace rink
