// The CSV tool's way back: the generations listed, one put back as a save
// would write it (after keeping the files as they are, so that the restore
// can be undone), and a restore stopped at every step.
#include <gtest/gtest.h>

#include "roster/generations.h"
#include "roster/journal.h"
#include "support/csv_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"

namespace rink {
namespace {

using test::csv;
using Bytes = std::vector<std::uint8_t>;

// An import of one jersey number into team 1, player 1.
void importNumber(const test::DemoDir& d, int number, FileOps& ops = systemFileOps()) {
    const std::string file = d.csvFile("team,player,number\n1,1," + std::to_string(number) + "\n");
    ASSERT_EQ(csv({"import", d.dir.path(), file}, ops).code, 0);
}

TEST(CsvGenerations, ListedNewestFirstWithTheOriginalMarked) {
    test::DemoDir d;
    EXPECT_NE(csv({"backups", d.dir.path()}).out.find("no generation has been kept yet"),
              std::string::npos);
    importNumber(d, 91);
    importNumber(d, 92);
    const test::CsvRun r = csv({"backups", d.dir.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, newest, original, extra;
    std::getline(lines, header);
    std::getline(lines, newest);
    std::getline(lines, original);
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(header, "Generations of " + d.dir.path() + ", newest first:");
    EXPECT_TRUE(newest.starts_with("    1  ")) << newest;
    EXPECT_NE(newest.find("  import  1 player differs from the files now"), std::string::npos)
        << newest;
    EXPECT_TRUE(original.starts_with("    0  ")) << original;
    EXPECT_NE(original.find("the original: 1 player differs"), std::string::npos) << original;
}

// A generation whose time is not known says so, in the listing's column and
// in what the restore names.
TEST(CsvGenerations, AnUnknownTimeIsSaid) {
    test::DemoDir d;
    ASSERT_TRUE(keepGeneration(d.dir.path() + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 0, kDefaultKeep, systemFileOps()));
    const test::CsvRun listed = csv({"backups", d.dir.path()});
    EXPECT_NE(listed.out.find("    0  (time unknown)    editor  the original: "), std::string::npos)
        << listed.out;
    const test::CsvRun restored = csv({"restore", d.dir.path()});
    EXPECT_NE(restored.out.find("Restored the original (time unknown) into "), std::string::npos)
        << restored.out;
}

// A restore puts the generation back and keeps the files as they were, so
// that a second restore undoes it; the original stays whatever the limit.
TEST(CsvGenerations, RestoreIsItselfUndoable) {
    test::DemoDir d;
    importNumber(d, 91);
    const Bytes imported = d.keyNow();
    const test::CsvRun r = csv({"restore", d.dir.path(), "original"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Restored the original"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kept as generation 1"), std::string::npos) << r.out;
    EXPECT_TRUE(d.untouched());
    const std::vector<Generation> kept = listGenerations(d.dir.path() + "/", systemFileOps());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.front().madeBy, MadeBy::restore);

    ASSERT_EQ(csv({"restore", d.dir.path()}).code, 0);  // the newest: the files before the restore
    EXPECT_EQ(d.keyNow(), imported);
    const test::CsvRun same = csv({"restore", d.dir.path(), "1"});  // what the files hold now
    EXPECT_EQ(same.code, 0);
    EXPECT_NE(same.out.find("Nothing to change"), std::string::npos) << same.out;
    EXPECT_EQ(csv({"restore", d.dir.path(), "9"}).code, 1);
    EXPECT_EQ(csv({"restore"}).code, 2);
}

#ifndef _WIN32  // the in-memory disk names its paths with "/", as the tool does only here
// A restore stopped after each of its operations, as a kill would stop it:
// after the restart's recovery the pair is the one before or the one
// restored, and every generation there is whole.
TEST(CsvGenerations, EveryStopOfARestoreLeavesAWholePair) {
    const std::string dir = "mem:";
    test::MemoryFileOps start;
    start.files[dir + "/ATT.DB"] = test::demoAttBytes(1);
    start.files[dir + "/KEY.DB"] = test::demoKeyBytes(1);
    ASSERT_TRUE(keepGeneration(dir + "/", test::demoAttBytes(2), test::demoKeyBytes(2),
                               MadeBy::editor, 1000, kDefaultKeep, start));
    start.allOnDisk();

    // The whole restore: the pair it leaves (the generation's records; the
    // trailer of ATT.DB, the game's own, stays as the file has it).
    int calls = 0;
    int firstWrite = -1;  // the in-place writes, whose every stop the save's own test tries
    int lastWrite = -1;
    Bytes restoredAtt;
    Bytes restoredKey;
    {
        test::MemoryFileOps disk = start;
        test::FaultyFileOps counting(disk);
        counting.tracing = true;
        ASSERT_EQ(csv({"restore", dir}, counting).code, 0);
        calls = counting.calls;
        for (int call = 0; call < calls; ++call) {
            const std::string& traced = counting.trace[static_cast<std::size_t>(call)];
            if (traced == "write " + dir + "/ATT.DB" || traced == "write " + dir + "/KEY.DB") {
                firstWrite = firstWrite < 0 ? call : firstWrite;
                lastWrite = call;
            }
        }
        restoredAtt = disk.files[dir + "/ATT.DB"];
        restoredKey = disk.files[dir + "/KEY.DB"];
        ASSERT_EQ(restoredKey, test::demoKeyBytes(2));
    }
    const auto whole = [&](const Bytes& att, const Bytes& key, unsigned seed) {
        return seed == 2 ? att == restoredAtt && key == restoredKey
                         : att == test::demoAttBytes(seed) && key == test::demoKeyBytes(seed);
    };
    for (int stop = 0; stop <= calls; ++stop) {
        if (stop > firstWrite && stop < lastWrite && stop % 50 != 0) {
            continue;
        }
        SCOPED_TRACE("stopped after call " + std::to_string(stop));
        test::MemoryFileOps disk = start;
        test::FaultyFileOps ops(disk);
        ops.stopAfter = stop;
        csv({"restore", dir}, ops);
        disk.programEnded();
        for (const bool cut : {false, true}) {
            test::MemoryFileOps restart = disk;
            if (cut) {
                restart.powerCut();
            }
            recoverInterruptedSave(dir + "/", restart);
            const Bytes& att = restart.files[dir + "/ATT.DB"];
            const Bytes& key = restart.files[dir + "/KEY.DB"];
            EXPECT_TRUE(whole(att, key, 1) || whole(att, key, 2)) << cut;
            for (const Generation& g : listGenerations(dir + "/", restart)) {
                const Bytes& gAtt = restart.files[g.directory + "ATT.DB"];
                const Bytes& gKey = restart.files[g.directory + "KEY.DB"];
                const unsigned seed = g.number == 0 ? 2 : 1;
                EXPECT_TRUE(gAtt == test::demoAttBytes(seed) && gKey == test::demoKeyBytes(seed))
                    << g.directory << " " << cut;
            }
        }
    }
}

#endif

}  // namespace
}  // namespace rink
