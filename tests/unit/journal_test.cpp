// The journal of a save: what it holds, how a damaged or foreign one is
// told from a complete one, and what start-up does with each.
#include "roster/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "roster/byte_layout.h"
#include "roster/generations.h"
#include "roster/recovery_file.h"
#include "support/csv_fixture.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/memory_file_ops.h"
#include "support/scripted_backend.h"
#ifndef _WIN32
#include "support/mounted_tmpfs.h"
#endif
#include "support/status_message.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// What a save writes into ATT.DB: the team blocks of a demo database.
Bytes teamBlocks(int seed) {
    Bytes att = test::demoAttBytes(seed);
    att.resize(kTeamBlocksBytes);
    return att;
}

// Demo pair 1 in memory, taken as loaded, and the journal of a save that
// turns it into pair 2 (the journal not yet on the disk).
struct InMemorySave {
    std::string dir;
    test::MemoryFileOps disk;
    DataFiles files;
    Journal j;
};

InMemorySave saveInMemory() {
    InMemorySave s{"mem:/", {}, {}, {}};
    s.disk.files[s.dir + "ATT.DB"] = test::demoAttBytes(1);
    s.disk.files[s.dir + "KEY.DB"] = test::demoKeyBytes(1);
    s.files.attPath = s.dir + "ATT.DB";
    s.files.keyPath = s.dir + "KEY.DB";
    test::takeFilesOnDiskAsLoaded(s.files, s.disk);
    s.j.att = journalPart(s.files.att.identity, test::demoAttBytes(1), teamBlocks(2));
    s.j.key = journalPart(s.files.key.identity, test::demoKeyBytes(1), test::demoKeyBytes(2));
    return s;
}

Journal sampleJournal() {
    Journal j;
    j.att = journalPart({7, 1234, 12480, 99}, Bytes(12480, 0x11), Bytes(12376, 0xA5));
    j.key = journalPart({7, 5678, 34997, 99}, Bytes(34997, 0x22), Bytes(35048, 0x5A));
    return j;
}

