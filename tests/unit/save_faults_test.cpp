// A fault in any single operation of a save, one at a time over all of them:
// the save reports it and changes nothing in memory, and the next save
// leaves the files exactly as a save that never failed would have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "app/save_command.h"
#include "screen/frame.h"
#include "support/database_diff.h"
#include "support/demo_fixture.h"
#include "support/editor_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"

namespace rink {
namespace {

using test::FaultyFileOps;
using Bytes = std::vector<std::uint8_t>;

struct Fault {
    std::string label;
    int FaultyFileOps::*counter;  // which kind of call fails
    int nth;                      // counted over the save, from 1
};

// Every operation of one save, in the order it makes them: the test that
// KEY.DB opens, then ATT.DB's team records, then all of KEY.DB.
std::vector<Fault> everyOperationOfASave() {
    std::vector<Fault> ops = {{"KEY.DB test open", &FaultyFileOps::failOpen, 1},
                              {"KEY.DB test close", &FaultyFileOps::failClose, 1},
                              {"ATT.DB open", &FaultyFileOps::failOpen, 2}};
    for (int w = 1; w <= kTeamPlayers; ++w) {
        ops.push_back({"ATT.DB write " + std::to_string(w), &FaultyFileOps::failWrite, w});
    }
    ops.push_back({"ATT.DB flush", &FaultyFileOps::failFlush, 1});
    ops.push_back({"ATT.DB close", &FaultyFileOps::failClose, 2});
    ops.push_back({"KEY.DB open", &FaultyFileOps::failOpen, 3});
    for (int w = 1; w <= kKeyRecordsInFile; ++w) {
        ops.push_back(
            {"KEY.DB write " + std::to_string(w), &FaultyFileOps::failWrite, kTeamPlayers + w});
    }
    ops.push_back({"KEY.DB flush", &FaultyFileOps::failFlush, 2});
    ops.push_back({"KEY.DB close", &FaultyFileOps::failClose, 3});
    return ops;
}

// The editor holds the demo database of one seed, the disk that of another,
// so that every record a save writes changes the files. The disk is in
// memory: 2,600 saves with two fsyncs each take seconds on a real one, and
// the faults of the real file system have their own tests.
struct FaultRig {
    FaultRig() {
        fixture.state->files = {"ATT.DB", "KEY.DB"};
        fixture.state->db.skater(30).bytes[3] = 9;  // and an edit not yet saved
        fixture.state->db.key(630).bytes[20] = 'q';
    }
    void putOldFilesOnDisk() {
        disk.files["ATT.DB"] = oldAtt;
        disk.files["KEY.DB"] = oldKey;
    }
    const Bytes& att() { return disk.files["ATT.DB"]; }
    const Bytes& key() { return disk.files["KEY.DB"]; }

    const Bytes oldAtt = test::demoAttBytes(2);
    const Bytes oldKey = test::demoKeyBytes(2);
    test::MemoryFileOps disk;
    test::EditorFixture fixture{1};
};

// Records are bytes without padding, so equal memory means equal databases.
static_assert(std::has_unique_object_representations_v<RosterDatabase>);

TEST(SaveFaults, EveryOperationOfASaveFailingAlone) {
    FaultRig rig;
    EditorState& state = *rig.fixture.state;

    // The save that never fails, and proof that the table lists all its calls.
    rig.putOldFilesOnDisk();
    FaultyFileOps counting(rig.disk);
    state.fileOps = &counting;
    saveDatabase(state);
    ASSERT_FALSE(state.flags.writeErrorShown);
    const Bytes goodAtt = rig.att();
    const Bytes goodKey = rig.key();
    ASSERT_NE(goodAtt, rig.oldAtt);
    const std::vector<Fault> faults = everyOperationOfASave();
    ASSERT_EQ(counting.opens + counting.writes + counting.flushes + counting.closes,
              static_cast<int>(faults.size()));
    ASSERT_EQ(counting.reads, 0);

    int failures = 0;
    for (const Fault& fault : faults) {
        for (bool modified : {true, false}) {
            SCOPED_TRACE(fault.label + (modified ? ", modified" : ", not modified"));
            rig.putOldFilesOnDisk();
            drawHeaderAndStatus(screenOf(state));
            ASSERT_NE(rig.fixture.text(25, 56, 67), "Write error!");
            const RosterDatabase before = state.db;
            state.flags.modified = modified;

            FaultyFileOps ops(rig.disk);
            ops.*fault.counter = fault.nth;
            state.fileOps = &ops;
            saveDatabase(state);
            const bool reported = state.flags.writeErrorShown &&
                                  rig.fixture.text(25, 56, 67) == "Write error!" &&
                                  state.flags.modified == modified;
            EXPECT_TRUE(reported);
            EXPECT_EQ(rig.disk.openHandles(), 0u);
            EXPECT_FALSE(rig.disk.misused);
            const bool unchanged = std::memcmp(&before, &state.db, sizeof before) == 0;
            EXPECT_TRUE(unchanged) << test::changedBytes(before, state.db).front();

            ops.*fault.counter = 0;
            saveDatabase(state);
            const bool retried = !state.flags.writeErrorShown && !state.flags.modified &&
                                 rig.att() == goodAtt && rig.key() == goodKey;
            EXPECT_TRUE(retried);
            failures += !reported || !retried || !unchanged;
            ASSERT_LT(failures, 5) << "more faults fail alike";
        }
    }
}

}  // namespace
}  // namespace rink
