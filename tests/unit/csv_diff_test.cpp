// rinkwrt-csv diff: two databases, or one against its backups, field by
// field in the lines of a dry run and byte by byte where no field shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "edit/swap.h"
#include "roster/records.h"
#include "support/csv_fixture.h"

namespace rink {
namespace {

using test::Bytes;
using test::csv;
using test::DemoDir;

std::string rating(std::uint8_t raw) {
    return std::to_string(5 * raw + 25);
}

std::string text(const Bytes& key, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&key[at]));
}

TEST(CsvDiff, OneLinePerChangedFieldOrByte) {
    constexpr std::size_t kGoalie1 = 22 * 20;  // team 1's first goalie (player 23) in ATT.DB
    constexpr std::size_t kTrailer = 12376;
    const DemoDir demo;
    const Bytes& att = demo.att;
    const Bytes& key = demo.key;
    const std::size_t firstNul = std::find(key.begin() + 3, key.end(), 0) - key.begin();
    struct Case {
        const char* label;
        std::function<void(Bytes& att, Bytes& key)> change;
        std::string line;  // empty: the databases are equal
    };
    const Case cases[] = {
        {"equal", [](Bytes&, Bytes&) {}, ""},
        {"number", [](Bytes&, Bytes& k) { k[1] ^= 1; },
         "team 1, player 1, number: " + std::to_string(key[1]) + " -> " +
             std::to_string(key[1] ^ 1)},
        {"position", [](Bytes&, Bytes& k) { k[52 + 2] = k[52 + 2] == 'D' ? 'C' : 'D'; },
         std::string("team 1, player 2, position: \"") + char(key[54]) + "\" -> \"" +
             (key[54] == 'D' ? 'C' : 'D') + "\""},
        {"first name", [](Bytes&, Bytes& k) { k[3] = 'Q'; },
         "team 1, player 1, first_name: \"" + text(key, 3) + "\" -> \"Q" + text(key, 4) + "\""},
        {"last name", [](Bytes&, Bytes& k) { k[kLastNameByte + 1] = 0; },
         "team 1, player 1, last_name: \"" + text(key, kLastNameByte) + "\" -> \"" +
             text(key, kLastNameByte).substr(0, 1) + "\""},
        {"hand", [](Bytes& a, Bytes&) { a[kGoalie1] ^= 1; },
         std::string("team 1, player 23, hand: ") + (att[kGoalie1] ? "L" : "R") + " -> " +
             (att[kGoalie1] ? "R" : "L")},
        {"skater rating", [](Bytes& a, Bytes&) { a[19] ^= 1; },
         "team 1, player 1, FO: " + rating(att[19]) + " -> " + rating(att[19] ^ 1)},
        {"goalie rating", [](Bytes& a, Bytes&) { a[kGoalie1 + 8] ^= 1; },
         "team 1, player 23, WT: " + rating(att[kGoalie1 + 8]) + " -> " +
             rating(att[kGoalie1 + 8] ^ 1)},
        {"skater byte", [](Bytes& a, Bytes&) { a[20 + 8] ^= 1; },
         "team 1, player 2, ATT.DB byte 8: " + std::to_string(att[28]) + " -> " +
             std::to_string(att[28] ^ 1)},
        {"goalie byte", [](Bytes& a, Bytes&) { a[kGoalie1 + 9] ^= 1; },
         "team 1, player 23, ATT.DB byte 9: " + std::to_string(att[kGoalie1 + 9]) + " -> " +
             std::to_string(att[kGoalie1 + 9] ^ 1)},
        {"key byte", [](Bytes&, Bytes& k) { k[40] ^= 1; },
         "team 1, player 1, KEY.DB byte 40: " + std::to_string(key[40]) + " -> " +
             std::to_string(key[40] ^ 1)},
        {"after the NUL", [firstNul](Bytes&, Bytes& k) { k[firstNul + 1] ^= 1; },
         "team 1, player 1, KEY.DB byte " + std::to_string(firstNul + 1) + ": " +
             std::to_string(key[firstNul + 1]) + " -> " + std::to_string(key[firstNul + 1] ^ 1)},
        {"trailer", [](Bytes& a, Bytes&) { a[kTrailer + 20 + 3] ^= 1; },
         "ATT.DB record 632, byte 3: " + std::to_string(att[kTrailer + 23]) + " -> " +
             std::to_string(att[kTrailer + 23] ^ 1)},
        {"key record", [](Bytes&, Bytes& k) { k[639 * 52 + 5] ^= 1; },
         "KEY.DB record 640, byte 5: " + std::to_string(key[639 * 52 + 5]) + " -> " +
             std::to_string(key[639 * 52 + 5] ^ 1)},
        {"length", [](Bytes& a, Bytes&) { a.resize(12470); }, "ATT.DB: 12480 bytes -> 12470 bytes"},
    };
    ASSERT_LT(firstNul + 1, kFirstNameEnd + 1u)
        << "the demo's first name must leave a byte after its NUL";
    for (const Case& c : cases) {
        DemoDir changed;
        c.change(changed.att, changed.key);
        changed.store();
        const test::CsvRun r = csv({"diff", demo.dir.path(), changed.dir.path()});
        EXPECT_EQ(r.code, c.line.empty() ? 0 : 1) << c.label << ": " << r.err;
        EXPECT_EQ(r.out, c.line.empty() ? "" : c.line + "\n") << c.label;
        EXPECT_EQ(r.err, "") << c.label;
    }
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

// A swap of two skaters shows as the fields of both, exactly as a dry run
// would list them, and as the bytes that moved with them.
TEST(CsvDiff, ASwapShowsAsTheDryRunsLinesAndTheBytesThatMoved) {
    const DemoDir demo;
    DemoDir swapped;
    for (std::uint8_t b : kSwapByteTable) {
        std::swap(swapped.key[b], swapped.key[52 + b]);
    }
    std::swap_ranges(swapped.att.begin(), swapped.att.begin() + 20, swapped.att.begin() + 20);
    swapped.store();

    const test::CsvRun diff = csv({"diff", demo.dir.path(), swapped.dir.path()});
    ASSERT_EQ(diff.code, 1) << diff.err;
    const test::CsvRun exported = csv({"export", swapped.dir.path()});
    const test::CsvRun dryRun =
        csv({"import", demo.dir.path(), demo.csvFile(exported.out), "--dry-run", "--raw"});
    ASSERT_EQ(dryRun.code, 0) << dryRun.err;

    std::vector<std::string> fieldLines;
    std::vector<std::string> byteLines;
    for (const std::string& line : linesOf(diff.out)) {
        EXPECT_TRUE(line.starts_with("team 1, player 1, ") ||
                    line.starts_with("team 1, player 2, "))
            << line;
        (line.find(".DB byte ") == std::string::npos ? fieldLines : byteLines).push_back(line);
    }
    std::vector<std::string> dryRunLines = linesOf(dryRun.out);
    dryRunLines.pop_back();  // its summary
    std::sort(fieldLines.begin(), fieldLines.end());
    std::sort(dryRunLines.begin(), dryRunLines.end());
    EXPECT_EQ(fieldLines, dryRunLines);
    // Bytes 40..51 of KEY.DB and the uninterpreted bytes of ATT.DB move with the player.
    for (const char* moved :
         {"team 1, player 1, KEY.DB byte 40: ", "team 1, player 2, KEY.DB byte 51: ",
          "team 1, player 1, ATT.DB byte 8: ", "team 1, player 2, ATT.DB byte 18: "}) {
        EXPECT_NE(std::find_if(byteLines.begin(), byteLines.end(),
                               [moved](const std::string& l) { return l.starts_with(moved); }),
                  byteLines.end())
            << moved << "\n"
            << diff.out;
    }
    EXPECT_EQ(csv({"diff", swapped.dir.path(), swapped.dir.path()}).code, 0);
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
    EXPECT_NE(newest.out.find(change(first, second)), std::string::npos) << newest.out;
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
}

}  // namespace
}  // namespace rink
