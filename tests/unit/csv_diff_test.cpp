// rinkwrt-csv diff: two databases, or one against its backups, in lines that
// name each player by team, number and name, a swap as one line, and the
// bytes that hold no field only on request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cp437/cp437_text.h"
#include "edit/swap.h"
#include "roster/records.h"
#include "support/csv_fixture.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"
#include "tools/csv/roster_diff.h"
#include "tools/csv/roster_fields.h"

namespace rink {
namespace {

using test::Bytes;
using test::csv;
using test::DemoDir;

constexpr std::size_t kGoalie1 = 22 * 20;  // team 1's first goalie (player 23) in ATT.DB
constexpr std::size_t kTeam2Att = 472;     // team 2's first skater in ATT.DB

std::string rating(std::uint8_t raw) {
    return std::to_string(5 * raw + 25);
}

std::string text(const Bytes& key, std::size_t at) {
    const auto begin = key.begin() + static_cast<std::ptrdiff_t>(at);
    return utf8FromCp437(
        {&*begin, static_cast<std::size_t>(std::find(begin, key.end(), 0) - begin)});
}

// KEY.DB record `record` (from 1) of team `team`, as the diff names him.
std::string label(const Bytes& key, const char* team, int record) {
    const std::size_t at = static_cast<std::size_t>(record - 1) * 52;
    std::string l = std::string(team) + " #" + std::to_string(key[at + kNumberByte]);
    for (std::size_t field : {kFirstNameByte, kLastNameByte}) {
        if (const std::string name = text(key, at + field); !name.empty()) {
            l += " " + name;
        }
    }
    return l;
}

// Exchanges two team players as the editor's swap does: the bytes of the
// swap table of their KEY.DB records and their whole ATT.DB records.
void swapPlayers(DemoDir& d, int keyA, int keyB, std::size_t attA, std::size_t attB,
                 std::size_t attSize) {
    for (std::uint8_t b : kSwapByteTable) {
        std::swap(d.key[static_cast<std::size_t>(keyA - 1) * 52 + b],
                  d.key[static_cast<std::size_t>(keyB - 1) * 52 + b]);
    }
    std::swap_ranges(d.att.begin() + static_cast<std::ptrdiff_t>(attA),
                     d.att.begin() + static_cast<std::ptrdiff_t>(attA + attSize),
                     d.att.begin() + static_cast<std::ptrdiff_t>(attB));
}

TEST(CsvDiff, OneLinePerChangeNamingThePlayer) {
    constexpr std::size_t kTrailer = 12376;
    const DemoDir demo;
    const Bytes& att = demo.att;
    const Bytes& key = demo.key;
    const std::string p1 = label(key, "Boston", 1);
    const std::string p2 = label(key, "Boston", 2);
    const std::string g1 = label(key, "Boston", 23);
    const std::size_t firstNul = std::find(key.begin() + 3, key.end(), 0) - key.begin();
    const std::string oneByte = "1 byte outside the fields; --bytes lists them\n";
    struct Case {
        const char* label;
        std::function<void(Bytes& att, Bytes& key)> change;
        std::string out;    // without --bytes
        std::string bytes;  // with --bytes; empty: as `out`
    };
    const Case cases[] = {
        {"equal", [](Bytes&, Bytes&) {}, "No differences.\n", ""},
        // A changed number or name: the player as he was before.
        {"number", [](Bytes&, Bytes& k) { k[1] ^= 1; },
         p1 + ": number " + std::to_string(key[1]) + " -> " + std::to_string(key[1] ^ 1) + "\n",
         ""},
        {"position", [](Bytes&, Bytes& k) { k[52 + 2] = k[52 + 2] == 'D' ? 'C' : 'D'; },
         p2 + ": position \"" + char(key[54]) + "\" -> \"" + (key[54] == 'D' ? 'C' : 'D') + "\"\n",
         ""},
        {"first name", [](Bytes&, Bytes& k) { k[3] = 'Q'; },
         p1 + ": first name \"" + text(key, 3) + "\" -> \"Q" + text(key, 4) + "\"\n", ""},
        {"last name", [](Bytes&, Bytes& k) { k[kLastNameByte + 1] = 0; },
         p1 + ": last name \"" + text(key, kLastNameByte) + "\" -> \"" +
             text(key, kLastNameByte).substr(0, 1) + "\"\n",
         ""},
        {"hand", [](Bytes& a, Bytes&) { a[kGoalie1] ^= 1; },
         g1 + ": hand " + (att[kGoalie1] ? "L" : "R") + " -> " + (att[kGoalie1] ? "R" : "L") + "\n",
         ""},
        {"skater rating", [](Bytes& a, Bytes&) { a[19] ^= 1; },
         p1 + ": FO " + rating(att[19]) + " -> " + rating(att[19] ^ 1) + "\n", ""},
        {"goalie rating", [](Bytes& a, Bytes&) { a[kGoalie1 + 8] ^= 1; },
         g1 + ": WT " + rating(att[kGoalie1 + 8]) + " -> " + rating(att[kGoalie1 + 8] ^ 1) + "\n",
         ""},
        // Bytes that hold no field: counted, and listed with --bytes.
        {"skater byte", [](Bytes& a, Bytes&) { a[20 + 8] ^= 1; }, oneByte,
         p2 + ": ATT.DB byte 8: " + std::to_string(att[28]) + " -> " + std::to_string(att[28] ^ 1) +
             "\n"},
        {"goalie byte", [](Bytes& a, Bytes&) { a[kGoalie1 + 9] ^= 1; }, oneByte,
         g1 + ": ATT.DB byte 9: " + std::to_string(att[kGoalie1 + 9]) + " -> " +
             std::to_string(att[kGoalie1 + 9] ^ 1) + "\n"},
        {"key byte", [](Bytes&, Bytes& k) { k[40] ^= 1; }, oneByte,
         p1 + ": KEY.DB byte 40: " + std::to_string(key[40]) + " -> " +
             std::to_string(key[40] ^ 1) + "\n"},
        {"after the NUL", [firstNul](Bytes&, Bytes& k) { k[firstNul + 1] ^= 1; }, oneByte,
         p1 + ": KEY.DB byte " + std::to_string(firstNul + 1) + ": " +
             std::to_string(key[firstNul + 1]) + " -> " + std::to_string(key[firstNul + 1] ^ 1) +
             "\n"},
        {"trailer", [](Bytes& a, Bytes&) { a[kTrailer + 20 + 3] ^= 1; }, oneByte,
         "ATT.DB record 632, byte 3: " + std::to_string(att[kTrailer + 23]) + " -> " +
             std::to_string(att[kTrailer + 23] ^ 1) + "\n"},
        {"key record",
         [](Bytes&, Bytes& k) {
             k[639 * 52 + 5] ^= 1;
             k[639 * 52 + 6] ^= 1;
         },
         "2 bytes outside the fields; --bytes lists them\n",
         "KEY.DB record 640, byte 5: " + std::to_string(key[639 * 52 + 5]) + " -> " +
             std::to_string(key[639 * 52 + 5] ^ 1) +
             "\nKEY.DB record 640, byte 6: " + std::to_string(key[639 * 52 + 6]) + " -> " +
             std::to_string(key[639 * 52 + 6] ^ 1) + "\n"},
        {"field and byte",
         [](Bytes& a, Bytes& k) {
             a[19] ^= 1;
             k[40] ^= 1;
         },
         p1 + ": FO " + rating(att[19]) + " -> " + rating(att[19] ^ 1) +
             "\nand 1 byte outside the fields; --bytes lists them\n",
         p1 + ": FO " + rating(att[19]) + " -> " + rating(att[19] ^ 1) + "\n" + p1 +
             ": KEY.DB byte 40: " + std::to_string(key[40]) + " -> " + std::to_string(key[40] ^ 1) +
             "\n"},
        {"length", [](Bytes& a, Bytes&) { a.resize(12470); },
         "ATT.DB: 12480 bytes -> 12470 bytes\n", ""},
    };
    ASSERT_LT(firstNul + 1, kFirstNameEnd + 1u)
        << "the demo's first name must leave a byte after its NUL";
    for (const Case& c : cases) {
        DemoDir changed;
        c.change(changed.att, changed.key);
        changed.store();
        for (bool bytes : {false, true}) {
            std::vector<std::string> args = {"diff", demo.dir.path(), changed.dir.path()};
            if (bytes) {
                args.emplace_back("--bytes");
            }
            const test::CsvRun r = csv(args);
            const std::string label = std::string(c.label) + (bytes ? " --bytes" : "");
            EXPECT_EQ(r.code, std::string(c.label) == "equal" ? 0 : 1) << label << ": " << r.err;
            EXPECT_EQ(r.out, bytes && !c.bytes.empty() ? c.bytes : c.out) << label;
            EXPECT_EQ(r.err, "") << label;
        }
    }
}

// Swaps as the editor makes them, within a team and across teams, alone and
// with later changes of the moved players: one line for the swap, then the
// moved player's own changes, compared with his record before the swap.
TEST(CsvDiff, ASwapIsOneLine) {
    const DemoDir demo;
    const Bytes& key = demo.key;
    const Bytes& att = demo.att;
    // Team 2 has 22 skaters; its first goalie is KEY.DB record 47.
    constexpr std::size_t kTeam2Goalie1 = kTeam2Att + 22 * 20;
    struct Case {
        const char* label;
        std::function<void(DemoDir&)> change;
        std::string out;
    };
    const Case cases[] = {
        {"skaters of a team", [](DemoDir& d) { swapPlayers(d, 1, 2, 0, 20, 20); },
         label(key, "Boston", 1) + " <-> " + label(key, "Boston", 2) + "\n"},
        {"skaters across teams",
         [](DemoDir& d) { swapPlayers(d, 3, 24 + 5, 2 * 20, kTeam2Att + 4 * 20, 20); },
         label(key, "Boston", 3) + " <-> " + label(key, "Buffalo", 29) + "\n"},
        {"goalies across teams",
         [](DemoDir& d) { swapPlayers(d, 24, 47, kGoalie1 + 16, kTeam2Goalie1, 16); },
         label(key, "Boston", 24) + " <-> " + label(key, "Buffalo", 47) + "\n"},
        {"swap, then a rating and a number",
         [](DemoDir& d) {
             swapPlayers(d, 3, 24 + 5, 2 * 20, kTeam2Att + 4 * 20, 20);
             d.att[kTeam2Att + 4 * 20 + 1] ^= 1;  // the SP of Boston's player, now in Buffalo
             d.key[2 * 52 + kNumberByte] ^= 1;    // the number of Buffalo's, now in Boston
         },
         label(key, "Boston", 3) + " <-> " + label(key, "Buffalo", 29) + "\n" +
             label(key, "Boston", 3) + ": SP " + rating(att[2 * 20 + 1]) + " -> " +
             rating(att[2 * 20 + 1] ^ 1) + "\n" + label(key, "Buffalo", 29) + ": number " +
             std::to_string(key[28 * 52 + 1]) + " -> " + std::to_string(key[28 * 52 + 1] ^ 1) +
             "\n"},
        {"swap, then a new name",
         [](DemoDir& d) {
             swapPlayers(d, 1, 2, 0, 20, 20);
             d.key[52 + kLastNameByte] = 'Z';  // Boston's player 1, now player 2
         },
         label(key, "Boston", 1) + " <-> " + label(key, "Boston", 2) + "\n" +
             label(key, "Boston", 1) + ": last name \"" + text(key, kLastNameByte) + "\" -> \"Z" +
             text(key, kLastNameByte + 1) + "\"\n"},
    };
    for (const Case& c : cases) {
        DemoDir swapped;
        c.change(swapped);
        swapped.store();
        for (const char* bytes : {"", "--bytes"}) {
            std::vector<std::string> args = {"diff", demo.dir.path(), swapped.dir.path()};
            if (*bytes != '\0') {
                args.emplace_back(bytes);
            }
            const test::CsvRun r = csv(args);
            EXPECT_EQ(r.code, 1) << c.label << ": " << r.err;
            // What moved with the players and what stayed with the slots are no byte changes.
            EXPECT_EQ(r.out, c.out) << c.label << " " << bytes;
        }
    }
    // Only a slot's own bytes (KEY.DB 0 and 34..39) stay: after a swap a change there is its own.
    DemoDir slotByte;
    swapPlayers(slotByte, 1, 2, 0, 20, 20);
    slotByte.key[52 + 34] ^= 1;
    slotByte.store();
    EXPECT_EQ(csv({"diff", demo.dir.path(), slotByte.dir.path(), "--bytes"}).out,
              label(key, "Boston", 1) + " <-> " + label(key, "Boston", 2) + "\n" +
                  label(key, "Boston", 2) + ": KEY.DB byte 34: " + std::to_string(key[52 + 34]) +
                  " -> " + std::to_string(key[52 + 34] ^ 1) + "\n");
}

// The editor's own swap, across teams, is the one line too.
TEST(CsvDiff, TheEditorsSwapIsOneLine) {
    test::EditorFixture f;
    const RosterDatabase before = f.state->db;
    // Team 1's player 3 (row 5) marked, four teams on, team 5's player 5 (row 7).
    test::playScript(f.backend, "{LP 10 5}|{F2}|{PD}{PD}{PD}{PD}|{LP 10 7}|{F2}|");
    f.run();
    ASSERT_FALSE(swapPending(f.state->swap));
    const std::vector<DiffLine> lines = diffRosters(before, f.state->db);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, playerLabel(before, {1, 3}) + " <-> " + playerLabel(before, {5, 5}));
    EXPECT_TRUE(lines[0].text.starts_with("Boston #")) << lines[0].text;
    EXPECT_NE(lines[0].text.find(" <-> Detroit #"), std::string::npos) << lines[0].text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The import's dry run and its summary after the write list a change in the
// words of the diff.
TEST(CsvDiff, TheImportUsesTheSameWords) {
    DemoDir d;
    d.att[1] = 5;  // SP 50
    d.store();
    const std::string file = d.csvFile("team,player,SP,number\r\n1,1,60,\r\n2,3,,42\r\n");
    const test::CsvRun dryRun = csv({"import", d.dir.path(), file, "--dry-run"});
    ASSERT_EQ(dryRun.code, 0) << dryRun.err;
    const test::CsvRun imported = csv({"import", d.dir.path(), file});
    ASSERT_EQ(imported.code, 0) << imported.err;
    std::vector<std::string> listed = linesOf(dryRun.out);
    listed.pop_back();  // the summary
    EXPECT_EQ(listed,
              (std::vector<std::string>{label(d.key, "Boston", 1) + ": SP 50 -> 60",
                                        label(d.key, "Buffalo", 27) + ": number " +
                                            std::to_string(d.key[26 * 52 + 1]) + " -> 42"}));
    std::vector<std::string> afterWrite = linesOf(imported.out);
    afterWrite.pop_back();
    EXPECT_EQ(afterWrite, listed);

    DemoDir original;
    original.att[1] = 5;
    original.store();
    const test::CsvRun diff = csv({"diff", original.dir.path(), d.dir.path()});
    EXPECT_EQ(linesOf(diff.out), listed);
}

// Against a generation: the newest unless one is named, 0 or "original"
// for the original; none kept yet, or one that is not there, is trouble.
TEST(CsvDiff, AgainstAGenerationAndWhenSomethingIsMissing) {
    DemoDir d;
    const test::CsvRun none = csv({"diff", d.dir.path(), "--backup"});
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("no generation has been kept here"), std::string::npos) << none.err;