TEST(Journal, RoundTrip) {
    const Journal j = sampleJournal();
    Journal back;
    ASSERT_EQ(decodeJournal(encodeJournal(j), back), JournalCheck::valid);
    EXPECT_EQ(back.att.before.inode, 1234u);
    EXPECT_EQ(back.att.before.device, 7u);
    EXPECT_EQ(back.att.before.size, 12480u);
    EXPECT_EQ(back.att.sizeAfter, 12480u);
    EXPECT_EQ(back.key.before.size, 34997u);
    EXPECT_EQ(back.key.sizeAfter, 35048u);
    EXPECT_EQ(back.att.oldBytes, j.att.oldBytes);
    EXPECT_EQ(back.att.bytes, j.att.bytes);
    EXPECT_EQ(back.key.oldBytes, j.key.oldBytes);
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

// Another file and a journal of the first version (it held no old bytes,
// so nothing can tell whose files it fits) are not journals to finish.
TEST(Journal, OtherFilesAreForeign) {
    Journal out;
    EXPECT_EQ(decodeJournal(Bytes{'h', 'e', 'l', 'l', 'o'}, out), JournalCheck::foreign);
    Bytes firstVersion = encodeJournal(sampleJournal());
    firstVersion[8] = 1;
    EXPECT_EQ(decodeJournal(firstVersion, out), JournalCheck::foreign);
}

// A journal with its checksum right but sizes that disagree, or that are
// those of no files the loader takes (made by hand, or by a fault before
// the checksum): never one to finish. Finishing one with a longer image
// would leave an ATT.DB that nothing loads.
TEST(Journal, ImplausibleSizesAreDamaged) {
    const std::vector<std::pair<const char*, std::function<void(Journal&)>>> cases = {
        {"ATT.DB's new image 500,000 bytes longer",
         [](Journal& j) { j.att = journalPart({}, j.att.oldBytes, Bytes(12376 + 500000, 1)); }},
        {"ATT.DB shorter than loads", [](Journal& j) { j.att.oldBytes.resize(12464); }},
        {"ATT.DB longer than loads", [](Journal& j) { j.att.oldBytes.resize(12481); }},
        {"ATT.DB's new image short", [](Journal& j) { j.att.bytes.resize(12375); }},
        {"KEY.DB shorter than loads", [](Journal& j) { j.key.oldBytes.resize(34996); }},
        {"KEY.DB longer than loads", [](Journal& j) { j.key.oldBytes.resize(35049); }},
        {"KEY.DB's new image short", [](Journal& j) { j.key.bytes.resize(35047); }},
        {"ATT.DB's size after", [](Journal& j) { ++j.att.sizeAfter; }},
        {"KEY.DB's size after", [](Journal& j) { j.key.sizeAfter = 40000; }},
    };
    for (const auto& [label, change] : cases) {
        Journal j = sampleJournal();
        change(j);
        // The part's own record of the old size follows the old bytes.
        for (JournalFile* part : {&j.att, &j.key}) {
            part->before.size = part->oldBytes.size();
            if (label != std::string_view("ATT.DB's size after") &&
                label != std::string_view("KEY.DB's size after")) {
                part->sizeAfter = std::max(part->oldBytes.size(), part->bytes.size());
            }
        }
        Journal out;
        EXPECT_EQ(decodeJournal(encodeJournal(j), out), JournalCheck::torn) << label;
    }
    // Every size field of the header changed by one, the checksum made anew.
    const Bytes whole = encodeJournal(sampleJournal());
    constexpr std::size_t kFirstField = 12;
    for (std::size_t file = 0; file < 2; ++file) {
        for (std::size_t field = 2; field < 5; ++field) {
            for (const int by : {-1, 1}) {
                Bytes changed = whole;
                const std::size_t at = kFirstField + file * 40 + field * 8;
                changed[at] = static_cast<std::uint8_t>(changed[at] + by);
                changed.resize(changed.size() - 4);
                putNumber(changed, crc32(changed.data(), changed.size()), 4);
                Journal out;
                EXPECT_EQ(decodeJournal(changed, out), JournalCheck::torn)
                    << "file " << file << " field " << field << " by " << by;
            }
        }
    }
}

// What a file holds against a save's part: the bytes after it, the bytes
// before it or any mix of the two at each offset, or anything else.
TEST(Journal, FitDecidesByEveryByte) {
    const JournalFile grows = journalPart({}, Bytes{1, 2, 3, 4}, Bytes{9, 2, 8, 4, 7, 6});
    const JournalFile keepsTail = journalPart({}, Bytes{1, 2, 3, 4}, Bytes{9, 8});
    struct Case {
        const JournalFile* part;
        Bytes content;
        FileFit fit;
    };
    const Case cases[] = {
        {&grows, {9, 2, 8, 4, 7, 6}, FileFit::after},
        {&grows, {1, 2, 3, 4}, FileFit::between},
        {&grows, {9, 2, 3, 4}, FileFit::between},
        {&grows, {1, 2, 8, 4, 7}, FileFit::between},  // grown part of the way
        {&grows, {1, 2, 3, 5}, FileFit::foreign},     // a byte neither old nor new
        {&grows, {1, 2, 3, 4, 0, 0}, FileFit::foreign},
        {&grows, {1, 2, 3}, FileFit::foreign},              // shorter than before
        {&grows, {9, 2, 8, 4, 7, 6, 5}, FileFit::foreign},  // longer than after
        {&keepsTail, {9, 8, 3, 4}, FileFit::after},
        {&keepsTail, {1, 8, 3, 4}, FileFit::between},
        {&keepsTail, {9, 8, 3, 3}, FileFit::foreign},  // the tail no save touched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitOf(c.content, *c.part), c.fit) << ::testing::PrintToString(c.content);
    }
}

// A directory with the demo files and a journal of a save of them that
// was cut short after the journal: the files as before, and what the
// journal would make of them.
struct Interrupted {
    Interrupted() {
        dir.writeDemo(1);
        DataFiles files = test::filesIn(dir);
        Bytes newAtt = test::demoAttBytes(2);
        newAtt.resize(kTeamBlocksBytes);
        Journal j;
        j.att = journalPart(files.att.identity, test::demoAttBytes(1), newAtt);
        j.key = journalPart(files.key.identity, test::demoKeyBytes(1), test::demoKeyBytes(2));
        test::writeFileBytes(journal(), encodeJournal(j));
        after = test::demoAttBytes(1);
        std::copy_n(newAtt.begin(), kTeamBlocksBytes, after.begin());
    }
    std::string journal() const { return dir.file("RINKWRT.JNL"); }
    std::string dataDir() const { return dir.path() + "/"; }
    Bytes att() const { return test::readFileBytes(dir.file("ATT.DB")); }
    Bytes key() const { return test::readFileBytes(dir.file("KEY.DB")); }
    // Both files as the save leaves them.
    void finishByHand() const {
        test::writeFileBytes(dir.file("ATT.DB"), after);
        test::writeFileBytes(dir.file("KEY.DB"), test::demoKeyBytes(2));
    }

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
    test::writeFileBytes(d.dir.file("ATT.DB"), half);
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::finished);
    EXPECT_EQ(d.att(), d.after);
    EXPECT_EQ(d.key(), test::demoKeyBytes(2));
}

