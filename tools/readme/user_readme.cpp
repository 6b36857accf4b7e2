/*
 * Turns chosen sections of the Markdown documentation into plain-text READMEs, one recipe for each
 * release form. userReadme first cuts out the parts of a recipe, with its replacements made, and
 * notes each heading under its link anchor; only then does PlainText render the parts, so that a
 * link can point forward to a later one. Rendering adds finished lines to one shared list, which
 * is joined at the end with the recipe's line ends. What cannot be shown truthfully in plain text,
 * such as a link out of the text or a leftover mark, throws ReadmeError and so stops the build
 * step.
 */
#include "tools/readme/user_readme.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "app/key_table.h"

namespace rink {

namespace {

constexpr std::string_view kFence = "```";
// A part whose file is this word is not read from disk; userReadme puts the key table in its
// place.
constexpr std::string_view kKeysPart = "keys";

// Takes both LF and CRLF ends. A final line end adds no empty line: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// 2 for "## Title", 3 for "### Title", 0 for any other line.
int headingLevel(std::string_view line) {
    // The index of the first other character is the count of marks: 2 in "## Title". "#Title"
    // lacks the blank and "###" has nothing after the marks, so both give 0.
    const std::size_t marks = line.find_first_not_of('#');
    if (marks == 0 || marks == std::string_view::npos || line[marks] != ' ') {
        return 0;
    }
    return static_cast<int>(marks);
}

// Only for lines where headingLevel is not 0: it drops the marks and one blank, three characters
// of "## Title".
std::string headingTitle(std::string_view line) {
    return std::string(line.substr(static_cast<std::size_t>(headingLevel(line)) + 1));
}

// The anchor that a Markdown link to a heading names: lower case, blanks as
// dashes, other punctuation left out.
std::string anchorOf(std::string_view title) {
    // "Saving, and the way back" becomes "saving-and-the-way-back". The cast to unsigned char is
    // needed because isalnum and tolower are undefined for negative values.
    std::string anchor;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '_') {
            anchor.push_back(static_cast<char>(std::tolower(u)));
        } else if (c == ' ') {
            anchor.push_back('-');
        }
    }
    return anchor;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return out;
}

