// The users' README files of the release: plain text made from parts of the
// README and the key table (tools/readme).
#include "tools/readme/user_readme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/key_table.h"

namespace rink {
namespace {

std::string sourceFile(std::string_view relative) {
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / relative, std::ios::binary);
    if (!in) {
        throw ReadmeError(std::string(relative) + " is missing");
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every release README from this tree: each entry of the key table on a line
// of its own, the programs' own paths, CRLF for Windows only, and lines
// wrapped but for commands and table entries that cannot be.
TEST(UserReadme, TheReleaseReadmesHoldTheKeyTableAndTheirOwnPaths) {
    const std::map<std::string, std::string> editor = {
        {"README.txt", "C:\\Rinkwright\\rinkwrt C:\\GAMES\\HOCKEY"},
        {"README.tarball", "    bin/rinkwrt /path/to/your/game"},
        {"README.package", "    rinkwrt /path/to/your/game"}};
    for (const auto& [name, recipe] : releaseReadmes("4.5")) {
        SCOPED_TRACE(name);
        const std::string text = userReadme(recipe, sourceFile);
        const bool crlf = name == "README.txt";
        std::string plain;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            ASSERT_NE(end, std::string::npos) << "the last line has no end";
            std::string line = text.substr(at, end - at);
            EXPECT_EQ(line.ends_with('\r'), crlf) << line;
            if (line.ends_with('\r')) {
                line.pop_back();
            }
            EXPECT_TRUE(line.size() <= kReadmeWidth || line.starts_with("  ")) << line;
            plain += line + "\n";
            at = end + 1;
        }
        for (const KeySection& section : kKeySections) {
            for (std::size_t i = 0; i < section.count; ++i) {
                EXPECT_NE(plain.find("\n  " + std::string(section.lines[i].keys) + " "),
                          std::string::npos)
                    << section.lines[i].keys;
            }
        }
        EXPECT_NE(plain.find(editor.at(name)), std::string::npos);
        EXPECT_EQ(plain.find("VERSION"), std::string::npos);
        EXPECT_EQ(plain.find("build/"), std::string::npos);
        EXPECT_TRUE(plain.find("rinkwright-4.5-") != std::string::npos ||
                    plain.find("rinkwright_4.5_") != std::string::npos);
    }
}

// What a part of Markdown becomes.
TEST(UserReadme, MarkdownBecomesPlainText) {
    struct Case {
        const char* markdown;
        const char* text;  // empty: refused
    };
    const Case cases[] = {
        {"## Here\n\nA **bold** word and `code`.\n", "HERE\n\nA bold word and code.\n"},
        {"## Here\n\nIt is so (see [Here](#here)).\n", "HERE\n\nIt is so (see HERE).\n"},
        // A section that the text does not hold: the reference goes.
        {"## Here\n\nIt is so (see [There](#there)), and [a link](#there).\n",
         "HERE\n\nIt is so, and a link.\n"},
        {"## Here\n\nAs you see [There](#there).\n", ""},
        {"## Here\n\nRead [the guide](docs/GUIDE.md).\n", ""},
        {"## Here\n\n```sh\nrun this\n```\n", "HERE\n\n    run this\n"},
        {"## Here\n\n| Key | Action |\n|---|---|\n| F1 | save |\n",
         "HERE\n\n  Key                Action\n  F1                 save\n"},
        {"## Here\n\n- one\n  two\n- three\n", "HERE\n\n- one two\n\n- three\n"},
        {"## Here\n\n**For us.** Left out.\n\nKept.\n", "HERE\n\nKept.\n"},
        {"## Here\n\n### Below\n\nText.\n## Next\n\nNot taken.\n",
         "HERE\n\nBelow\n-----\n\nText.\n"},
        {"## Elsewhere\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        ReadmeRecipe recipe;
        recipe.title = "T";
        recipe.parts = {{"part.md", "## Here"}};
        recipe.leftOut = {"**For us.**"};
        const auto read = [&](std::string_view) { return std::string(c.markdown); };
        if (*c.text == '\0') {
            EXPECT_THROW(userReadme(recipe, read), ReadmeError);
            continue;
        }
        EXPECT_EQ(userReadme(recipe, read), std::string("T\n=\n\n") + c.text);
    }
}

// The paragraph named gives way to the key table as the keys window lists it.
TEST(UserReadme, TheKeyTableTakesThePlaceOfItsParagraph) {
    ReadmeRecipe recipe;
    recipe.title = "T";
    recipe.parts = {{"part.md", "## Here"}};
    recipe.keysInPlaceOf = "**The keys.**";
    recipe.keysNote = "As listed.";
    recipe.crlf = true;
    const std::string text = userReadme(recipe, [](std::string_view) {
        return std::string("## Here\n\n**The keys.** See [Keys](#keys).\n\nAfter.\n");
    });
    std::string wanted = "T\r\n=\r\n\r\nHERE\r\n\r\nThe keys. As listed.\r\n";
    for (const std::string& line : keyListLines(kReadmeWidth)) {
        wanted += line + "\r\n";
    }
    EXPECT_EQ(text, wanted + "\r\nAfter.\r\n");
}

}  // namespace
}  // namespace rink