// A damaged journal (cut short at any length, or with a size field
// changed and the checksum made anew) is never finished, and never removed
// unless the files are a whole pair by its images: over a pair that the
// save tore (ATT.DB written, KEY.DB not) it stays, and the files too.
TEST(Recovery, DamagedJournalNeverAppliedNorRemovedOverTornFiles) {
    auto [dir, disk, files, j] = saveInMemory();
    const Bytes whole = encodeJournal(j);
    const Bytes oldAtt = test::demoAttBytes(1);
    const Bytes oldKey = test::demoKeyBytes(1);
    Bytes tornAtt = oldAtt;
    std::copy_n(teamBlocks(2).begin(), kTeamBlocksBytes, tornAtt.begin());

    // Every length it can be cut to, then each size field changed by one.
    std::vector<Bytes> changedFields;
    for (std::size_t field = 0; field < 10; ++field) {
        if (field % 5 < 2) {
            continue;  // a device or an inode: an identity, not a size
        }
        Bytes changed = whole;
        changed[12 + field * 8] ^= 1;
        changed.resize(changed.size() - 4);
        putNumber(changed, crc32(changed.data(), changed.size()), 4);
        changedFields.push_back(changed);
    }
    int wrong = 0;
    std::size_t removedOverOld = 0;
    const std::size_t runs = whole.size() + changedFields.size();
    // One disk for all: recovery must write nothing here, which each run checks.
    test::MemoryFileOps d = disk;
    for (std::size_t run = 0; run < runs; ++run) {
        const bool cut = run < whole.size();
        for (const bool torn : {true, false}) {
            d.files[dir + "ATT.DB"] = torn ? tornAtt : oldAtt;
            Bytes& journal = d.files[dir + "RINKWRT.JNL"];
            if (cut) {
                journal.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(run));
            } else {
                journal = changedFields[run - whole.size()];
            }
            const std::size_t length = journal.size();
            const Recovery recovery = recoverInterruptedSave(dir, d);
            const bool untouched = d.files[dir + "ATT.DB"] == (torn ? tornAtt : oldAtt) &&
                                   d.files[dir + "KEY.DB"] == oldKey && d.files.size() <= 3;
            const auto left = d.files.find(dir + "RINKWRT.JNL");
            const bool kept =
                left != d.files.end() && left->second.size() == length &&
                std::equal(left->second.begin(), left->second.end(),
                           cut ? whole.begin() : changedFields[run - whole.size()].begin());
            // Over the old pair it may go, once its images show that pair whole.
            const bool good = untouched && (torn ? recovery == Recovery::damaged && kept
                                                 : (recovery == Recovery::damaged && kept) ||
                                                       (recovery == Recovery::discarded && !kept));
            removedOverOld += !torn && !kept ? 1 : 0;
            wrong += good ? 0 : 1;
            EXPECT_TRUE(good) << (cut ? "cut to " : "size field changed, run ") << run
                              << (torn ? ", torn" : ", old") << ": recovery "
                              << static_cast<int>(recovery);
            ASSERT_LT(wrong, 5) << "more fail alike";
        }
    }
    // Cut by a byte or a few, the old images are whole: the old pair is known.
    EXPECT_GT(removedOverOld, 0u);
}