// The pairs are applied in order, so a later one also sees what an earlier one put in. The search
// goes on behind the inserted text, so a replacement that contains its own pattern is not replaced
// again.
std::string replacedIn(std::string text, const ReadmeRecipe& recipe) {
    for (const auto& [from, to] : recipe.replaced) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// A fence with a language name after the marks counts too.
bool isFence(std::string_view line) {
    return line.starts_with(kFence);
}

// The Markdown lines of one part.
std::vector<std::string> partLines(const ReadmePart& part, const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::string> taken;
    if (part.heading.empty()) {
        // The opening paragraphs, up to the one that names the licence.
        bool licence = false;
        for (const std::string& line : lines) {
            // The title is skipped because the README gets its own from the recipe.
            if (headingLevel(line) == 1) {
                continue;  // the file's own title
            }
            // The paragraph naming the licence is taken to its end: only the blank line after it,
            // or a heading, stops the loop.
            if (headingLevel(line) != 0 || (line.empty() && licence)) {
                break;
            }
            licence = licence || line.find("licence") != std::string::npos;
            taken.push_back(line);
        }
        // A README must not go out without its licence, so a reworded opening stops the build
        // instead of being cut short silently.
        if (!licence) {
            throw ReadmeError(std::string(part.file) + ": no opening paragraph names the licence");
        }
        return taken;
    }
    bool code = false;
    // 0 until the wanted heading is found, then that heading's level.
    int level = 0;
    for (const std::string& line : lines) {
        if (isFence(line)) {
            code = !code;
        }
        // Inside a code block a line such as "# comment" looks like a heading; it must neither
        // start nor end a part.
        const int here = code || isFence(line) ? 0 : headingLevel(line);
        if (level == 0) {
            // The whole line is compared, marks included, so the recipe has to write the heading
            // as "## DOSBox".
            if (here != 0 && line == part.heading) {
                level = here;
                taken.push_back(line);
            }
            continue;
        }
        // For a part of level 2, "### More" still belongs to it, while the next "## " or "# " line
        // ends it.
        if (here != 0 && here <= level) {
            break;
        }
        taken.push_back(line);
    }
    if (level == 0) {
        throw ReadmeError(std::string(part.file) + ": no heading \"" + std::string(part.heading) +
                          "\"");
    }
    return taken;
}

// Collects the README line by line. The methods append blocks to lines_ in the order they are
// called, with gap() parting them, and text() joins the result.
class PlainText {
public:
    PlainText(const ReadmeRecipe& recipe, std::map<std::string, std::string> headings)
        : recipe_(recipe), headings_(std::move(headings)) {}

    void title(std::string_view text) {
        lines_.emplace_back(text);
        lines_.push_back(std::string(text.size(), '='));
    }

    // The loop has no step of its own: each branch must move i past the lines it used, or it would
    // not end.
    void markdown(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size();) {
            const std::string& line = lines[i];
            if (line.empty()) {
                ++i;
            } else if (isFence(line)) {
                gap();
                // Code is copied with an indent, without wrapping or inlineText, so a command line
                // stays as it is typed.
                for (++i; i < lines.size() && !isFence(lines[i]); ++i) {
                    lines_.push_back(lines[i].empty() ? std::string() : "    " + lines[i]);
                }
                ++i;
            } else if (headingLevel(line) != 0) {
                heading(headingLevel(line), headingTitle(line));
                ++i;
            } else if (line.starts_with("|")) {
                std::vector<std::pair<std::string, std::string>> rows;
                for (; i < lines.size() && lines[i].starts_with("|"); ++i) {
                    // The rule under a table's head, such as "|---|---|", holds only these
                    // characters and is dropped; the head itself stays as a row.
                    if (lines[i].find_first_not_of("|-: ") != std::string::npos) {
                        rows.push_back(row(lines[i]));
                    }
                }
                table(rows);
            } else if (line.starts_with("- ")) {
                std::string item = line.substr(2);
                // Lines indented by two blanks or more continue the item; their indent shrinks to
                // one blank, and wrap breaks the text anew.
                for (++i; i < lines.size() && lines[i].starts_with("  "); ++i) {
                    item += ' ' + lines[i].substr(lines[i].find_first_not_of(' '));
                }
                gap();
                wrap(inlineText(item), "- ", "  ");
            } else {
                std::string paragraph = line;
                for (++i; i < lines.size() && startsParagraphLine(lines[i]); ++i) {
                    paragraph += ' ' + lines[i];
                }
                // Tested on the raw Markdown, so the leads in a recipe carry their marks, as in
                // "**Where it was tried.**".
                if (leftOut(paragraph)) {
                    continue;
                }
                // Every string starts with the empty one, so without the first test a recipe that
                // leaves keysInPlaceOf empty would turn each paragraph into a key table.
                if (!recipe_.keysInPlaceOf.empty() &&
                    paragraph.starts_with(recipe_.keysInPlaceOf)) {
                    // The paragraph's lead is kept and only the rest gives way: "**The keys.**"
                    // becomes "The keys." followed by the recipe's note.
                    keyTable(inlineText(recipe_.keysInPlaceOf) + ' ' + recipe_.keysNote);
                    continue;
                }
                gap();
                wrap(inlineText(paragraph), "", "");
            }
        }
    }

    // Levels 1 and 2 are shown in capitals, deeper ones underlined. userReadme builds its heading
    // map by the same rule, so the two must change together for references to match.
    void heading(int level, std::string_view text) {
        gap();
        if (level <= 2) {
            lines_.push_back(upper(text));
        } else {
            lines_.emplace_back(text);
            lines_.push_back(std::string(text.size(), '-'));
        }
    }

    // The key table as the keys window and --help list it.
    void keyTable(const std::string& note) {
        gap();
        wrap(note, "", "");
        for (const std::string& line : keyListLines(kReadmeWidth)) {
            lines_.push_back(line);
        }
    }

    std::string text() const {
        std::string out;
        const std::string_view end = recipe_.crlf ? "\r\n" : "\n";
        std::size_t last = lines_.size();
        // Blank lines at the end are dropped, so the text closes with exactly one line end.
        while (last > 0 && lines_[last - 1].empty()) {
            --last;
        }
        for (std::size_t i = 0; i < last; ++i) {
            std::string line = lines_[i];
            // For a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            out += line;
            out += end;
        }
        return out;
    }

private:
    // The opposite of the other branches in markdown(). A new kind of block needs its test here
    // too, or a paragraph just before it would swallow it.
    static bool startsParagraphLine(const std::string& line) {
        return !line.empty() && !isFence(line) && headingLevel(line) == 0 &&
               !line.starts_with("|") && !line.starts_with("- ");
    }

    bool leftOut(std::string_view paragraph) const {
        return std::any_of(recipe_.leftOut.begin(), recipe_.leftOut.end(),
                           [&](std::string_view lead) { return paragraph.starts_with(lead); });
    }

    // Adds no blank line at the very start and no second one after another, so blocks can ask for
    // a gap without knowing what came before.
    void gap() {
        if (!lines_.empty() && !lines_.back().empty()) {
            lines_.emplace_back();
        }
    }

    // Expects a line that starts with "|". "| F5 | Keys |" gives "F5" and "Keys". The split is at
    // the first bar with blanks on both sides; without one the second cell is empty.
    std::pair<std::string, std::string> row(std::string_view line) const {
        line.remove_prefix(1);
        if (line.ends_with("|")) {
            line.remove_suffix(1);
        }
        const std::size_t bar = line.find(" | ");
        const auto trimmed = [](std::string_view cell) {
            const std::size_t first = cell.find_first_not_of(' ');
            return first == std::string_view::npos
                       ? std::string_view{}
                       : cell.substr(first, cell.find_last_not_of(' ') - first + 1);
        };
        if (bar == std::string_view::npos) {
            return {inlineText(trimmed(line)), {}};
        }
        return {inlineText(trimmed(line.substr(0, bar))),
                inlineText(trimmed(line.substr(bar + 3)))};
    }

    // entryLines lays the two columns out to the README's width, so its lines are added as they
    // come, without wrap.
    void table(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<KeyLine> entries;
        entries.reserve(rows.size());
        for (const auto& [first, second] : rows) {
            entries.push_back({first, second});
        }
        gap();
        for (const std::string& line : entryLines(entries.data(), entries.size(), kReadmeWidth)) {
            lines_.push_back(line);
        }
    }

    void wrap(std::string_view text, const std::string& first, const std::string& rest) {
        std::string line = first;
        // Says whether the line holds a word yet; its size cannot tell, as it may start with "- ".
        // This keeps a word longer than the width from leaving a bare prefix on a line of its own:
        // such a word simply runs over.
        bool empty = true;
        while (!text.empty()) {
            const std::size_t blank = text.find(' ');
            const std::string_view word = text.substr(0, blank);
            text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
            // Comes from several blanks in a row, which thus shrink to one.
            if (word.empty()) {
                continue;
            }
            if (!empty && line.size() + 1 + word.size() > kReadmeWidth) {
                lines_.push_back(line);
                line = rest;
                empty = true;
            }
            if (!empty) {
                line.push_back(' ');
            }
            line += word;
            empty = false;
        }
        lines_.push_back(line);
    }

    // Links and marks of a line of Markdown as plain text: a link to a
    // heading of this text as that heading, "(see ...)" of one it does not
    // hold left out; code and bold marks dropped.
    std::string inlineText(std::string_view text) const {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t middle = text[i] == '[' ? text.find("](", i) : std::string_view::npos;
            const std::size_t close =
                middle == std::string_view::npos ? middle : text.find(')', middle + 2);
            // A "[" that opens no complete link is ordinary text and is copied.
            if (close == std::string_view::npos) {
                out.push_back(text[i]);
                continue;
            }
            const std::string label(text.substr(i + 1, middle - i - 1));
            const std::string_view target = text.substr(middle + 2, close - middle - 2);
            // Only links within the text can be followed in a README. Links such as
            // "[LICENSE](LICENSE)" must therefore be replaced by the recipe before this point.
            if (!target.starts_with("#")) {
                throw ReadmeError("a link to \"" + std::string(target) +
                                  "\", which the release does not hold: " + std::string(text));
            }
            const auto found = headings_.find(std::string(target.substr(1)));
            const bool see = out.ends_with("see ");
            if (found != headings_.end()) {
                // After "see " the reader needs the heading as printed: with "dosbox" in the map,
                // "see [below](#dosbox)" becomes "see DOSBOX". Elsewhere the label reads better in
                // its sentence.
                out += see ? found->second : label;
            } else if (out.ends_with("(see ") && close + 1 < text.size() &&
                       text[close + 1] == ')') {
                // "Run it (see [Keys](#keys))." becomes "Run it." when that heading is not held:
                // the opening goes with the blank before it, and then the closing parenthesis.
                out.erase(out.size() - std::string_view("(see ").size());
                while (out.ends_with(" ")) {
                    out.pop_back();
                }
                i = close + 1;  // and the parenthesis that closes "(see"
                continue;
            } else if (see) {
                // Outside parentheses the reference is part of its sentence and cannot be cut out,
                // so the documentation or the recipe has to change.
                throw ReadmeError("a reference to \"" + label +
                                  "\", which this text does not hold");
            } else {
                out += label;
            }
            i = close;
        }
        // A second pass, so that marks inside link labels are dropped as well. A single asterisk
        // stays.
        std::string plain;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] == '`') {
                continue;
            }
            if (out.compare(i, 2, "**") == 0) {
                ++i;
                continue;
            }
            plain.push_back(out[i]);
        }
        return plain;
    }

    // Held by reference: the recipe must outlive this object.
    const ReadmeRecipe& recipe_;
    std::map<std::string, std::string> headings_;  // anchor: the heading as this text shows it
    std::vector<std::string> lines_;
};

}  // namespace

