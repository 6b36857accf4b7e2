// The journal of a save: what it holds, how a damaged or foreign one is
// told from a complete one, and what start-up does with each.
#include "roster/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "console/scripted_backend.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Journal sampleJournal() {
    Journal j;
    j.att = {{7, 1234, 12480, 99}, 12480, Bytes(12376, 0xA5)};
    j.key = {{7, 5678, 34997, 99}, 35048, Bytes(35048, 0x5A)};
    return j;
}

TEST(Journal, RoundTrip) {
    const Journal j = sampleJournal();
    Journal back;
    ASSERT_EQ(decodeJournal(encodeJournal(j), back), JournalCheck::valid);
    EXPECT_EQ(back.att.before.inode, 1234u);
    EXPECT_EQ(back.att.before.device, 7u);
    EXPECT_EQ(back.att.before.size, 12480u);
    EXPECT_EQ(back.key.before.size, 34997u);
    EXPECT_EQ(back.key.sizeAfter, 35048u);
    EXPECT_EQ(back.att.bytes, j.att.bytes);
    EXPECT_EQ(back.key.bytes, j.key.bytes);
}

// A journal cut short anywhere, or with any byte changed, is torn: the save
// that wrote it never began its in-place writes.
TEST(Journal, CutOrDamagedIsTorn) {
    const Bytes whole = encodeJournal(sampleJournal());
    Journal out;
    for (std::size_t length = 0; length < whole.size(); length += length < 200 ? 1 : 977) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(decodeJournal(cut, out), JournalCheck::torn) << length;
    }
    const Bytes oneShort(whole.begin(), whole.end() - 1);
    EXPECT_EQ(decodeJournal(oneShort, out), JournalCheck::torn);
    // Past the magic and version, any flipped bit is caught.
    for (std::size_t at = 12; at < whole.size(); at += at < 100 ? 1 : 1009) {
        Bytes damaged = whole;
        damaged[at] ^= 0x10;
        ASSERT_EQ(decodeJournal(damaged, out), JournalCheck::torn) << at;
    }
    Bytes longer = whole;
    longer.push_back(0);
    EXPECT_EQ(decodeJournal(longer, out), JournalCheck::torn);
}

TEST(Journal, OtherFilesAreForeign) {
    Journal out;
    EXPECT_EQ(decodeJournal(Bytes{'h', 'e', 'l', 'l', 'o'}, out), JournalCheck::foreign);
    Bytes otherVersion = encodeJournal(sampleJournal());
    otherVersion[8] = 2;
    EXPECT_EQ(decodeJournal(otherVersion, out), JournalCheck::foreign);
}

// A directory with the demo files and a journal of a save of them that
// was cut short after the journal: the files as before, and what the
// journal would make of them.
struct Interrupted {
    Interrupted() {
        dir.writeDemo(1);
        DataFiles files = test::filesIn(dir);
        Journal j;
        j.att = {files.att.identity, 12480, test::demoAttBytes(2)};
        j.att.bytes.resize(kTeamBlocksBytes);
        j.key = {files.key.identity, 35048, test::demoKeyBytes(2)};
        test::writeFileBytes(journal(), encodeJournal(j));
        after = test::demoAttBytes(1);
        std::copy_n(j.att.bytes.begin(), kTeamBlocksBytes, after.begin());
    }
    std::string journal() const { return dir.file("RINKWRT.JNL"); }
    std::string dataDir() const { return dir.path() + "/"; }
    Bytes att() const { return test::readFileBytes(dir.file("ATT.DB")); }
    Bytes key() const { return test::readFileBytes(dir.file("KEY.DB")); }

    test::TempDir dir;
    Bytes after;  // ATT.DB once the journal is finished
};

TEST(Recovery, CompleteJournalIsFinishedAndRemoved) {
    Interrupted d;
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::finished);
    EXPECT_EQ(d.att(), d.after);
    EXPECT_EQ(d.key(), test::demoKeyBytes(2));
    EXPECT_FALSE(fs::exists(d.journal()));
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::none);
}

