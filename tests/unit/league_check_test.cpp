// The league check: each kind of row the game or the editor treats oddly,
// as rinkwrt-csv check lists it, and the note of an import that brings in a
// jersey number worn twice.
#include "roster/league_check.h"

#include <gtest/gtest.h>

#include <string>

#include "support/csv_fixture.h"

namespace rink {
namespace {

using test::csv;
using test::CsvRun;
using test::DemoDir;

constexpr std::size_t kKeySize = 52;

std::string field(const test::Bytes& key, int slot, std::size_t byte) {
    return reinterpret_cast<const char*>(&key[(slot - 1) * kKeySize + byte]);
}
std::string label(const test::Bytes& key, int slot) {
    return "Boston #" + std::to_string(key[(slot - 1) * kKeySize + kNumberByte]) + " " +
           field(key, slot, kFirstNameByte) + " " + field(key, slot, kLastNameByte);
}

TEST(LeagueCheck, ListsEachKindOfOddRowAndExitsWith1) {
    DemoDir d;
    test::Bytes& key = d.key;
    key[kKeySize + kNumberByte] = key[kNumberByte];  // player 2 wears player 1's number
    key[2 * kKeySize + kPositionByte] = 'G';         // skater 3 marked as a goalie
    key[22 * kKeySize + kPositionByte] = 'D';        // goalie (player 23) marked as a skater
    d.att[3 * 20 + 1] = 16;                          // skater 4: SP one past the scale
    d.att[22 * 20 + 16 + 1] = 99;                    // goalie 2 (player 24): GL
    key[4 * kKeySize + kLastNameByte] = '\'';        // skater 5: a name with an apostrophe
    d.store();
    const std::string number = std::to_string(key[kNumberByte]);
    const std::string lastFive = field(key, 5, kLastNameByte);
    const std::string expected =
        label(key, 1) + ": number " + number + " is also worn by " + field(key, 2, kFirstNameByte) +
        " " + field(key, 2, kLastNameByte) + "\n" + label(key, 2) + ": number " + number +
        " is also worn by " + field(key, 1, kFirstNameByte) + " " + field(key, 1, kLastNameByte) +
        "\n" + label(key, 3) + ": position G on a skater's row; F2 refuses him\n" + label(key, 4) +
        ": SP byte 16 is outside the scale 0..15\n" + label(key, 5) +
        ": a name the editor cannot type or show\n" + label(key, 23) +
        ": position D on a goalie's row; F2 refuses him\n" + label(key, 24) +
        ": GL byte 99 is outside the scale 0..15\n";
    const CsvRun r = csv({"check", d.dir.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(d.untouched());
}

TEST(LeagueCheck, DemoDatabasesHaveNoFindings) {
    for (unsigned seed : {1u, 2u, 7u}) {
        test::TempDir dir;
        dir.writeDemo(seed);
        const CsvRun r = csv({"check", dir.path()});
        EXPECT_EQ(r.code, 0) << seed << r.out;
        EXPECT_EQ(r.out, "Nothing found.\n");
    }
}

TEST(LeagueCheck, TroubleAndBadUsageExitWith2) {
    test::TempDir empty;
    const CsvRun missing = csv({"check", empty.path()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("File ATT.DB not found"), std::string::npos);
    EXPECT_EQ(csv({"check"}).code, 2);
    EXPECT_EQ(csv({"check", empty.path(), empty.path()}).code, 2);
}

TEST(LeagueCheck, AnImportNamesTheDuplicatesItBringsIn) {
    DemoDir d;
    // Team 1 players 1 and 2 share one number already; players 3 and 4 are
    // given player 5's.
    d.key[kKeySize + kNumberByte] = d.key[kNumberByte];
    d.store();
    const int five = d.key[4 * kKeySize + kNumberByte];
    const std::string text = "team,player,number\r\n1,3," + std::to_string(five) + "\r\n1,4," +
                             std::to_string(five) + "\r\n1,1," +
                             std::to_string(d.key[kNumberByte]) + "\r\n";
    const std::string file = d.csvFile(text);
    const std::string note =
        "New duplicate: Boston #" + std::to_string(five) + " is worn by " +
        field(d.key, 3, kFirstNameByte) + " " + field(d.key, 3, kLastNameByte) + ", " +
        field(d.key, 4, kFirstNameByte) + " " + field(d.key, 4, kLastNameByte) + ", " +
        field(d.key, 5, kFirstNameByte) + " " + field(d.key, 5, kLastNameByte) + "\n";
    for (const bool dryRun : {true, false}) {
        const CsvRun r = dryRun ? csv({"import", d.dir.path(), file, "--dry-run"})
                                : csv({"import", d.dir.path(), file});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
        // The one the files had before is no news.
        EXPECT_EQ(r.out.find("New duplicate: Boston #" + std::to_string(d.key[kNumberByte]) + " "),
                  std::string::npos)
            << r.out;
    }
}

TEST(LeagueCheck, FindingsComeTeamByTeamAndGoToTheirPlayer) {
    RosterDatabase db;
    test::loadDemoInto(db);
    EXPECT_TRUE(checkLeague(db).empty());
    const int slot = keyBaseOf(5) + 24;  // Detroit's last player, a goalie
    db.key(slot).bytes[kPositionByte] = 'L';
    db.key(keyBaseOf(2) + 1).bytes[kFirstNameEnd] = 'x';  // no NUL left in the first name
    for (std::size_t i = kFirstNameByte; i <= kFirstNameEnd; ++i) {
        db.key(keyBaseOf(2) + 1).bytes[i] = 'x';
    }
    const std::vector<Finding> found = checkLeague(db);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].team, 2);
    EXPECT_EQ(found[0].kind, FindingKind::untypableName);
    EXPECT_EQ(found[0].keySlot, keyBaseOf(2) + 1);
    EXPECT_EQ(found[1].team, 5);
    EXPECT_EQ(found[1].player, 24);
    EXPECT_EQ(found[1].keySlot, slot);
    EXPECT_EQ(found[1].kind, FindingKind::skaterLetterOnGoalie);
}

}  // namespace
}  // namespace rink
