// What the import takes without --raw and with it, what it says after its
// work, and the files spreadsheets write: other separators, other character
// sets, byte order marks, and names that a spreadsheet would run as formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "roster/generations.h"
#include "roster/records.h"
#include "support/csv_fixture.h"

namespace rink {
namespace {

using test::csv;
using test::DemoDir;

// Team 1's player 1 is a skater, player 23 a goalie; the demo gives every
// skater a position of D, C, R or L and every goalie G. Without --raw the
// import takes every value the editor can write, and only those.
TEST(CsvGuardRails, OnlyValuesTheEditorWritesUnlessRaw) {
    struct Case {
        const char* column;
        const char* player;
        const char* value;
        const char* refusal;  // without --raw; empty: taken
        bool rawTakesIt;
    };
    const Case cases[] = {
        {"SP", "1", "25", "", true},
        {"SP", "1", "100", "", true},
        {"SP", "1", "33", "the nearest are 30 and 35", false},
        {"SP", "1", "97", "the nearest are 95 and 100", false},
        {"SP", "1", "105", "the nearest is 100; --raw stores it", true},
        {"SP", "1", "1300", "the nearest is 100; --raw stores it", true},
        {"SP", "1", "1305", "the nearest is 100", false},
        {"SP", "1", "20", "the nearest is 25", false},
        {"SP", "1", "0", "the nearest is 25", false},
        {"SP", "1", "fast", "25 to 100 in steps of 5", false},
        // A spreadsheet's spelling of a rating of the scale is named for what
        // it is, not taken for a value off the scale.
        {"SP", "1", "25.0", "not a whole number: it has a decimal point (write 25); a rating",
         false},
        {"SP", "1", " 65",
         "not a whole number: it has a blank before or after the digits (write 65)", false},
        {"SP", "1", "65 ", "(write 65)", false},
        {"SP", "1", "62.5", "not a whole number: it has a decimal part; a rating", false},
        {"SP", "1", "-5", "not a whole number; a rating the game uses is one of 25 to 100", false},
        {"GL", "23", "85", "", true},
        {"GL", "23", "86", "the nearest are 85 and 90", false},
        {"number", "1", "0", "", true},
        {"number", "1", "99", "", true},
        {"number", "1", "100", "from 0 to 99; --raw stores it", true},
        {"number", "1", "255", "from 0 to 99; --raw stores it", true},
        {"number", "1", "256", "from 0 to 99", false},
        {"number", "1", "7.0",
         "it has a decimal point (write 7); a jersey number is one from 0 to 99", false},
        {"number", "1", "#7", "not a whole number; a jersey number", false},
        {"position", "1", "D", "", true},
        {"position", "1", "L", "", true},
        // The editor's position cycle gives any row any of the five letters.
        {"position", "1", "G", "", true},
        {"position", "1", "d", "not a position (D, C, R, L or G); --raw", true},
        {"position", "23", "G", "", true},
        {"position", "23", "C", "", true},
        {"position", "1", "CD", "not a position", false},
        {"hand", "1", "L", "", true},
        {"hand", "23", "R", "", true},
        {"hand", "1", "2", "not a hand (L or R)", true},
        {"hand", "1", "256", "not a hand (L or R)", false},
    };
    for (const Case& c : cases) {
        for (bool raw : {false, true}) {
            DemoDir d;
            // Every refused value differs from the demo's, so none passes as unchanged.
            const std::string row = std::string("1,") + c.player + ",";
            const std::string file =
                d.csvFile(std::string("team,player,") + c.column + "\r\n" + row + c.value + "\r\n");
            std::vector<std::string> args = {"import", d.dir.path(), file, "--dry-run"};
            if (raw) {
                args.push_back("--raw");
            }
            const test::CsvRun r = csv(args);
            const std::string label = std::string(c.column) + " " + c.value + (raw ? " raw" : "");
            const bool taken = raw ? c.rawTakesIt : *c.refusal == '\0';
            EXPECT_EQ(r.code, taken ? 0 : 1) << label << ": " << r.err;
            if (!raw && !taken) {
                EXPECT_NE(r.err.find(std::string("(") + c.column + "): \"" + c.value + "\""),
                          std::string::npos)
                    << label << ": " << r.err;
                EXPECT_NE(r.err.find(c.refusal), std::string::npos) << label << ": " << r.err;
            }
            EXPECT_TRUE(d.untouched()) << label;
        }
    }
}

TEST(CsvGuardRails, ARawValueIsStoredAndExportedAsItStands) {
    DemoDir d;
    const std::string file =
        d.csvFile("team,player,SP,number,position,hand\r\n1,1,1300,255,G,7\r\n");
    const test::CsvRun r = csv({"import", d.dir.path(), file, "--raw"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(d.attNow()[1], 255);
    EXPECT_EQ(d.attNow()[kHandByte], 7);
    EXPECT_EQ(d.keyNow()[kNumberByte], 255);
    EXPECT_EQ(d.keyNow()[kPositionByte], 'G');
    // Unchanged, the odd values go through an import without --raw.
    const std::string again = d.dir.file("again.csv");
    ASSERT_EQ(csv({"export", d.dir.path(), "-o", again}).code, 0);
    EXPECT_EQ(csv({"import", d.dir.path(), again}).code, 0);
}

// Another spelling of the value in the file is no change: no line, no write.
TEST(CsvGuardRails, AnotherSpellingOfTheSameValueChangesNothing) {
    DemoDir d;
    const std::string hand = d.att[kHandByte] == 1 ? "1" : "0";
    const std::string rating = "0" + std::to_string(5 * d.att[1] + 25);
    const std::string file =
        d.csvFile("team,player,number,hand,SP\r\n1,1,0" + std::to_string(d.key[kNumberByte]) + "," +
                  hand + "," + rating + "\r\n");
    const test::CsvRun r = csv({"import", d.dir.path(), file, "--raw"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Nothing to change: ATT.DB and KEY.DB are left as they were.\n");
    EXPECT_TRUE(d.untouched());
    EXPECT_FALSE(std::filesystem::exists(d.dir.file("ATT.BAK")));
}

TEST(CsvGuardRails, OneSummaryLineAfterTheWork) {
    struct Case {
        const char* rows;
        const char* option;  // "" for none
        const char* out;     // the last line
        bool backups;
    };
    const Case cases[] = {
        {"1,1,25,L\r\n1,2,30,\r\n", "",
         "Imported: 3 fields in 2 players changed; ATT.DB and KEY.DB written, as they were before "
         "kept as generation 0, the original (rinkwrt-csv backups DIR lists them).\n",
         true},
        {"1,1,25,L\r\n1,2,30,\r\n", "--dry-run",
         "Dry run: 3 fields in 2 players would change; nothing written.\n", false},
        {"1,1,25,\r\n", "--no-backup",
         "Imported: 1 field in 1 player changed; ATT.DB and KEY.DB written; no generation kept.\n",
         false},
        {"", "--dry-run", "Nothing to change: ATT.DB and KEY.DB are left as they were.\n", false},
        {"", "", "Nothing to change: ATT.DB and KEY.DB are left as they were.\n", false},
    };
    for (const Case& c : cases) {
        DemoDir d;
        // Ratings and a position that differ from the demo's, whatever they are.
        d.att[1] = 5;
        d.att[20 + 1] = 5;
        d.key[kPositionByte] = 'D';
        d.store();
        const std::string file = d.csvFile(std::string("team,player,SP,position\r\n") + c.rows);
        std::vector<std::string> args = {"import", d.dir.path(), file};
        if (*c.option != '\0') {
            args.emplace_back(c.option);
        }
        const test::CsvRun r = csv(args);
        const std::string label = std::string(c.rows) + c.option;
        ASSERT_EQ(r.code, 0) << label << ": " << r.err;
        std::string out = c.out;
        if (const std::size_t at = out.find("DIR"); at != std::string::npos) {
            out.replace(at, 3, d.dir.path());
        }
        EXPECT_TRUE(r.out.ends_with(out)) << label << ": " << r.out;
        EXPECT_EQ(d.untouched(), std::string(c.option) == "--dry-run" || *c.rows == '\0') << label;
        const std::vector<Generation> kept = listGenerations(d.dir.path() + "/", systemFileOps());
        ASSERT_EQ(kept.size(), c.backups ? 1u : 0u) << label;
        if (c.backups) {
            EXPECT_EQ(kept.front().madeBy, MadeBy::import);
            EXPECT_EQ(test::readFileBytes(kept.front().directory + "ATT.DB"), d.att) << label;
            EXPECT_EQ(test::readFileBytes(kept.front().directory + "KEY.DB"), d.key) << label;
        }
    }
}

// A skater whose position was cycled to G, and names the editor could not
// have typed: stored, and the names noted in the summary.
TEST(CsvGuardRails, WhatTheEditorWritesIsTakenAndUntypedNamesNoted) {
    DemoDir d;
    const std::string file = d.csvFile(
        "team,player,position,first_name,last_name\r\n1,1,G,Ann,Vale\r\n1,2,,Jo Ann,O'Neil\r\n"
        "1,3,,Ren\xC3\xA9"
        "e,\r\n");
    const test::CsvRun r = csv({"import", d.dir.path(), file});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(d.keyNow()[kPositionByte], 'G');
    EXPECT_NE(r.out.find("Note: 3 names with characters the editor cannot type (it types A-Z and "
                         "a-z), which the game may not show: \"Jo Ann\", \"O'Neil\", "
                         "\"Ren\xC3\xA9"
                         "e\".\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.keyNow()[52 + kLastNameByte])),
              "O'Neil");
    // Typeable names, and an empty one, are not noted.
    DemoDir plain;
    const test::CsvRun typed = csv({"import", plain.dir.path(),
                                    plain.csvFile("team,player,first_name,last_name\r\n"
                                                  "1,1,Ann,Vale\r\n1,2,,Lind\r\n")});
    ASSERT_EQ(typed.code, 0) << typed.err;
    EXPECT_EQ(typed.out.find("Note:"), std::string::npos) << typed.out;
}

// The text as UTF-16 or UTF-32, with its byte order mark.
std::string encoded(const std::u32string& text, std::size_t unit, bool bigEndian) {
    std::string out;
    const auto put = [&](char32_t u) {
        for (std::size_t i = 0; i < unit; ++i) {
            const std::size_t shift = 8 * (bigEndian ? unit - 1 - i : i);
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    };
    put(0xFEFF);
    for (char32_t ch : text) {
        if (unit == 2 && ch > 0xFFFF) {
            put(0xD800 + ((ch - 0x10000) >> 10));
            put(0xDC00 + ((ch - 0x10000) & 0x3FF));
        } else {
            put(ch);
        }
    }
    return out;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What Windows PowerShell 5 writes with > is read; a spreadsheet's own file,
// or UTF-16 that breaks off, gets one line.
TEST(CsvGuardRails, ByteOrderMarksOfUtf16AndUtf32AndSpreadsheetFiles) {
    struct Encoding {
        const char* name;
        std::size_t unit;
        bool bigEndian;
    };
    const Encoding encodings[] = {
        {"UTF-16 LE", 2, false},
        {"UTF-16 BE", 2, true},
        {"UTF-32 LE", 4, false},
        {"UTF-32 BE", 4, true},
    };
    for (const Encoding& e : encodings) {
        DemoDir d;
        d.att[1] = 5;
        d.store();
        const test::CsvRun r =
            csv({"import", d.dir.path(),
                 d.csvFile(encoded(U"team,player,SP,last_name\r\n1,1,30,Ren\u00E9\r\n", e.unit,
                                   e.bigEndian))});
        ASSERT_EQ(r.code, 0) << e.name << ": " << r.err;
        EXPECT_EQ(d.attNow()[1], 1) << e.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.keyNow()[kLastNameByte])), "Ren\x82")
            << e.name;
        // A character beyond the 16-bit plane comes through whole, to be named.
        const test::CsvRun emoji =
            csv({"import", d.dir.path(),
                 d.csvFile(encoded(U"team,player,last_name\r\n1,1,A\U0001F600\r\n", e.unit,
                                   e.bigEndian))});
        EXPECT_EQ(emoji.code, 1) << e.name;
        EXPECT_NE(
            emoji.err.find("\"A\xF0\x9F\x98\x80\" holds a character that code page 437 lacks"),
            std::string::npos)
            << e.name << ": " << emoji.err;
    }
    struct Refusal {
        const char* label;
        std::string bytes;
        const char* message;
    };
    const std::string utf16 = encoded(U"team,player\r\n1,1\r\n", 2, false);
    const Refusal refusals[] = {
        {"xlsx or ods", std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml",
         "roster.csv is a spreadsheet file (.xlsx or .ods), not CSV: save it as CSV (UTF-8) and "
         "import that; nothing was imported\n"},
        {"xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10),
         "roster.csv is a spreadsheet file (.xls), not CSV"},
        {"UTF-16 cut in a character", utf16 + "1",
         "roster.csv is UTF-16 (little-endian) text with a broken character at byte 38: save it "
         "as CSV (UTF-8)"},
        {"UTF-16 lone surrogate",
         encoded(U"team,player\r\n1,1\r\n", 2, true) + std::string("\xDC\x00", 2),
         "roster.csv is UTF-16 (big-endian) text with a broken character at byte 38"},
        {"UTF-32 beyond Unicode", encoded(U"team", 4, false) + std::string("\0\0\x11\0", 4),
         "roster.csv is UTF-32 (little-endian) text with a broken character at byte 20"},
    };
    for (const Refusal& c : refusals) {
        DemoDir d;
        const test::CsvRun r = csv({"import", d.dir.path(), d.csvFile(c.bytes)});
        EXPECT_EQ(r.code, 1) << c.label;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
        EXPECT_EQ(lineCount(r.err), 1u) << c.label << ": " << r.err;
        EXPECT_TRUE(d.untouched()) << c.label;
    }
}

TEST(CsvGuardRails, TheFirst20ProblemsThenHowManyMore) {
    DemoDir d;
    std::string rows = "team,player,SP\r\n";
    for (int p = 1; p <= 22; ++p) {
        rows += "1," + std::to_string(p) + ",33\r\n";
    }
    rows += "1,23,,\r\n27,1,\r\n1,1,\r\n";  // a field too many, no such team, a second row
    const test::CsvRun r = csv({"import", d.dir.path(), d.csvFile(rows)});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lineCount(r.err), 22u) << r.err;
    EXPECT_NE(r.err.find("roster.csv: line 21, column 3 (SP): \"33\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 22,"), std::string::npos) << r.err;
    EXPECT_TRUE(
        r.err.ends_with("roster.csv: and 5 more problems\n"
                        "rinkwrt-csv: nothing written: 25 problems\n"))
        << r.err;
    EXPECT_TRUE(d.untouched());

    // A first line that names no column of the export is one problem, not one per column.
    const test::CsvRun foreign =
        csv({"import", d.dir.path(), d.csvFile("Name;Team;Age;Goals\r\nAnn;Boston;30;4\r\n")});
    EXPECT_EQ(foreign.code, 1);
    EXPECT_EQ(lineCount(foreign.err), 2u) << foreign.err;
    EXPECT_NE(foreign.err.find("roster.csv: line 1: the first line names none of the export's "
                               "columns"),
              std::string::npos)
        << foreign.err;
}

TEST(CsvGuardRails, SemicolonsAreReadAndTabsNamed) {
    DemoDir d;
    d.att[1] = 5;
    d.store();
    const test::CsvRun semicolons =
        csv({"import", d.dir.path(), d.csvFile("team;player;SP;last_name\r\n1;1;30;\"A;B\"\r\n")});
    ASSERT_EQ(semicolons.code, 0) << semicolons.err;
    EXPECT_EQ(d.attNow()[1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.keyNow()[kLastNameByte])), "A;B");

    const test::CsvRun tabs =
        csv({"import", d.dir.path(), d.csvFile("team\tplayer\tSP\r\n1\t1\t35\r\n")});
    EXPECT_EQ(tabs.code, 1);
    EXPECT_NE(tabs.err.find("roster.csv: line 1: the header line has tabs between its columns"),
              std::string::npos)
        << tabs.err;
    EXPECT_EQ(d.attNow()[1], 1);
}

TEST(CsvGuardRails, Latin1IsNamedWithItsLineAndTheAdvice) {
    DemoDir d;
    // "Renée" as a spreadsheet's Latin-1 export writes it.
    const test::CsvRun r =
        csv({"import", d.dir.path(),
             d.csvFile("team,player,SP,last_name\r\n1,1,,\r\n1,2,,\r\n1,3,40,Ren\xE9"
                       "e\r\n1,4,,Ren\xE9"
                       "e\r\n")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("roster.csv: line 4, column 4 (last_name): \"Ren\\xe9e\" is not UTF-8"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Latin-1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("save it as CSV in UTF-8"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 problem\n"), std::string::npos) << "named once: " << r.err;
    EXPECT_TRUE(d.untouched());
}

TEST(CsvGuardRails, ByteOrderMarkOnRequestAndReadEitherWay) {
    DemoDir d;
    const test::CsvRun plain = csv({"export", d.dir.path()});
    const test::CsvRun marked = csv({"export", "--bom", d.dir.path()});
    ASSERT_EQ(marked.code, 0) << marked.err;
    EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + plain.out);
    EXPECT_FALSE(plain.out.starts_with("\xEF\xBB\xBF"));
    const test::CsvRun r = csv({"import", d.dir.path(), d.csvFile(marked.out)});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(d.untouched());
}

// Names as a downloaded roster may carry them. Each is written with an
// apostrophe in front where a spreadsheet would run it, and comes back as it was.
TEST(CsvGuardRails, FormulasAreExportedAsTextAndComeBackAsTheyWere) {
    struct Case {
        std::string name;
        std::string exported;
    };
    const Case cases[] = {
        {"=1+1", "'=1+1"},
        {"@SUM(9)", "'@SUM(9)"},
        {"-2", "'-2"},
        {"+", "'+"},
        {"'Tis", "''Tis"},
        {"'=x", "''=x"},
        {"''", "'''"},
        {"'", "''"},
        {"O'Neil", "O'Neil"},
        {"Smith", "Smith"},
        {"=cmd|' /C", "'=cmd|' /C"},
    };
    for (const Case& c : cases) {
        DemoDir d;
        std::fill(d.key.begin() + kLastNameByte, d.key.begin() + kLastNameEnd + 1, 0);
        std::copy(c.name.begin(), c.name.end(), d.key.begin() + kLastNameByte);
        d.store();
        const test::CsvRun out = csv({"export", d.dir.path()});
        const std::string row = out.out.substr(out.out.find("\r\n") + 2);
        EXPECT_NE(row.find("," + c.exported + ","), std::string::npos) << c.name << ": " << row;
        const test::CsvRun in = csv({"import", d.dir.path(), d.csvFile(out.out)});
        EXPECT_EQ(in.code, 0) << c.name << ": " << in.err;
        EXPECT_TRUE(d.untouched()) << c.name;
    }
    // A name typed into the CSV with the apostrophe is stored without it.
    DemoDir d;
    ASSERT_EQ(csv({"import", d.dir.path(), d.csvFile("team,player,last_name\r\n1,1,'=2\r\n")}).code,
              0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.keyNow()[kLastNameByte])), "=2");
}

}  // namespace
}  // namespace rink
