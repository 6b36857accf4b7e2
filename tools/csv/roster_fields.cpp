#include "tools/csv/roster_fields.h"

#include <algorithm>
#include <optional>

#include "tools/csv/cp437_text.h"

namespace rink {
namespace {

constexpr std::uint8_t kLeftHand = 1;
constexpr std::uint8_t kRightHand = 0;
constexpr int kHighestRating = 5 * 255 + 25;

int keySlot(PlayerPlace place) {
    return keyBaseOf(place.team) + place.player;
}

// The bytes of the player's rating record, whichever kind it is.
std::span<const std::uint8_t> ratingBytes(const RosterDatabase& db, PlayerPlace place) {
    if (isSkater(place)) {
        return db.skater(skaterBaseOf(place.team) + place.player).bytes;
    }
    return db.goalie(goalieBaseOf(place.team) + place.player - skaterCount(place.team)).bytes;
}
std::span<std::uint8_t> ratingBytes(RosterDatabase& db, PlayerPlace place) {
    if (isSkater(place)) {
        return db.skater(skaterBaseOf(place.team) + place.player).bytes;
    }
    return db.goalie(goalieBaseOf(place.team) + place.player - skaterCount(place.team)).bytes;
}

int ratingByte(const CsvColumn& column, PlayerPlace place) {
    return isSkater(place) ? column.skaterByte : column.goalieByte;
}

struct NameField {
    std::size_t first;  // its first byte in the KeyRecord
    std::size_t last;   // the last byte its NUL may take
    std::size_t room() const { return last - first; }
};

NameField nameField(const CsvColumn& column) {
    return column.field == RosterField::firstName ? NameField{kFirstNameByte, kFirstNameEnd}
                                                  : NameField{kLastNameByte, kLastNameEnd};
}

// The name up to its first NUL; a field without one is read to its last byte
// and no further, so that each CSV column shows the bytes of its own field.
std::string nameText(const KeyRecord& key, NameField f) {
    const auto begin = key.bytes.begin() + static_cast<std::ptrdiff_t>(f.first);
    const auto end = key.bytes.begin() + static_cast<std::ptrdiff_t>(f.last + 1);
    return utf8FromCp437({begin, std::find(begin, end, std::uint8_t{0})});
}

// Decimal digits only: no sign, no blanks, no fraction.
std::optional<int> parseNumber(std::string_view text) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::uint8_t> parseByte(std::string_view text) {
    const auto value = parseNumber(text);
    if (!value || *value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

}  // namespace

std::string quoted(std::string_view text) {
    // Line breaks are shown as escapes, so that every message stays one line.
    std::string out = "\"";
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    return out + "\"";
}

namespace {

std::string storeName(KeyRecord& key, NameField f, std::string_view text) {
    const auto bytes = cp437FromUtf8(text);
    if (!bytes) {
        return quoted(text) + " holds a character that code page 437 lacks";
    }
    if (bytes->size() > f.room()) {
        return quoted(text) + " is longer than " + std::to_string(f.room()) + " characters";
    }
    // As the editor stores a typed name: the text, one NUL, and the bytes
    // after the NUL as they were.
    std::copy(bytes->begin(), bytes->end(),
              key.bytes.begin() + static_cast<std::ptrdiff_t>(f.first));
    key.bytes[f.first + bytes->size()] = 0;
    return {};
}

}  // namespace

bool isSkater(PlayerPlace place) {
    return place.player <= skaterCount(place.team);
}

std::string fieldText(const RosterDatabase& db, PlayerPlace place, const CsvColumn& column) {
    const KeyRecord& key = db.key(keySlot(place));
    switch (column.field) {
        case RosterField::team:
            return std::to_string(place.team);
        case RosterField::teamName:
            return std::string(teamName(place.team));
        case RosterField::player:
            return std::to_string(place.player);
        case RosterField::kind:
            return isSkater(place) ? "skater" : "goalie";
        case RosterField::number:
            return std::to_string(key.bytes[kNumberByte]);
        case RosterField::position:
            return utf8FromCp437({&key.bytes[kPositionByte], 1});
        case RosterField::firstName:
        case RosterField::lastName:
            return nameText(key, nameField(column));
        case RosterField::hand: {
            const std::uint8_t hand = ratingBytes(db, place)[kHandByte];
            return hand == kLeftHand ? "L" : hand == kRightHand ? "R" : std::to_string(hand);
        }
        case RosterField::rating: {
            const int byte = ratingByte(column, place);
            if (byte < 0) {
                return {};
            }
            return std::to_string(
                ratingFromRaw(ratingBytes(db, place)[static_cast<std::size_t>(byte)]));
        }
    }
    return {};
}

std::string storeField(RosterDatabase& db, PlayerPlace place, const CsvColumn& column,
                       std::string_view text) {
    KeyRecord& key = db.key(keySlot(place));
    switch (column.field) {
        case RosterField::number: {
            const auto number = parseByte(text);
            if (!number) {
                return quoted(text) + " is not a number from 0 to 255";
            }
            key.bytes[kNumberByte] = *number;
            return {};
        }
        case RosterField::position: {
            const auto bytes = cp437FromUtf8(text);
            if (!bytes || bytes->size() != 1) {
                return quoted(text) + " is not one character of code page 437";
            }
            key.bytes[kPositionByte] = (*bytes)[0];
            return {};
        }
        case RosterField::firstName:
        case RosterField::lastName:
            return storeName(key, nameField(column), text);
        case RosterField::hand: {
            const auto hand = text == "L"   ? std::optional<std::uint8_t>(kLeftHand)
                              : text == "R" ? std::optional<std::uint8_t>(kRightHand)
                                            : parseByte(text);
            if (!hand) {
                return quoted(text) + " is not L, R or a number from 0 to 255";
            }
            ratingBytes(db, place)[kHandByte] = *hand;
            return {};
        }
        case RosterField::rating: {
            const int byte = ratingByte(column, place);
            if (byte < 0) {
                return std::string(isSkater(place) ? "a skater" : "a goalie") + " has no " +
                       std::string(column.header) + " rating";
            }
            const auto value = parseNumber(text);
            if (!value || *value < ratingFromRaw(0) || *value > kHighestRating ||
                (*value - ratingFromRaw(0)) % 5 != 0) {
                return quoted(text) + " is not a rating (25, 30, 35, ... up to " +
                       std::to_string(kHighestRating) + ")";
            }
            ratingBytes(db, place)[static_cast<std::size_t>(byte)] =
                static_cast<std::uint8_t>(rawFromRating(*value));
            return {};
        }
        case RosterField::team:
        case RosterField::teamName:
        case RosterField::player:
        case RosterField::kind:
            break;
    }
    return "this column identifies the player and cannot be changed";
}

}  // namespace rink
