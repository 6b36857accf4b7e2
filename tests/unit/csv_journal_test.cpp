// The CSV tool beside an interrupted save: export and diff write nothing, so
// they never finish one (they say so and how); import and recover do.
#include <gtest/gtest.h>

#include <filesystem>

#include "roster/journal.h"
#include "support/csv_fixture.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using test::csv;
using Bytes = std::vector<std::uint8_t>;

// The demo database with a journal of a save to the files of seed 2 that
// was cut short before any write.
struct WithJournal : test::DemoDir {
    WithJournal() {
        const DataFiles files = test::filesIn(dir);
        Bytes blocks = test::demoAttBytes(2);
        blocks.resize(kTeamBlocksBytes);
        Journal j;
        j.att = journalPart(files.att.identity, att, blocks);
        j.key = journalPart(files.key.identity, key, test::demoKeyBytes(2));
        test::writeFileBytes(journal(), encodeJournal(j));
        journalBytes = test::readFileBytes(journal());
        savedAtt = att;
        std::copy(blocks.begin(), blocks.end(), savedAtt.begin());
    }
    std::string journal() const { return dir.file("RINKWRT.JNL"); }
    bool journalUntouched() const {
        return fs::exists(journal()) && test::readFileBytes(journal()) == journalBytes;
    }
    Bytes journalBytes;
    Bytes savedAtt;  // ATT.DB as the save leaves it: the new team blocks, the old trailer
};

TEST(CsvJournal, ExportAndDiffRefuseAnUnfinishedSaveAndSayHowToFinishIt) {
    WithJournal d;
    test::TempDir other;
    other.writeDemo(3);
    const std::string out = d.dir.file("out.csv");
    const std::vector<std::pair<std::vector<std::string>, int>> runs = {
        {{"export", d.dir.path()}, 1},
        {{"export", d.dir.path(), "-o", out}, 1},
        {{"diff", d.dir.path(), "--backup"}, 2},
        {{"diff", other.path(), d.dir.path()}, 2},
    };
    for (const auto& [args, code] : runs) {
        const test::CsvRun r = csv(args);
        EXPECT_EQ(r.code, code) << args[0];
        EXPECT_NE(r.err.find("RINKWRT.JNL holds an interrupted save"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("rinkwrt-csv recover " + d.dir.path()), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << args[0];
        EXPECT_TRUE(d.untouched()) << args[0];
        EXPECT_TRUE(d.journalUntouched()) << args[0];
    }
    EXPECT_FALSE(fs::exists(out));
}

// A journal that needs nothing of them (the files are not its save's, or
// hold it already) is named, and the work goes on with the files as they are.
TEST(CsvJournal, ExportGoesOnBesideAJournalThatNeedsNothing) {
    for (const bool applied : {false, true}) {
        WithJournal d;
        if (applied) {
            test::writeFileBytes(d.dir.file("ATT.DB"), d.savedAtt);
            test::writeFileBytes(d.dir.file("KEY.DB"), test::demoKeyBytes(2));
        } else {
            d.dir.writeDemo(3);  // another database copied in over the files
        }
        const Bytes att = d.attNow();
        const test::CsvRun r = csv({"export", d.dir.path()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
        EXPECT_NE(r.err.find(applied ? "the files hold its save" : "does not match"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(d.attNow(), att);
        EXPECT_TRUE(d.journalUntouched());
    }
}

TEST(CsvJournal, RecoverFinishesOrSaysWhyNot) {
    {
        WithJournal d;
        const test::CsvRun r = csv({"recover", d.dir.path()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("an interrupted save was finished"), std::string::npos) << r.out;
        EXPECT_EQ(d.attNow(), d.savedAtt);
        EXPECT_EQ(d.keyNow(), test::demoKeyBytes(2));
        EXPECT_FALSE(fs::exists(d.journal()));
        const test::CsvRun again = csv({"recover", d.dir.path()});
        EXPECT_EQ(again.code, 0);
        EXPECT_NE(again.out.find("no interrupted save"), std::string::npos) << again.out;
        // The export that refused before now goes.
        EXPECT_EQ(csv({"export", d.dir.path()}).code, 0);
    }
    {
        WithJournal d;
        d.dir.writeDemo(3);
        const test::CsvRun r = csv({"recover", d.dir.path()});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("does not match the files; left as it is"), std::string::npos)
            << r.err;
        EXPECT_TRUE(d.journalUntouched());
        EXPECT_EQ(d.attNow(), test::demoAttBytes(3));
    }
    EXPECT_EQ(csv({"recover"}).code, 2);
}

// The import writes, so it finishes the save first, then imports into the
// files as that save left them.
TEST(CsvJournal, ImportFinishesTheSaveFirst) {
    WithJournal d;
    const std::string file = d.csvFile("team,player,SP\n1,1,95\n");
    const test::CsvRun r = csv({"import", d.dir.path(), file, "--no-backup"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("an interrupted save was finished first"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(d.journal()));
    EXPECT_EQ(d.keyNow(), test::demoKeyBytes(2));
}

// A damaged journal beside a pair it tore (ATT.DB written, KEY.DB not):
// recover leaves both and names the way back, the import refuses to build
// on the files, and export reads them with a warning.
TEST(CsvJournal, DamagedJournalOverATornPairIsKept) {
    WithJournal d;
    test::writeFileBytes(d.dir.file("ATT.DB"), d.savedAtt);
    fs::resize_file(d.journal(), d.journalBytes.size() - 1);
    const Bytes journal = test::readFileBytes(d.journal());
    const test::CsvRun recovered = csv({"recover", d.dir.path()});
    EXPECT_EQ(recovered.code, 1);
    EXPECT_NE(recovered.err.find("RINKWRT.JNL is damaged and left as it is"), std::string::npos)
        << recovered.err;
    const std::string file = d.csvFile("team,player,SP\n1,1,95\n");
    const test::CsvRun imported = csv({"import", d.dir.path(), file, "--no-backup"});
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find("nothing imported beside a damaged RINKWRT.JNL"), std::string::npos)
        << imported.err;
    const test::CsvRun exported = csv({"export", d.dir.path()});
    EXPECT_EQ(exported.code, 0);
    EXPECT_NE(exported.err.find("may be half saved"), std::string::npos) << exported.err;
    EXPECT_EQ(d.attNow(), d.savedAtt);
    EXPECT_EQ(d.keyNow(), d.key);
    EXPECT_EQ(test::readFileBytes(d.journal()), journal);
}

// A journal made by hand, with a new ATT.DB 500,000 bytes longer than any
// save writes and its checksum made anew: never applied, so ATT.DB keeps
// its length; beside the files as they were, it goes.
TEST(CsvJournal, AJournalOfImplausibleSizesIsNeverApplied) {
    WithJournal d;
    const DataFiles files = test::filesIn(d.dir);
    Bytes longer(kTeamBlocksBytes + 500000, 7);
    Journal j;
    j.att = journalPart(files.att.identity, d.att, longer);
    j.key = journalPart(files.key.identity, d.key, test::demoKeyBytes(2));
    test::writeFileBytes(d.journal(), encodeJournal(j));
    const test::CsvRun r = csv({"recover", d.dir.path()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("RINKWRT.JNL was damaged"), std::string::npos) << r.out;
    EXPECT_EQ(fs::file_size(d.dir.file("ATT.DB")), kAttFileBytes);
    EXPECT_TRUE(d.untouched());
    EXPECT_FALSE(fs::exists(d.journal()));
}

}  // namespace
}  // namespace rink