// Files that the interrupted save cannot have left: another database copied
// over them (the way back from the backups, which keeps the inode), put in
// their place under a new name or after a removal (a new file, which may
// take the old inode number), grown, gone; one byte that is neither old nor
// new; a file of the journal's name that is no journal, or a link. All left
// alone: journal and files untouched.
TEST(Recovery, ForeignJournalIsLeftAlone) {
    struct Case {
        const char* label;
        std::function<void(Interrupted&)> make;
    };
    const Case cases[] = {
        {"another database copied over both",
         [](Interrupted& d) {
             test::writeFileBytes(d.dir.file("ATT.DB"), test::demoAttBytes(3));
             test::writeFileBytes(d.dir.file("KEY.DB"), test::demoKeyBytes(3));
         }},
        {"KEY.DB replaced",
         [](Interrupted& d) {
             test::writeFileBytes(d.dir.file("new"), test::demoKeyBytes(3));
             fs::rename(d.dir.file("new"), d.dir.file("KEY.DB"));
         }},
        {"both removed and written anew",
         [](Interrupted& d) {
             fs::remove(d.dir.file("ATT.DB"));
             fs::remove(d.dir.file("KEY.DB"));
             d.dir.writeDemo(3);
         }},
        {"half written, then one byte changed",
         [](Interrupted& d) {
             Bytes att = d.after;
             att[20] = static_cast<std::uint8_t>(att[20] ^ test::demoAttBytes(1)[20] ^ 0xFF);
             test::writeFileBytes(d.dir.file("ATT.DB"), att);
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
        EXPECT_EQ(inspectInterruptedSave(d.dataDir(), systemFileOps()), Recovery::foreign)
            << c.label;
        EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::foreign)
            << c.label;
        EXPECT_EQ(test::readFileBytes(d.journal()), journal) << c.label;
        EXPECT_EQ(attThere ? d.att() : Bytes{}, att) << c.label;
        EXPECT_EQ(d.key(), key) << c.label;
    }
}

// Inode numbers prove nothing: other files of the same sizes under the very
// inode numbers (and times) the journal names, made certain in memory, are
// still no files of that save.
TEST(Recovery, SameInodeOtherBytesIsForeign) {
    auto [dir, disk, files, j] = saveInMemory();
    disk.files[dir + "RINKWRT.JNL"] = encodeJournal(j);
    disk.files[dir + "ATT.DB"] = test::demoAttBytes(3);  // inode and time as they were
    disk.files[dir + "KEY.DB"] = test::demoKeyBytes(3);
    DataFiles now = files;
    test::takeFilesOnDiskAsLoaded(now, disk);
    ASSERT_EQ(now.att.identity, files.att.identity);

    EXPECT_EQ(recoverInterruptedSave(dir, disk), Recovery::foreign);
    EXPECT_EQ(disk.files[dir + "ATT.DB"], test::demoAttBytes(3));
    EXPECT_EQ(disk.files[dir + "KEY.DB"], test::demoKeyBytes(3));
    EXPECT_EQ(disk.files.count(dir + "RINKWRT.JNL"), 1u);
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

// Files that will not open for writing.
struct ReadOnlyFiles : test::FaultyFileOps {
    int dosOpen(const std::string& path, OpenMode mode) override {
        return mode == OpenMode::readOnly ? FaultyFileOps::dosOpen(path, mode) : -1;
    }
};

// Both files hold the journal's save already, and only the journal's
// removal fails (a directory that has since become read-only, the files
// read-only too): no obstacle to starting, and said so.
TEST(Recovery, AppliedJournalThatCannotBeRemoved) {
    Interrupted d;
    d.finishByHand();
    ReadOnlyFiles ops;
    ops.failRemove = 1;
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), ops), Recovery::notRemoved);
    EXPECT_EQ(ops.writes, 0);
    EXPECT_TRUE(fs::exists(d.journal()));
    EXPECT_EQ(d.att(), d.after);
    // Once the directory takes changes again, the journal goes.
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::finished);
    EXPECT_FALSE(fs::exists(d.journal()));
}