// Throws ReadmeError for a missing part, a link that cannot be resolved or a mark left over;
// whatever `read` throws passes through as well.
std::string userReadme(const ReadmeRecipe& recipe,
                       const std::function<std::string(std::string_view file)>& read) {
    std::vector<std::vector<std::string>> parts;
    std::map<std::string, std::string> headings;
    for (const ReadmePart& part : recipe.parts) {
        if (part.file == kKeysPart) {
            // Matches the heading "Keys" that is printed below in capitals. The empty entry keeps
            // parts[i] in step with recipe.parts[i].
            headings["keys"] = "KEYS";
            parts.emplace_back();
            continue;
        }
        // Replacements are made in the whole file before the part is cut out, so a part's heading
        // has to match the text after them.
        parts.push_back(partLines(part, replacedIn(read(part.file), recipe)));
        bool code = false;
        for (const std::string& line : parts.back()) {
            code = isFence(line) ? !code : code;
            if (const int level = code ? 0 : headingLevel(line); level != 0) {
                const std::string title = headingTitle(line);
                // If two headings share an anchor, the later one wins.
                headings[anchorOf(title)] = level <= 2 ? upper(title) : title;
            }
        }
    }
    PlainText text(recipe, headings);
    text.title(recipe.title);
    for (std::size_t i = 0; i < recipe.parts.size(); ++i) {
        if (recipe.parts[i].file == kKeysPart) {
            text.heading(2, "Keys");
            text.keyTable(recipe.keysNote);
        } else {
            text.markdown(parts[i]);
        }
    }
    std::string out = text.text();
    // The last check covers the code blocks too, which inlineText does not touch: a backtick in a
    // command also stops the build.
    for (const std::string_view mark : {"`", "**", "](", "<!--"}) {
        if (out.find(mark) != std::string::npos) {
            throw ReadmeError("a Markdown mark " + std::string(mark) + " is left in the text");
        }
    }
    return out;
}

