#include "console/last_words.h"

#include <algorithm>
#include <atomic>
#include <csignal>

namespace rink {
namespace {

std::array<LastWords, 2> gSlots;
// The slot in use, -1 for none; set only once the slot is whole.
volatile std::sig_atomic_t gCurrent = -1;
std::atomic<bool> gBusy{false};
struct Home {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
Home gHome;

bool copyPath(std::string_view from, std::array<char, LastWords::kPathBytes>& to) {
    if (from.size() >= to.size()) {
        return false;
    }
    std::copy(from.begin(), from.end(), to.begin());
    to[from.size()] = '\0';
    return true;
}

// The program's thread against a handler that has taken the words for good.
void lock() {
    while (gBusy.exchange(true, std::memory_order_acquire)) {
    }
}
void unlock() {
    gBusy.store(false, std::memory_order_release);
}

}  // namespace

void setLastWords(std::string_view directory, std::string_view partPath, std::string_view path,
                  const std::vector<std::uint8_t>& bytes) {
    lock();
    const int next = gCurrent == 0 ? 1 : 0;
    LastWords& slot = gSlots[static_cast<std::size_t>(next)];
    const bool fits = copyPath(directory, slot.directory) && copyPath(partPath, slot.partPath) &&
                      copyPath(path, slot.path);
    slot.bytes = bytes;
    slot.homeKnown = gHome.known;
    slot.homeDevice = gHome.device;
    slot.homeInode = gHome.inode;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gCurrent = fits ? next : -1;
    unlock();
}

void setLastWordsHome(bool known, std::uint64_t device, std::uint64_t inode) {
    lock();
    gHome = Home{known, device, inode};
    unlock();
}

void clearLastWords() {
    lock();
    gCurrent = -1;
    unlock();
}

const LastWords* lastWords() {
    const int current = gCurrent;
    return current < 0 ? nullptr : &gSlots[static_cast<std::size_t>(current)];
}

const LastWords* takeLastWordsForGood() {
    lock();  // never given back: the process is ending
    return lastWords();
}

}  // namespace rink