// Half of ATT.DB was written before the cut: finishing gives the whole pair.
TEST(Recovery, HalfWrittenPairIsFinished) {
    Interrupted d;
    Bytes half = d.att();
    std::copy_n(d.after.begin(), 5000, half.begin());
    {
        std::FILE* f = std::fopen(d.dir.file("ATT.DB").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(half.data(), 1, half.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::finished);
    EXPECT_EQ(d.att(), d.after);
    EXPECT_EQ(d.key(), test::demoKeyBytes(2));
}

TEST(Recovery, TornJournalIsRemovedFilesUntouched) {
    Interrupted d;
    fs::resize_file(d.journal(), 30000);
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::discarded);
    EXPECT_FALSE(fs::exists(d.journal()));
    EXPECT_EQ(d.att(), test::demoAttBytes(1));
    EXPECT_EQ(d.key(), test::demoKeyBytes(1));
}

// The files replaced since (a new inode), grown, or gone; a file of the name
// that is no journal; a link of the name: all left alone, files untouched.
TEST(Recovery, ForeignJournalIsLeftAlone) {
    struct Case {
        const char* label;
        std::function<void(Interrupted&)> make;
    };
    const Case cases[] = {
        {"KEY.DB replaced",
         [](Interrupted& d) {
             test::writeFileBytes(d.dir.file("new"), test::demoKeyBytes(1));
             fs::rename(d.dir.file("new"), d.dir.file("KEY.DB"));
         }},
        {"ATT.DB of another size",
         [](Interrupted& d) { fs::resize_file(d.dir.file("ATT.DB"), 12470); }},
        {"ATT.DB gone", [](Interrupted& d) { fs::remove(d.dir.file("ATT.DB")); }},
        {"not a journal",
         [](Interrupted& d) {
             test::writeFileBytes(d.journal(), Bytes{'n', 'o', 't', 'e', 's'});
         }},
#ifndef _WIN32  // links need a privilege there, and wine makes none
        {"a link",
         [](Interrupted& d) {
             fs::rename(d.journal(), d.dir.file("elsewhere"));
             fs::create_symlink(d.dir.file("elsewhere"), d.journal());
         }},
#endif
    };
    for (const Case& c : cases) {
        Interrupted d;
        c.make(d);
        const bool attThere = fs::exists(d.dir.file("ATT.DB"));
        const Bytes att = attThere ? d.att() : Bytes{};
        const Bytes key = d.key();
        const Bytes journal = test::readFileBytes(d.journal());
        EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::foreign)
            << c.label;
        EXPECT_EQ(test::readFileBytes(d.journal()), journal) << c.label;
        EXPECT_EQ(attThere ? d.att() : Bytes{}, att) << c.label;
        EXPECT_EQ(d.key(), key) << c.label;
    }
}

// A journal that fits but whose files cannot be written stays for a later
// start-up, which then finishes it.
TEST(Recovery, WriteFailureKeepsTheJournal) {
    Interrupted d;
    test::FaultyFileOps ops;
    ops.failWrite = 2;  // KEY.DB's
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), ops), Recovery::failed);
    EXPECT_TRUE(fs::exists(d.journal()));
    EXPECT_TRUE(ops.openHandles.empty());
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::finished);
    EXPECT_EQ(d.key(), test::demoKeyBytes(2));
}

// A journal that fits files which will not open for writing (read-only
// files) holds a save that could not be finished, not another pair's: the
// start-up must stop rather than load the pair half written.
TEST(Recovery, FilesThatWillNotOpenForWritingAreNoForeignJournal) {
    for (const int open : {2, 3}) {  // after the journal's: ATT.DB's, KEY.DB's
        Interrupted d;
        test::FaultyFileOps ops;
        ops.failOpen = open;
        EXPECT_EQ(recoverInterruptedSave(d.dataDir(), ops), Recovery::failed) << open;
        EXPECT_TRUE(fs::exists(d.journal())) << open;
        EXPECT_EQ(d.att(), test::demoAttBytes(1)) << open;
        EXPECT_EQ(d.key(), test::demoKeyBytes(1)) << open;
        EXPECT_TRUE(ops.openHandles.empty()) << open;
    }
}

struct StartupRun {
    StartupRun() : backend(true), state(std::make_unique<EditorState>(backend, systemFileOps())) {
        backend.extended(68);  // F10
    }
    int start(const std::string& dir) {
        const char* argv[] = {"rinkwrt", dir.c_str(), nullptr};
        return runEditor(*state, 2, argv);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(backend.plainOutput());
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }
    ScriptedBackend backend;
    std::unique_ptr<EditorState> state;
};

// Start-up says in one line what it did with a journal, before the first
// screen, and shows the files as the journal left them.
TEST(StartupRecovery, OneLineForAFinishedOrForeignJournal) {
    {
        Interrupted d;
        StartupRun run;
        EXPECT_EQ(run.start(d.dir.path()), 0);
        const auto lines = run.lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], "An interrupted save was finished: ATT.DB and KEY.DB are as saved.");
        EXPECT_EQ(run.state->files.key.loaded, test::demoKeyBytes(2));
    }
    {
        Interrupted d;
        fs::resize_file(d.dir.file("ATT.DB"), 12470);
        StartupRun run;
        EXPECT_EQ(run.start(d.dir.path()), 0);
        const auto lines = run.lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], "RINKWRT.JNL does not match ATT.DB and KEY.DB; it is left as it is.");
        EXPECT_TRUE(fs::exists(d.journal()));
    }
    {
        Interrupted d;
        fs::resize_file(d.journal(), 100);
        StartupRun run;
        EXPECT_EQ(run.start(d.dir.path()), 0);
        EXPECT_EQ(run.lines().size(), 3u);  // the banner and "No bubbles." only
        EXPECT_FALSE(fs::exists(d.journal()));
    }
}

}  // namespace
}  // namespace rink
