// rinkwrt-readme SOURCES VERSION OUT: writes the users' README files of the
// release into OUT, from the README.md and docs/user/ under SOURCES. Run by
// the build; not installed.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/readme/user_readme.h"

namespace {

int writeReadmes(const std::filesystem::path& sources, std::string_view version,
                 const std::filesystem::path& out) {
    // Binary mode passes the bytes on unchanged, line ends included. A file that cannot be opened
    // throws, which main turns into a message and status 1; an empty one gives an empty string.
    const auto read = [&](std::string_view file) {
        std::ifstream in(sources / file, std::ios::binary);
        if (!in) {
            throw rink::ReadmeError(std::string(file) + " cannot be read");
        }
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::filesystem::create_directories(out);
    for (const auto& [name, recipe] : rink::releaseReadmes(version)) {
        // The text is built before its file is opened, so a recipe that throws does not leave an
        // empty README behind.
        const std::string text = rink::userReadme(recipe, read);
        std::ofstream file(out / name, std::ios::binary);
        file << text;
        // The opening is not checked by itself: a stream that failed to open fails here as well,
        // as does a full disk.
        if (!file.flush()) {
            throw rink::ReadmeError((out / name).string() + " cannot be written");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program's name and three arguments. Wrong usage gives 2, a failed run 1.
    if (argc != 4) {
        std::cerr << "usage: rinkwrt-readme SOURCES VERSION OUT\n";
        return 2;
    }
    try {
        return writeReadmes(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "rinkwrt-readme: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "rinkwrt-readme: failed\n";
    }
    return 1;
}