    // Two imports: the original holds the demo's files, generation 1 the first import's.
    const int speed = std::stoi(rating(d.att[1]));
    const int first = speed == 95 ? 90 : 95;
    const int second = first == 95 ? 90 : 95;
    for (const int value : {first, second}) {
        const std::string file = d.csvFile("team,player,SP\n1,1," + std::to_string(value) + "\n");
        ASSERT_EQ(csv({"import", d.dir.path(), file}).code, 0);
    }
    const auto change = [](int from, int to) {
        return std::to_string(from) + " -> " + std::to_string(to);
    };
    const test::CsvRun newest = csv({"diff", d.dir.path(), "--backup"});
    EXPECT_EQ(newest.code, 1);
    EXPECT_EQ(newest.out, label(d.key, "Boston", 1) + ": SP " + change(first, second) + "\n");
    for (const char* original : {"0", "original"}) {
        const test::CsvRun r = csv({"diff", d.dir.path(), "--backup", original});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find(change(speed, second)), std::string::npos) << r.out;
    }
    const test::CsvRun missing = csv({"diff", d.dir.path(), "--backup", "7"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("no generation 7"), std::string::npos) << missing.err;

    test::TempDir empty;
    EXPECT_EQ(csv({"diff", d.dir.path(), empty.path()}).code, 2);
    EXPECT_EQ(csv({"diff", d.dir.path()}).code, 2);
    EXPECT_EQ(csv({"diff", d.dir.path(), d.dir.path(), "--byte"}).code, 2);
}

}  // namespace
}  // namespace rink
