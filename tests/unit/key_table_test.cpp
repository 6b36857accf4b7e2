// The keys window, --help, the README and the manual list the key table.
#include "app/key_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/key_script.h"
#include "support/program_run.h"

namespace rink {
namespace {

std::string sourceFile(const char* relative) {
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string without(std::string text, const std::string& piece, const std::string& by = "") {
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + by.size())) {
        text.replace(at, piece.size(), by);
    }
    return text;
}

template <typename Check>
void forEachEntry(Check check) {
    for (const KeySection& section : kKeySections) {
        for (std::size_t i = 0; i < section.count; ++i) {
            check(section, section.lines[i]);
        }
    }
}

TEST(KeyTable, TheReadmeAndTheManualListEveryEntryAsItStands) {
    const std::string readme = without(sourceFile("README.md"), "`");
    const std::string manual = without(sourceFile("docs/man/rinkwrt.1"), "\\-", "-");
    forEachEntry([&](const KeySection& section, const KeyLine& entry) {
        const std::string keys(entry.keys);
        const std::string action(entry.action);
        EXPECT_NE(readme.find("\n| " + keys + " | " + action + " |\n"), std::string::npos)
            << section.title << ": " << keys;
        EXPECT_NE(manual.find("\n.TP\n" + keys + "\n" + action + "\n"), std::string::npos)
            << section.title << ": " << keys;
    });
}

TEST(KeyTable, HelpPrintsTheTable) {
    const std::string out = test::runProgram({RINKWRT_BINARY, "--help"}).out;
    std::string listed;
    for (const std::string& line : keyListLines(79)) {
        EXPECT_LE(line.size(), 79u) << line;
        listed += line + "\n";
    }
    EXPECT_TRUE(out.ends_with(listed)) << out;
    forEachEntry([&](const KeySection&, const KeyLine& entry) {
        EXPECT_NE(listed.find("\n  " + std::string(entry.keys) + " "), std::string::npos)
            << entry.keys;
    });
}

// The window's pages, read as the user turns them, hold every line of the
// table; Esc closes it on any page and the screen comes back as it was.
TEST(KeyTable, TheKeysWindowShowsEveryLinePageByPage) {
    std::vector<std::string> lines = keyListLines(73);
    lines.erase(lines.begin());
    std::vector<std::string> shown;
    for (int page = 0; page < 8; ++page) {  // more than the table fills
        test::EditorFixture f;
        std::string script = "?|";
        for (int turned = 0; turned < page; ++turned) {
            script += " |";
        }
        test::playScript(f.backend, script);
        f.run();  // the script ends while the window waits, its page shown
        const VideoBuffer& screen = f.backend.shown();
        if (f.text(1, 2, 79, screen).find("KEYS") == std::string::npos) {
            break;  // the last page's key closed it
        }
        for (int row = 2; row <= 21; ++row) {
            shown.push_back(f.text(row, 4, 76, screen));
        }
    }
    std::size_t next = 0;
    for (const std::string& row : shown) {
        const std::string text = row.substr(0, row.find_last_not_of(' ') + 1);
        if (next < lines.size() && text == lines[next]) {
            ++next;
        }
    }
    EXPECT_EQ(next, lines.size()) << "missing from the window: " << lines[next];

    for (const char* script : {"{F5}|{X}|", "?| | |{X}|", "?| | | | | |"}) {
        SCOPED_TRACE(script);
        test::EditorFixture f;
        const VideoBuffer before = f.video();
        test::playScript(f.backend, script);
        f.run();
        EXPECT_EQ(f.video().bytes, before.bytes);
    }
}

}  // namespace
}  // namespace rink