std::vector<std::pair<std::string, ReadmeRecipe>> releaseReadmes(std::string_view version) {
    const std::string v(version);
    ReadmeRecipe windows;
    windows.title = "Rinkwright " + v + " for Windows";
    // An empty heading asks partLines for the file's opening paragraphs.
    windows.parts = {{"README.md", ""}, {"README.md", "## Windows"}, {"README.md", "## DOSBox"}};
    windows.replaced = {{"[LICENSE](LICENSE)", "LICENSE.txt"},
                        {"rinkwright-VERSION-", "rinkwright-" + v + "-"}};
    windows.leftOut = {"**Where it was tried.**"};
    // On Windows the key table stands inside the text, in place of this paragraph; the other two
    // recipes have a part of its own for it.
    windows.keysInPlaceOf = "**The keys.**";
    windows.keysNote =
        "The editor's keys window (F5 or ?) lists these while it runs; rinkwrt.txt, the "
        "editor's manual, tells more of each.";
    windows.crlf = true;

    ReadmeRecipe tarball;
    tarball.title = "Rinkwright " + v + " for Linux";
    tarball.parts = {{"README.md", ""},
                     {"docs/user/linux.md", "## What the tarball holds"},
                     {"README.md", "## Editing your own game directory"},
                     {"README.md", "## Terminal size"},
                     {std::string_view(kKeysPart), ""},
                     {"docs/user/linux.md", "## Rosters in a spreadsheet"},
                     {"README.md", "## Saving, and the way back"},
                     {"README.md", "## DOSBox"}};
    // The patterns match prefixes too: "build/rinkwrt-csv" becomes "bin/rinkwrt-csv" by the same
    // pair.
    tarball.replaced = {{"[LICENSE](LICENSE)", "LICENSE (beside this README)"},
                        {"rinkwright-VERSION-", "rinkwright-" + v + "-"},
                        {"build/rinkwrt", "bin/rinkwrt"},
                        {"man -l docs/man/", "man -l share/man/man1/"}};
    tarball.keysNote =
        "The editor's keys window (F5 or ?) and bin/rinkwrt --help list these too; the manual "
        "page tells more of each.";

    // Starts as a copy, so the tarball's recipe must be complete by here. Its title and other
    // parts are shared; the replacements are set anew, not added to.
    ReadmeRecipe package = tarball;
    package.parts[1] = {"docs/user/linux.md", "## What the package installs"};
    package.replaced = {{"[LICENSE](LICENSE)", "LICENSE (beside this README)"},
                        {"rinkwright_VERSION_", "rinkwright_" + v + "_"},
                        {"build/rinkwrt", "rinkwrt"},
                        {"bin/rinkwrt", "rinkwrt"}};
    // The ".1" in both patterns keeps the page rinkwrt from matching the start of rinkwrt-csv.1.
    for (const std::string_view page : {"rinkwrt", "rinkwrt-csv", "rinkwrt-demo"}) {
        const std::string name(page);
        package.replaced.emplace_back("man -l docs/man/" + name + ".1", "man " + name);
        package.replaced.emplace_back("man -l share/man/man1/" + name + ".1", "man " + name);
    }
    package.keysNote =
        "The editor's keys window (F5 or ?) and rinkwrt --help list these too; man rinkwrt "
        "tells more of each.";
    // The first of each pair is the file name that the caller writes under its output directory.
    return {{"README.txt", windows}, {"README.tarball", tarball}, {"README.package", package}};
}

}  // namespace rink
