#include "tools/demo/demo_database.h"

#include <array>
#include <string>
#include <string_view>

#include "roster/records.h"
#include "roster/teams.h"

namespace rink::demo {
namespace {

// A small generator of our own, so that a seed gives the same database with
// every compiler and standard library.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}

    std::uint32_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_;
};

constexpr int kAttFile = 1;
constexpr int kKeyFile = 2;

// Syllables chosen to sound like no one in particular.
constexpr std::array<std::string_view, 24> kFirstSyllables = {
    "bra", "dov", "el",  "fen", "gor", "hal", "ith", "jor", "kel", "lum", "mar", "nev",
    "or",  "pel", "qua", "ros", "sil", "tav", "ul",  "ven", "wil", "xan", "yor", "zed"};
constexpr std::array<std::string_view, 24> kLastSyllables = {
    "ak",   "berg", "cov", "dran", "esk", "fal", "grim", "hov", "isk", "jal", "krev", "lund",
    "mosk", "nar",  "ost", "pra",  "rud", "sko", "tuv",  "vak", "wen", "yst", "zor",  "ber"};

std::string inventName(Random& random, const std::array<std::string_view, 24>& syllables,
                       std::size_t maxLength) {
    std::string name;
    const int parts = 2 + random.below(2);
    for (int i = 0; i < parts; ++i) {
        const std::string_view s = syllables[static_cast<std::size_t>(random.below(24))];
        if (name.size() + s.size() > maxLength) {
            break;
        }
        name += s;
    }
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// Raw 0..15, more often in the middle than at the ends.
std::uint8_t inventRating(Random& random) {
    return static_cast<std::uint8_t>(random.below(9) + random.below(8));
}

template <std::size_t N>
void fillAll(std::array<std::uint8_t, N>& bytes, std::uint32_t seed, int file, int record) {
    for (std::size_t i = 0; i < N; ++i) {
        bytes[i] = fillerByte(seed, file, record, static_cast<int>(i));
    }
}

// Places a name from byte `first`, its NUL after it and filler up to `last`.
void placeName(KeyRecord& key, const std::string& name, std::size_t first, std::size_t last,
               std::uint32_t seed, int slot) {
    std::size_t i = first;
    for (char c : name) {
        key.bytes[i++] = static_cast<std::uint8_t>(c);
    }
    key.bytes[i++] = 0;
    for (; i <= last; ++i) {
        key.bytes[i] = fillerByte(seed, kKeyFile, slot, static_cast<int>(i));
    }
}

KeyRecord inventKey(Random& random, std::uint32_t seed, int slot, int number, char position) {
    KeyRecord key;
    fillAll(key.bytes, seed, kKeyFile, slot);  // bytes 0 and 34..51 keep this
    key.bytes[kNumberByte] = static_cast<std::uint8_t>(number);
    key.bytes[kPositionByte] = static_cast<std::uint8_t>(position);
    placeName(key, inventName(random, kFirstSyllables, kFirstNameEnd - kFirstNameByte),
              kFirstNameByte, kFirstNameEnd, seed, slot);
    placeName(key, inventName(random, kLastSyllables, kLastNameEnd - kLastNameByte), kLastNameByte,
              kLastNameEnd, seed, slot);
    return key;
}

template <std::size_t N, std::size_t K>
void inventRatings(Record<N>& record, const std::array<RatingColumn, K>& columns, Random& random,
                   std::uint32_t seed, int slot) {
    fillAll(record.bytes, seed, kAttFile, slot);  // uninterpreted bytes keep this
    record.bytes[kHandByte] = static_cast<std::uint8_t>(random.below(2));
    for (std::size_t k = 2; k < K; ++k) {
        record.bytes[columns[k].byte] = inventRating(random);
    }
}

template <std::size_t N>
void append(std::vector<std::uint8_t>& out, const Record<N>& record) {
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
}

}  // namespace

std::uint8_t fillerByte(std::uint32_t seed, int file, int record, int byte) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(file) * 0x85EBCA77u;
    h ^= static_cast<std::uint32_t>(record) * 0xC2B2AE3Du;
    h ^= static_cast<std::uint32_t>(byte) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return static_cast<std::uint8_t>(1 + h % 255);
}

DemoFiles makeDemoDatabase(std::uint32_t seed) {
    Random random(seed);
    DemoFiles files;
    files.att.reserve(kAttFileSize);
    files.key.reserve(kKeyFileSize);

    // Ratings records are numbered through the file (skaters and goalies
    // alike), so that filler differs between every two records.
    int ratingRecord = 0;
    int keySlot = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        std::array<int, 99> numbers{};
        for (int i = 0; i < 99; ++i) {
            numbers[static_cast<std::size_t>(i)] = i + 1;
        }
        for (int i = 98; i > 0; --i) {
            std::swap(numbers[static_cast<std::size_t>(i)],
                      numbers[static_cast<std::size_t>(random.below(i + 1))]);
        }
        for (int p = 1; p <= playerCount(t); ++p) {
            const bool skater = p <= skaterCount(t);
            const char position = skater ? "CLRDD"[random.below(5)] : 'G';
            append(files.key, inventKey(random, seed, ++keySlot,
                                        numbers[static_cast<std::size_t>(p - 1)], position));
            if (skater) {
                SkaterRecord r;
                inventRatings(r, kSkaterColumns, random, seed, ++ratingRecord);
                append(files.att, r);
            } else {
                GoalieRecord r;
                inventRatings(r, kGoalieColumns, random, seed, ++ratingRecord);
                append(files.att, r);
            }
        }
    }
    // The trailer and the records after the teams belong to the game alone.
    for (int i = 0; i < 2; ++i) {
        SkaterRecord r;
        fillAll(r.bytes, seed, kAttFile, ++ratingRecord);
        append(files.att, r);
    }
    for (int i = 0; i < 4; ++i) {
        GoalieRecord r;
        fillAll(r.bytes, seed, kAttFile, ++ratingRecord);
        append(files.att, r);
    }
    while (files.key.size() < kKeyFileSize) {
        KeyRecord r;
        fillAll(r.bytes, seed, kKeyFile, ++keySlot);
        append(files.key, r);
    }
    return files;
}

}  // namespace rink::demo
