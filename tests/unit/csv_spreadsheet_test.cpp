// A round trip through a real spreadsheet program: Gnumeric's ssconvert
// reads the export, writes it as an OpenDocument spreadsheet, reads that and
// writes CSV again, as a user's "open, save as .ods, save as CSV" would. The
// import of what comes back must leave both files byte for byte as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "roster/records.h"
#include "support/csv_fixture.h"
#include "support/program_run.h"

namespace rink {
namespace {

using test::csv;
using test::DemoDir;

// Names with accents (code page 437: é 130, ü 129, Å 143, ö 148, ñ 164,
// É 144), names that a spreadsheet would run as formulas, and names that
// need CSV quoting, put on the demo's players in place of theirs.
struct NewName {
    int keyRecord;  // from 1
    std::string first;
    std::string last;
};

void rename(test::Bytes& key, const NewName& n) {
    const std::size_t at = static_cast<std::size_t>(n.keyRecord - 1) * 52;
    const auto place = [&](const std::string& text, std::size_t first, std::size_t last) {
        std::fill(key.begin() + at + first, key.begin() + at + last + 1, 0);
        std::copy(text.begin(), text.end(), key.begin() + at + first);
    };
    place(n.first, kFirstNameByte, kFirstNameEnd);
    place(n.last, kLastNameByte, kLastNameEnd);
}

test::ProgramRun ssconvert(const std::string& from, const std::string& to) {
    return test::runProgram({"/bin/sh", "-c", "exec ssconvert \"$0\" \"$1\"", from, to});
}

TEST(CsvSpreadsheet, RoundTripThroughGnumericLeavesEveryByte) {
    ASSERT_EQ(test::runProgram({"/bin/sh", "-c", "command -v ssconvert"}).exitCode, 0)
        << "ssconvert is missing: scripts/deps.sh test installs the package gnumeric";
    DemoDir d;
    const NewName names[] = {
        {1, "=1+1",
         "Ren\x82"
         "e"},
        {2, "@SUM(9)", "M\x81ller"},
        {3, "-Jo", "+Ola"},
        {4, "'Tis", "\x8Fstr\x94m"},
        {5, "Jos\x82",
         "Nu\xA4"
         "ez"},
        {6, "Al, Jr", "O'Neil"},
        {23, "=cmd|' /C", "\x90mile"},
        {630, "\"Ace\"", "=A1"},
    };
    for (const NewName& n : names) {
        rename(d.key, n);
    }
    d.store();

    const std::string exported = d.dir.file("export.csv");
    const std::string sheet = d.dir.file("rosters.ods");
    const std::string back = d.dir.file("back.csv");
    ASSERT_EQ(csv({"export", d.dir.path(), "-o", exported}).code, 0);
    const test::ProgramRun toSheet = ssconvert(exported, sheet);
    ASSERT_EQ(toSheet.exitCode, 0) << toSheet.err;
    const test::ProgramRun toCsv = ssconvert(sheet, back);
    ASSERT_EQ(toCsv.exitCode, 0) << toCsv.err;
    ASSERT_TRUE(std::filesystem::exists(back));

    // The spreadsheet shows the formulas as text and writes them back without the apostrophe.
    const test::Bytes csvBytes = test::readFileBytes(back);
    const std::string text(csvBytes.begin(), csvBytes.end());
    EXPECT_NE(text.find(",=1+1,Ren\xC3\xA9"
                        "e,"),
              std::string::npos)
        << text.substr(0, 400);

    const test::CsvRun dryRun = csv({"import", d.dir.path(), back, "--dry-run"});
    EXPECT_EQ(dryRun.code, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out, "Nothing to change: ATT.DB and KEY.DB are left as they were.\n");
    const test::CsvRun imported = csv({"import", d.dir.path(), back});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_TRUE(d.untouched());
}

}  // namespace
}  // namespace rink
