#pragma once
// What the program's last moments write when a signal, a lost terminal or
// the closing of its console ends it before the user could save: the
// recovery file, made ready by the program after each change, so that the
// handler that ends it has only to write the bytes. A handler may reach
// only memory prepared beforehand: two slots, the one filled last in use.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rink {

struct LastWords {
    static constexpr std::size_t kPathBytes = 4096;
    std::array<char, kPathBytes> directory{};  // NUL-terminated; "" for the current one
    std::array<char, kPathBytes> partPath{};   // written first, then renamed to `path`
    std::array<char, kPathBytes> path{};
    std::vector<std::uint8_t> bytes;
    // The directory's identity as loaded (device and inode, or volume and
    // file index): a handler writes nothing into another directory put under
    // its name. Unknown: written as the path says.
    bool homeKnown = false;
    std::uint64_t homeDevice = 0;
    std::uint64_t homeInode = 0;
};

// The words for the next end, or none. Paths that do not fit are no words.
void setLastWords(std::string_view directory, std::string_view partPath, std::string_view path,
                  const std::vector<std::uint8_t>& bytes);
void clearLastWords();
// The identity of the words' directory, for every words set from now on.
void setLastWordsHome(bool known, std::uint64_t device, std::uint64_t inode);

// For the handlers: the words to write now, or null. A handler on a thread
// of its own (the Windows console's) takes them for good, so that the
// program's thread never changes them under it.
const LastWords* lastWords();
const LastWords* takeLastWordsForGood();

}  // namespace rink
