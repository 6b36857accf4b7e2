// The CSV reader and writer of rinkwrt-csv, on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/csv/csv_reader.h"
#include "tools/csv/csv_writer.h"

namespace rink {
namespace {

std::vector<std::string> textsOf(const CsvRecord& r) {
    std::vector<std::string> texts;
    for (const CsvField& f : r.fields) {
        texts.push_back(f.text);
    }
    return texts;
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    std::string out;
    appendCsvRecord(out, {"plain", "a,b", "say \"hi\"", "two\nlines", "", " spaced "});
    EXPECT_EQ(out, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",, spaced \r\n");
}

TEST(CsvReaderWriter, AwkwardFieldsRoundTrip) {
    const std::vector<std::vector<std::string>> records = {
        {"team", "first_name", "last_name"}, {"1", "O'Neil, Jr.", "\"Ace\""},
        {"2", "line\nbreak", "cr\r\nlf"},    {"3", "", ","},
        {"4", "\"", "\xC3\xA9t\xC3\xA9"},
    };
    std::string text;
    for (const auto& r : records) {
        appendCsvRecord(text, r);
    }
    const CsvDocument doc = readCsv(text);
    ASSERT_FALSE(doc.error) << doc.error->message;
    ASSERT_EQ(doc.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(textsOf(doc.records[i]), records[i]) << "record " << i;
    }
    // Line breaks inside quotes move the lines of all that follows.
    EXPECT_EQ(doc.records[3].line, 6);
    EXPECT_EQ(doc.records[2].fields[2].line, 4);
}

TEST(CsvReader, TakesWhatSpreadsheetsAndScriptsWrite) {
    // A byte order mark, LF line ends, empty lines, and no line end at the end.
    const CsvDocument doc = readCsv("\xEF\xBB\xBFteam,player\n\n1,2\n3,4");
    ASSERT_FALSE(doc.error);
    ASSERT_EQ(doc.records.size(), 3u);
    EXPECT_EQ(textsOf(doc.records[0]), (std::vector<std::string>{"team", "player"}));
    EXPECT_EQ(doc.records[1].line, 3);
    EXPECT_EQ(textsOf(doc.records[2]), (std::vector<std::string>{"3", "4"}));
    // A quoted empty field is a record, not an empty line.
    EXPECT_EQ(readCsv("a\r\n\"\"\r\n").records.size(), 2u);
}

TEST(CsvReader, ReportsTheLineAndFieldOfBadQuoting) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    const Case cases[] = {
        {"a,b\r\n1,x\"y\r\n", 2, 2},         // a quote inside an unquoted field
        {"a,b\r\n1,\"x\"y\r\n", 2, 2},       // text after the closing quote
        {"a,b\r\n1,\"x\r\n\r\n", 2, 2},      // never closed: reported where it opens
        {"a\r\n\"x\ny\",\"z\"w\r\n", 3, 2},  // after a quoted line break
    };
    for (const Case& c : cases) {
        const CsvDocument doc = readCsv(c.text);
        ASSERT_TRUE(doc.error) << c.text;
        EXPECT_EQ(doc.error->line, c.line) << c.text;
        EXPECT_EQ(doc.error->column, c.column) << c.text;
    }
}

}  // namespace
}  // namespace rink