#ifndef _WIN32
// The same on a real file system remounted read-only after the save had
// written both files: the start goes on.
TEST(Recovery, AppliedJournalOnAReadOnlyFileSystem) {
    test::MountedTmpfs disk("size=1m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system can be mounted only by root";
    }
    const test::TempDir& dir = disk.dir();
    dir.writeDemo(1);
    DataFiles files = test::filesIn(dir);
    Journal j;
    j.att = journalPart(files.att.identity, test::demoAttBytes(1), teamBlocks(2));
    j.key = journalPart(files.key.identity, test::demoKeyBytes(1), test::demoKeyBytes(2));
    test::writeFileBytes(dir.file("RINKWRT.JNL"), encodeJournal(j));
    Bytes saved = test::demoAttBytes(1);
    std::copy_n(teamBlocks(2).begin(), kTeamBlocksBytes, saved.begin());
    test::writeFileBytes(dir.file("ATT.DB"), saved);
    test::writeFileBytes(dir.file("KEY.DB"), test::demoKeyBytes(2));
    ASSERT_TRUE(disk.remountReadOnly());
    EXPECT_EQ(recoverInterruptedSave(dir.path() + "/", systemFileOps()), Recovery::notRemoved);
    EXPECT_TRUE(fs::exists(dir.file("RINKWRT.JNL")));
    EXPECT_EQ(test::readFileBytes(dir.file("KEY.DB")), test::demoKeyBytes(2));
}
#endif

TEST(Recovery, AJournalNameThatIsNoFile) {
    test::TempDir dir;
    dir.writeDemo(1);
    fs::create_directory(dir.file("RINKWRT.JNL"));
    EXPECT_EQ(inspectInterruptedSave(dir.path() + "/", systemFileOps()), Recovery::notAFile);
    EXPECT_EQ(recoverInterruptedSave(dir.path() + "/", systemFileOps()), Recovery::notAFile);
    EXPECT_TRUE(fs::is_directory(dir.file("RINKWRT.JNL")));
}

// Looking only, for the programs that write nothing: it tells what recovery
// would do, and changes no file, the journal included.
TEST(Recovery, InspectionWritesNothing) {
    struct Case {
        const char* label;
        std::function<void(Interrupted&)> make;
        Recovery expected;
    };
    const Case cases[] = {
        {"unfinished", [](Interrupted&) {}, Recovery::finished},
        {"finished but kept", [](Interrupted& d) { d.finishByHand(); }, Recovery::notRemoved},
        {"damaged", [](Interrupted& d) { fs::resize_file(d.journal(), 100); }, Recovery::damaged},
        {"damaged over the old pair",
         [](Interrupted& d) { fs::resize_file(d.journal(), fs::file_size(d.journal()) - 1); },
         Recovery::discarded},
    };
    for (const Case& c : cases) {
        Interrupted d;
        c.make(d);
        const Bytes att = d.att();
        const Bytes journal = test::readFileBytes(d.journal());
        test::FaultyFileOps ops;
        EXPECT_EQ(inspectInterruptedSave(d.dataDir(), ops), c.expected) << c.label;
        EXPECT_EQ(ops.writes + ops.removes + ops.creates + ops.renames, 0) << c.label;
        for (const auto& opened : ops.opened) {
            EXPECT_EQ(opened.second, OpenMode::readOnly) << c.label;
        }
        EXPECT_EQ(d.att(), att) << c.label;
        EXPECT_EQ(test::readFileBytes(d.journal()), journal) << c.label;
    }
}

struct StartupRun {
    explicit StartupRun(FileOps& ops = systemFileOps(), bool quit = true)
        : backend(true), state(std::make_unique<EditorState>(backend, ops)) {
        if (quit) {
            backend.extended(68);  // F10
        }
    }
    int start(const std::string& dir) {
        const char* argv[] = {"rinkwrt", dir.c_str(), nullptr};
        return runEditor(*state, 2, argv);
    }
    int timesSaid(const std::string& line) const {
        int n = 0;
        for (std::size_t at = 0; (at = backend.plainOutput().find(line, at)) != std::string::npos;
             at += line.size()) {
            ++n;
        }
        return n;
    }
    ScriptedBackend backend;
    std::unique_ptr<EditorState> state;
};

