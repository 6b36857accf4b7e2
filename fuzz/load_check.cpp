#include "fuzz/load_check.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "roster/load.h"
#include "support/memory_file_ops.h"

namespace rink::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kAttValidLow = 12465;
constexpr std::size_t kAttValidHigh = 12480;
constexpr std::size_t kKeyValidLow = 34997;
constexpr std::size_t kKeyValidHigh = 35048;
const std::string kDataDir = "mem:/";  // names no directory, so the names stay exact

std::uint16_t word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    const auto byte = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
    return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
}

// Most sizes that matter lie close to the bounds of the valid range, so two
// of the four modes aim there; the others give short and far too long files.
std::size_t fileSize(std::uint16_t v, std::size_t validLow, std::size_t validHigh) {
    const std::size_t low = v & 0x3FFFu;
    switch (v >> 14) {
        case 0:
            return low;
        case 1:
            return validLow - 64 + low % 128;
        case 2:
            return validHigh - 64 + low % 128;
        default:
            return low * 8;
    }
}

// The pattern repeated, changed on every round so that records differ.
Bytes fileBytes(const std::uint8_t* pattern, std::size_t patternSize, std::size_t size) {
    Bytes out(size, 0);
    if (patternSize == 0) {
        return out;
    }
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>(pattern[i % patternSize] + i / patternSize);
    }
    return out;
}

// What a slot holds when its record starts at `offset` of a file of `size`
// bytes: the part of the record that the file has, nothing past its end.
template <std::size_t N>
void expectRecord(Record<N>& slot, const Bytes& file, std::size_t offset) {
    if (offset >= file.size()) {
        return;
    }
    const std::size_t n = std::min(N, file.size() - offset);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), n, slot.bytes.begin());
    slot.byteCount = static_cast<std::uint8_t>(n);
}

// ATT.DB's layout: the team blocks, the trailer's 2 skater and 4 goalie
// records, and the one goalie-sized record after it whose read tells a long
// file; nothing further is ever read.
void expectAtt(RosterDatabase& db, const Bytes& file) {
    std::size_t offset = 0;
    int skater = 0;
    int goalie = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int i = 0; i < skaterCount(t); ++i, offset += SkaterRecord::size) {
            expectRecord(db.skater(++skater), file, offset);
        }
        for (int i = 0; i < goalieCount(t); ++i, offset += GoalieRecord::size) {
            expectRecord(db.goalie(++goalie), file, offset);
        }
    }
    for (; skater < kSkaterRecordsInFile; offset += SkaterRecord::size) {
        expectRecord(db.skater(++skater), file, offset);
    }
    for (; goalie <= kGoalieRecordsInFile; offset += GoalieRecord::size) {
        expectRecord(db.goalie(++goalie), file, offset);
    }
}

void expectKey(RosterDatabase& db, const Bytes& file) {
    for (int k = 1; k <= kKeyRecordsInFile + 1; ++k) {
        expectRecord(db.key(k), file, static_cast<std::size_t>(k - 1) * KeyRecord::size);
    }
}

template <typename Table>
std::string firstDifference(const char* name, const Table& got, const Table& want) {
    for (std::size_t slot = 0; slot < got.size(); ++slot) {
        if (got[slot].bytes != want[slot].bytes || got[slot].byteCount != want[slot].byteCount) {
            return std::string(name) + " slot " + std::to_string(slot) + " holds " +
                   std::to_string(got[slot].byteCount) + " bytes, expected " +
                   std::to_string(want[slot].byteCount);
        }
    }
    return {};
}

const char* resultName(LoadResult r) {
    switch (r) {
        case LoadResult::loaded:
            return "loaded";
        case LoadResult::attNotFound:
            return "attNotFound";
        case LoadResult::attCorrupted:
            return "attCorrupted";
        case LoadResult::keyNotFound:
            return "keyNotFound";
        case LoadResult::keyCorrupted:
            return "keyCorrupted";
        case LoadResult::attTwice:
            return "attTwice";
        case LoadResult::keyTwice:
            return "keyTwice";
    }
    return "?";
}

}  // namespace

// Input: ATT.DB's size word, KEY.DB's size word, a split byte, then the
// content patterns of ATT.DB and KEY.DB, divided at the split.
std::string checkLoad(const std::uint8_t* data, std::size_t size) {
    const std::size_t attSize = fileSize(word(data, size, 0), kAttValidLow, kAttValidHigh);
    const std::size_t keySize = fileSize(word(data, size, 2), kKeyValidLow, kKeyValidHigh);
    const std::uint8_t* patterns = size > 5 ? data + 5 : data;
    const std::size_t patternBytes = size > 5 ? size - 5 : 0;
    const std::size_t split = size > 4 ? patternBytes * data[4] / 256 : 0;

    test::MemoryFileOps ops;
    const std::string attPath = kDataDir + "ATT.DB";
    const std::string keyPath = kDataDir + "KEY.DB";
    ops.files[attPath] = fileBytes(patterns, split, attSize);
    ops.files[keyPath] = fileBytes(patterns + split, patternBytes - split, keySize);

    const bool attValid = attSize >= kAttValidLow && attSize <= kAttValidHigh;
    const bool keyValid = keySize >= kKeyValidLow && keySize <= kKeyValidHigh;
    const LoadResult want = !attValid   ? LoadResult::attCorrupted
                            : !keyValid ? LoadResult::keyCorrupted
                                        : LoadResult::loaded;
    auto expected = std::make_unique<RosterDatabase>();
    expectAtt(*expected, ops.files[attPath]);
    if (attValid) {
        expectKey(*expected, ops.files[keyPath]);
    }

    auto db = std::make_unique<RosterDatabase>();
    DataFiles files;
    const LoadResult got = loadDatabase(*db, files, kDataDir, ops);
    const std::string sizes =
        " (ATT.DB " + std::to_string(attSize) + ", KEY.DB " + std::to_string(keySize) + " bytes)";
    if (got != want) {
        return std::string("result ") + resultName(got) + ", expected " + resultName(want) + sizes;
    }
    for (const std::string& diff : {firstDifference("skater", db->skaters, expected->skaters),
                                    firstDifference("goalie", db->goalies, expected->goalies),
                                    firstDifference("key", db->keys, expected->keys)}) {
        if (!diff.empty()) {
            return diff + sizes;
        }
    }
    if (!attValid && ops.opensOf.count(keyPath) != 0) {
        return "KEY.DB opened after a corrupted ATT.DB" + sizes;
    }
    if (ops.openHandles() != 0 || ops.writes != 0 || ops.misused) {
        return "a file left open, written, or used against its mode" + sizes;
    }
    if (ops.files[attPath].size() != attSize || ops.files[keyPath].size() != keySize) {
        return "a file changed its length" + sizes;
    }
    return {};
}

}  // namespace rink::fuzz
