// rinkwrt-csv export and import in-process, on real files in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edit/cell_edits.h"
#include "roster/records.h"
#include "support/csv_fixture.h"
#include "support/faulty_file_ops.h"

namespace rink {
namespace {

using test::Bytes;
using test::csv;
using test::CsvRun;
using test::DemoDir;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) {
        fields.push_back(f);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// Bytes in the files that the export must carry over and the import must
// leave alone: odd hands and ratings, a NUL-less first name, glyphs of
// control codes, a position byte 0, and a name that needs CSV quoting.
void writeAwkwardDemo(DemoDir& d) {
    Bytes& att = d.att;
    Bytes& key = d.key;
    att[0] = 2;      // team 1 skater 1: hand neither L nor R
    att[1] = 200;    // its SP far above 15
    att[440] = 255;  // team 1 goalie 1 (player 23): hand
    key[2] = 0;      // team 1 player 1: position byte 0
    for (std::size_t i = kFirstNameByte; i <= kFirstNameEnd; ++i) {
        key[i] = static_cast<std::uint8_t>('A' + i);  // 16 characters, no NUL
    }
    const Bytes last = {1, 127, 130, 0};  // ☺ ⌂ é
    std::copy(last.begin(), last.end(), key.begin() + kLastNameByte);
    const std::string quotedName = "O\"Ne,il";
    std::copy(quotedName.begin(), quotedName.end(), key.begin() + 52 + kFirstNameByte);
    key[52 + kFirstNameByte + quotedName.size()] = 0;
    d.store();
}

TEST(CsvExport, OneRowPerTeamPlayerWithTheRatingsOfItsKind) {
    DemoDir d;
    writeAwkwardDemo(d);
    const CsvRun r = csv({"export", d.dir.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 631u);
    EXPECT_EQ(lines[0],
              "team,team_name,player,kind,number,position,first_name,last_name,hand,SP,AG,WT,PW,CH,"
              "HA,AC,PA,OA,DA,AR,EN,BI,FO,GL,GR,SL,SR,PC");
    const std::vector<std::string> skater = splitFields(lines[1]);
    ASSERT_EQ(skater.size(), 28u);
    EXPECT_EQ(skater[3], "skater");
    EXPECT_EQ(skater[5], " ");                 // position byte 0 shows as a blank
    EXPECT_EQ(skater[6], "DEFGHIJKLMNOPQRS");  // bytes 3..18, the field's end
    EXPECT_EQ(skater[7], "\u263A\u2302\u00E9");
    EXPECT_EQ(skater[8], "2");
    EXPECT_EQ(skater[9], std::to_string(5 * 200 + 25));
    for (std::size_t k = 23; k < 28; ++k) {
        EXPECT_EQ(skater[k], "") << "goalie column " << k;
    }
    EXPECT_NE(lines[2].find("\"O\"\"Ne,il\""), std::string::npos) << lines[2];

    const std::vector<std::string> goalie = splitFields(lines[23]);
    ASSERT_EQ(goalie.size(), 28u);
    EXPECT_EQ(goalie[0] + goalie[2] + goalie[3], "123goalie");
    EXPECT_EQ(goalie[8], "255");
    for (std::size_t k : {12, 13, 14, 15, 16, 19, 20, 21, 22}) {  // PW..PA, AR..FO
        EXPECT_EQ(goalie[k], "") << "skater-only column " << k;
    }
    // WT of a goalie is his byte 8, which a skater does not rate.
    EXPECT_EQ(goalie[11], std::to_string(5 * d.att[440 + 8] + 25));
    EXPECT_EQ(splitFields(lines[630])[0] + "/" + splitFields(lines[630])[2], "26/24");
}

TEST(CsvImport, UnchangedExportLeavesEveryByte) {
    for (bool awkward : {false, true}) {
        DemoDir d;
        if (awkward) {
            writeAwkwardDemo(d);
        }
        const std::string file = d.dir.file("roster.csv");
        ASSERT_EQ(csv({"export", d.dir.path(), "-o", file}).code, 0);
        const CsvRun r = csv({"import", d.dir.path(), file});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(d.untouched()) << "awkward " << awkward;
        const std::string nothing = "Nothing to change: ATT.DB and KEY.DB are left as they were.\n";
        EXPECT_EQ(r.out, nothing);
        EXPECT_EQ(csv({"import", d.dir.path(), file, "--dry-run"}).out, nothing);
    }
}

TEST(CsvImport, OneRatingChangesOneByteOfAttDb) {
    struct Case {
        const char* row;        // team, player
        const char* column;     // the rating's heading
        std::size_t attOffset;  // its byte in ATT.DB, from the file layout
    };
    const Case cases[] = {
        {"2,5", "FO", 472 + 4 * 20 + 19},  // team 2 starts at byte 472
        {"1,24", "WT", 22 * 20 + 16 + 8},  // team 1's second goalie
        {"26,1", "SP", 11904 + 1},         // team 26 starts at byte 11,904
    };
    for (const Case& c : cases) {
        DemoDir d;
        const int raw = d.att[c.attOffset];
        const int next = raw == 15 ? 14 : raw + 1;  // a rating the game uses
        const std::string text = std::string("team,player,") + c.column + "\r\n" + c.row + "," +
                                 std::to_string(5 * next + 25) + "\r\n";
        const CsvRun r = csv({"import", d.dir.path(), d.csvFile(text)});
        ASSERT_EQ(r.code, 0) << r.err;
        Bytes expected = d.att;
        expected[c.attOffset] = static_cast<std::uint8_t>(next);
        EXPECT_EQ(d.attNow(), expected) << c.row << " " << c.column;
        EXPECT_EQ(d.keyNow(), d.key);
    }
}

TEST(CsvImport, NamesAreStoredAsTheEditorStoresATypedName) {
    DemoDir d;
    // Team 1 player 3: KEY record 3.
    const std::string text =
        "team,player,first_name,last_name,number,position,hand\r\n"
        "1,3,Ren\xC3\xA9,D\xC3\xA9,7,L,R\r\n";
    const CsvRun r = csv({"import", d.dir.path(), d.csvFile(text)});
    ASSERT_EQ(r.code, 0) << r.err;

    KeyRecord key;
    std::copy_n(d.key.begin() + 2 * 52, 52, key.bytes.begin());
    storeName(key, std::string("Ren\x82 D\x82", 7));  // é is code 130
    key.bytes[kNumberByte] = 7;
    key.bytes[kPositionByte] = 'L';
    Bytes expected = d.key;
    std::copy(key.bytes.begin(), key.bytes.end(), expected.begin() + 2 * 52);
    EXPECT_EQ(d.keyNow(), expected);
    EXPECT_EQ(d.keyNow()[2 * 52 + kFirstNameByte + 3], 130);

    Bytes expectedAtt = d.att;
    expectedAtt[2 * 20] = 0;  // hand R
    EXPECT_EQ(d.attNow(), expectedAtt);
}

TEST(CsvImport, RejectsBadRowsWithTheirLineAndColumnAndWritesNothing) {
    struct Case {
        const char* column;  // the fourth heading, after team, player and number
        const char* rows;    // from line 3, after a good row that changes player 1
        const char* where;
    };
    const Case cases[] = {
        {"hand", "27,1,,", "line 3, column 1 (team)"},
        {"hand", "1,25,,", "line 3, column 2 (player)"},
        {"hand", "1,1,,", "line 3, column 2 (player)"},  // already on line 2
        {"hand", "1,2,5", "line 3:"},                    // a field short
        {"hand", "1,2,256,", "line 3, column 3 (number)"},
        {"hand", "1,2,-1,", "line 3, column 3 (number)"},
        {"kind", "1,23,,skater", "line 3, column 4 (kind)"},
        {"team_name", "1,2,,Buffalo", "line 3, column 4 (team_name)"},
        {"position", "1,2,,CD", "line 3, column 4 (position)"},
        {"position", "1,2,,\xE2\x82\xAC", "line 3, column 4 (position)"},  // the euro sign
        {"first_name", "1,2,,Abcdefghijklmnop", "line 3, column 4 (first_name)"},
        {"last_name", "1,2,,Abcdefghijklmno", "line 3, column 4 (last_name)"},
        {"last_name", "1,2,,\xC5\x81uk", "line 3, column 4 (last_name)"},  // L with stroke
        {"last_name", "1,2,,\xC3", "line 3, column 4 (last_name)"},        // not UTF-8
        {"last_name", "1,2,,\"Two\nlines\"", "line 3, column 4 (last_name)"},
        {"last_name", "1,2,,\"a\nb\"\r\n1,3,,Abcdefghijklmno", "line 5, column 4 (last_name)"},
        {"hand", "1,2,,X", "line 3, column 4 (hand)"},
        {"SP", "1,2,,62", "line 3, column 4 (SP)"},
        {"SP", "1,2,,1305", "line 3, column 4 (SP)"},
        {"SP", "1,2,,20", "line 3, column 4 (SP)"},
        {"GL", "1,2,,50", "line 3, column 4 (GL)"},
        {"PW", "1,23,,50", "line 3, column 4 (PW)"},
        {"XX", "1,2,,", "line 1, column 4:"},
        {"team", "1,2,,1", "line 1, column 4 (team)"},
        {"first_name", "1,2,,\"a\nb\"\r\n1,3,,\"x", "line 5, column 4:"},  // never closed
    };
    for (const Case& c : cases) {
        DemoDir d;
        const std::string text = std::string("team,player,number,") + c.column + "\r\n1,1," +
                                 std::to_string((d.key[kNumberByte] + 1) % 256) + ",\r\n" + c.rows +
                                 "\r\n";
        const CsvRun r = csv({"import", d.dir.path(), d.csvFile(text)});
        EXPECT_EQ(r.code, 1) << c.rows;
        EXPECT_NE(r.err.find("roster.csv: " + std::string(c.where)), std::string::npos)
            << c.rows << "\n"
            << r.err;
        EXPECT_TRUE(d.untouched()) << c.rows;
    }
}

TEST(CsvImport, DryRunListsTheChangesAndWritesNothing) {
    DemoDir d;
    const std::string oldFirst(reinterpret_cast<const char*>(&d.key[52 + kFirstNameByte]));
    const int oldRating = 5 * d.att[20 + 5] + 25;  // team 1 player 2, CH at byte 5
    const int newRating = oldRating == 25 ? 30 : 25;
    const std::string text =
        "first_name,CH,player,team\r\n\"Al, \"\"Jr\"\"\"," + std::to_string(newRating) + ",2,1\r\n";
    const CsvRun r = csv({"import", d.dir.path(), d.csvFile(text), "--dry-run"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string player = "Boston #" + std::to_string(d.key[52 + kNumberByte]) + " " +
                               oldFirst + " " +
                               reinterpret_cast<const char*>(&d.key[52 + kLastNameByte]);
    EXPECT_EQ(r.out, player + ": first name \"" + oldFirst + "\" -> \"Al, \"Jr\"\"\n" + player +
                         ": CH " + std::to_string(oldRating) + " -> " + std::to_string(newRating) +
                         "\n" +
                         "Note: 1 name with characters the editor cannot type (it types A-Z and "
                         "a-z), which the game may not show: \"Al, \"Jr\"\".\n" +
                         "Dry run: 2 fields in 1 player would change; nothing written.\n");
    EXPECT_TRUE(d.untouched());

    // The same file without --dry-run stores the quoted name as it reads.
    ASSERT_EQ(csv({"import", d.dir.path(), d.dir.file("roster.csv")}).code, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.keyNow()[52 + kFirstNameByte])),
              "Al, \"Jr\"");
}

TEST(CsvImport, AFailedWriteIsReportedWithExitCode1) {
    struct Case {
        const char* label;
        int test::FaultyFileOps::*fault;
        int nth;
        bool backups;
        const char* message;
    };
    // The open of the lock file, start-up's look for a journal, loading's two
    // opens of each file and the look for a recovery file come first: the
    // eighth open is the one of ATT.DB for writing, the ninth KEY.DB's. The
    // first write is the lock's record of its holder; with backups, the
    // second write and the first flush are those of the generation's
    // ATT.DB; without, of the journal, whose loss stops the save.
    const Case cases[] = {
        {"open for writing", &test::FaultyFileOps::failOpen, 9, false, "Write error!"},
        {"write", &test::FaultyFileOps::failWrite, 3, false, "Write error!"},
        {"flush", &test::FaultyFileOps::failFlush, 2, false, "Write error!"},
        {"backup write", &test::FaultyFileOps::failWrite, 2, true, "kept as a generation"},
    };
    for (const Case& c : cases) {
        DemoDir d;
        // One change, so that there is something to write.
        const std::string file = d.csvFile("team,player,number\r\n1,1," +
                                           std::to_string(d.key[kNumberByte] ^ 1) + "\r\n");
        test::FaultyFileOps ops;
        ops.*c.fault = c.nth;
        std::vector<std::string> args = {"import", d.dir.path(), file};
        if (!c.backups) {
            args.emplace_back("--no-backup");
        }
        const CsvRun r = csv(args, ops);
        EXPECT_EQ(r.code, 1) << c.label;
        EXPECT_EQ(r.out, "") << c.label << ": no change is listed as made";
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
        EXPECT_TRUE(std::any_of(ops.opened.begin(), ops.opened.end(),
                                [](const auto& o) { return o.second != OpenMode::readOnly; }))
            << c.label << ": the fault must hit the save, not the load";
    }
}

}  // namespace
}  // namespace rink