// Start-up says in one line what recovery did or found: before the full
// screen, on the first screen's status row (until the first key), and again
// after the exit, where it stays. The files are as the journal left them.
TEST(StartupRecovery, OneLineForWhatRecoveryDid) {
    struct Case {
        const char* label;
        std::function<void(Interrupted&)> make;
        const char* line;
        bool journalLeft;
    };
    const Case cases[] = {
        {"finished", [](Interrupted&) {},
         "An interrupted save was finished: ATT.DB and KEY.DB are as saved.", false},
        {"foreign", [](Interrupted& d) { fs::resize_file(d.dir.file("ATT.DB"), 12470); },
         "RINKWRT.JNL does not match ATT.DB and KEY.DB; it is left as it is.", true},
        {"not a file",
         [](Interrupted& d) {
             fs::remove(d.journal());
             fs::create_directory(d.journal());
         },
         "RINKWRT.JNL is not a file; saves here cannot keep a journal.", true},
        {"applied, in a directory that keeps it", [](Interrupted& d) { d.finishByHand(); },
         "RINKWRT.JNL could not be removed; ATT.DB and KEY.DB hold its save.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool kept = std::string(c.label).starts_with("applied");
        for (const bool quit : {true, false}) {
            Interrupted d;
            c.make(d);
            ReadOnlyFiles readOnly;
            readOnly.failRemove = kept ? 1 : 0;
            StartupRun run(kept ? static_cast<FileOps&>(readOnly) : systemFileOps(), quit);
            if (quit) {
                EXPECT_EQ(run.start(d.dir.path()), 0);
                EXPECT_EQ(run.timesSaid(c.line), 2);
                EXPECT_EQ(run.state->files.key.loaded,
                          c.journalLeft && !kept ? test::demoKeyBytes(1) : test::demoKeyBytes(2));
            } else {
                // The first screen, waiting for the first key.
                EXPECT_THROW(run.start(d.dir.path()), ScriptEnded);
                EXPECT_EQ(test::statusMessage(run.state->console.video), c.line);
            }
            EXPECT_EQ(fs::exists(d.journal()), c.journalLeft);
        }
    }
}

// A damaged journal over a pair that is whole by it goes without a word.
TEST(StartupRecovery, NothingToSayForADamagedJournalOverAWholePair) {
    Interrupted d;
    fs::resize_file(d.journal(), fs::file_size(d.journal()) - 1);
    StartupRun run;
    EXPECT_EQ(run.start(d.dir.path()), 0);
    EXPECT_EQ(run.timesSaid("RINKWRT.JNL"), 0);
    EXPECT_EQ(run.timesSaid("interrupted"), 0);
    EXPECT_FALSE(fs::exists(d.journal()));
    EXPECT_EQ(d.att(), test::demoAttBytes(1));
}

// The newest generation is named beside a damaged journal, for the way back.
TEST(StartupRecovery, DamagedJournalNamesTheNewestGeneration) {
    Interrupted d;
    Bytes half = d.att();
    std::copy_n(d.after.begin(), 5000, half.begin());
    test::writeFileBytes(d.dir.file("ATT.DB"), half);
    fs::resize_file(d.journal(), fs::file_size(d.journal()) - 1);
    ASSERT_TRUE(keepGeneration(d.dataDir(), test::demoAttBytes(1), test::demoKeyBytes(1),
                               MadeBy::editor, 1000, kDefaultKeep, systemFileOps()));
    ASSERT_TRUE(keepGeneration(d.dataDir(), test::demoAttBytes(1), test::demoKeyBytes(1),
                               MadeBy::editor, 2000, kDefaultKeep, systemFileOps()));
    const std::string newest = listGenerations(d.dataDir(), systemFileOps()).front().directory;
    const std::string name = fs::path(newest).parent_path().filename().string();
    StartupRun run;
    EXPECT_EQ(run.start(d.dir.path()), 0);
    EXPECT_EQ(run.timesSaid("RINKWRT.JNL damaged, kept: pair may be torn; restore RINKBAK/" + name),
              2)
        << run.backend.plainOutput();
    EXPECT_TRUE(fs::exists(d.journal()));
    EXPECT_EQ(d.att(), half);
}

// The user put his own copies in place since the save was cut short (a copy
// under a temporary name, then a rename over the file): the bytes fit the
// journal, the files are other files. Nothing is written until the user
// says: the editor asks (Y finishes the save over them, N keeps them and
// removes the journal, Esc leaves all as it is), and `recover` needs
// --finish.
void copyInOwnFiles(const Interrupted& d) {
    for (const char* name : {"ATT.DB", "KEY.DB"}) {
        fs::copy_file(d.dir.file(name), d.dir.file("copy.tmp"));
        fs::rename(d.dir.file("copy.tmp"), d.dir.file(name));
    }
}

TEST(Recovery, FilesCopiedInSinceAreAQuestion) {
    Interrupted d;
    copyInOwnFiles(d);
    const Bytes journal = test::readFileBytes(d.journal());
    EXPECT_EQ(inspectInterruptedSave(d.dataDir(), systemFileOps()), Recovery::askIdentity);
    EXPECT_EQ(recoverInterruptedSave(d.dataDir(), systemFileOps()), Recovery::askIdentity);
    EXPECT_EQ(test::readFileBytes(d.journal()), journal);
    EXPECT_EQ(d.att(), test::demoAttBytes(1));

    const test::CsvRun asked = test::csv({"recover", d.dir.path()});
    EXPECT_EQ(asked.code, 1);
    EXPECT_NE(asked.err.find("recover " + d.dir.path() + " --finish"), std::string::npos)
        << asked.err;
    EXPECT_EQ(test::readFileBytes(d.journal()), journal);
    EXPECT_EQ(d.att(), test::demoAttBytes(1));
    const test::CsvRun finished = test::csv({"recover", d.dir.path(), "--finish"});
    EXPECT_EQ(finished.code, 0) << finished.err;
    EXPECT_EQ(d.att(), d.after);
    EXPECT_EQ(d.key(), test::demoKeyBytes(2));
    EXPECT_FALSE(fs::exists(d.journal()));
}

TEST(StartupRecovery, FilesCopiedInSinceAreAsked) {
    struct Case {
        std::uint8_t key;
        int code;
        bool finished;
        bool journalLeft;
        const char* line;
    };
    const Case cases[] = {
        {'y', 0, true, false, "An interrupted save was finished: ATT.DB and KEY.DB are as saved."},
        {'N', 0, false, false, "ATT.DB and KEY.DB were kept as they are; RINKWRT.JNL was removed."},
        {27, 1, false, true, "RINKWRT.JNL and the files are left as they are"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        Interrupted d;
        copyInOwnFiles(d);
        StartupRun run(systemFileOps(), false);
        run.backend.key('x').key(c.key).extended(68);  // a key that answers nothing first
        EXPECT_EQ(run.start(d.dir.path()), c.code);
        EXPECT_GE(run.timesSaid(c.line), 1) << run.backend.plainOutput();
        EXPECT_EQ(d.att(), c.finished ? d.after : test::demoAttBytes(1));
        EXPECT_EQ(d.key(), c.finished ? test::demoKeyBytes(2) : test::demoKeyBytes(1));
        EXPECT_EQ(fs::exists(d.journal()), c.journalLeft);
    }
}

// What the journal did and what the recovery file found both stand on the
// first screen: the journal's line a row above the status row.
TEST(StartupRecovery, JournalLineAndRecoveryFileLineBothStay) {
    Interrupted d;
    RecoveryFile other;
    other.processId = 4242;  // the scripted editor's own, from an earlier run
    other.baseAtt = test::demoAttBytes(3);
    other.baseKey = test::demoKeyBytes(3);
    other.att = teamBlocks(3);
    other.key = test::demoKeyBytes(3);
    ASSERT_TRUE(writeRecoveryFile(d.dataDir(), encodeRecovery(other), systemFileOps()));
    StartupRun run(systemFileOps(), false);
    EXPECT_THROW(run.start(d.dir.path()), ScriptEnded);
    EXPECT_EQ(test::statusMessage(run.state->console.video),
              test::shownOnThisSystem(
                  "RINKWRT.REC holds changes of other files; moved to RINKBAK/REC00001."));
    std::string above;
    for (int c = 1; c <= 80; ++c) {
        above.push_back(static_cast<char>(run.state->console.video.charAt(c, 24)));
    }
    EXPECT_NE(above.find("An interrupted save was finished: ATT.DB and KEY.DB are as saved."),
              std::string::npos)
        << above;
}

}  // namespace
}  // namespace rink
