#pragma once
// The users' README files of the release (the Windows zip's README.txt, the
// Linux tarball's and the package's README), made at build time from parts
// of the repository's README.md and of docs/user/, turned into plain text,
// and from the key table that the keys window and --help list, so that the
// three never disagree with either.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rink {

// One part: the section under `heading` (a line such as "## DOSBox", down to
// the next heading of its level or above) of `file`; an empty heading takes
// the file's opening paragraphs up to the one that holds the licence; the
// file "keys" is the key table.
struct ReadmePart {
    std::string_view file;
    std::string_view heading;
};

struct ReadmeRecipe {
    std::string title;
    std::vector<ReadmePart> parts;
    // Texts replaced in the parts before they are turned into plain text.
    std::vector<std::pair<std::string, std::string>> replaced;
    // Paragraphs that begin so are for developers and left out.
    std::vector<std::string_view> leftOut;
    // The paragraph that begins so gives way to the key table (with no part
    // "keys" of its own).
    std::string_view keysInPlaceOf;
    std::string keysNote;  // the line above the key table
    bool crlf = false;
};

// Every release's README, by the name it has in the build: README.txt
// (Windows), README.tarball and README.package.
std::vector<std::pair<std::string, ReadmeRecipe>> releaseReadmes(std::string_view version);

struct ReadmeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The README as plain text of at most kReadmeWidth columns but where a
// command is longer; throws ReadmeError for a part not found, a link into the
// repository, or a reference to a section that the text does not hold.
inline constexpr std::size_t kReadmeWidth = 76;
std::string userReadme(const ReadmeRecipe& recipe,
                       const std::function<std::string(std::string_view file)>& read);

}  // namespace rink
