/*
 * Turns one player's bytes into the text of a CSV column and back. fieldText and storeField are
 * the two directions: both take a place and a column, find the player's key record and, for hand
 * and ratings, his skater or goalie record, and switch on the kind of field. The store helpers
 * return a message or an empty string, and write only after their last check, so a refused value
 * leaves the record as it was. The raw flag widens what is accepted, except for names.
 */
#include "tools/csv/roster_fields.h"

#include <algorithm>
#include <optional>

#include "cp437/cp437_text.h"
#include "tools/csv/message_text.h"

namespace rink {
namespace {

constexpr std::uint8_t kLeftHand = 1;
constexpr std::uint8_t kRightHand = 0;
// A rating byte stands for 5 times its value plus 25, so 14 reads as 95 and the largest byte, 255,
// as 1300.
constexpr int kHighestRating = 5 * 255 + 25;

// Players count from 1, so the base is the index just before the team's first key record.
int keySlot(PlayerPlace place) {
    return keyBaseOf(place.team) + place.player;
}

// The bytes of the player's rating record, whichever kind it is.
std::span<const std::uint8_t> ratingBytes(const RosterDatabase& db, PlayerPlace place) {
    if (isSkater(place)) {
        return db.skater(skaterBaseOf(place.team) + place.player).bytes;
    }
    // Goalies come after the skaters in the player count but start again in their own table: with
    // 20 skaters, player 21 is the team's first goalie.
    return db.goalie(goalieBaseOf(place.team) + place.player - skaterCount(place.team)).bytes;
}
// The span views the record inside the database, so what storeHand and storeRating write through
// it changes the database at once.
std::span<std::uint8_t> ratingBytes(RosterDatabase& db, PlayerPlace place) {
    if (isSkater(place)) {
        return db.skater(skaterBaseOf(place.team) + place.player).bytes;
    }
    return db.goalie(goalieBaseOf(place.team) + place.player - skaterCount(place.team)).bytes;
}

// Negative when the player's kind lacks this rating; a caller must test for that before using it
// as an index.
int ratingByte(const CsvColumn& column, PlayerPlace place) {
    return isSkater(place) ? column.skaterByte : column.goalieByte;
}

struct NameField {
    std::size_t first;  // its first byte in the KeyRecord
    std::size_t last;   // the last byte its NUL may take
    // One byte stays reserved for the NUL: with first 10 and last 20 the field has eleven bytes
    // and takes ten characters.
    std::size_t room() const { return last - first; }
};

// Everything but the first name is taken for the last name, so only the two name columns may be
// passed here.
NameField nameField(const CsvColumn& column) {
    return column.field == RosterField::firstName ? NameField{kFirstNameByte, kFirstNameEnd}
                                                  : NameField{kLastNameByte, kLastNameEnd};
}

// The name up to its first NUL; a field without one is read to its last byte
// and no further, so that each CSV column shows the bytes of its own field.
std::string nameText(const KeyRecord& key, NameField f) {
    const auto begin = key.bytes.begin() + static_cast<std::ptrdiff_t>(f.first);
    // The end lies one past the last byte, so a field without a NUL gives room() + 1 characters,
    // one more than storeName accepts.
    const auto end = key.bytes.begin() + static_cast<std::ptrdiff_t>(f.last + 1);
    return utf8FromCp437({begin, std::find(begin, end, std::uint8_t{0})});
}

bool allDigits(std::string_view text) {
    // The test for empty is needed because all_of is true of an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decimal digits only: no sign, no blanks, no fraction.
std::optional<int> parseNumber(std::string_view text) {
    // Six digits keep the value at 999999 or less, so the loop cannot overflow an int. Leading
    // zeros are fine within that length: "007" gives 7.
    if (text.size() > 6 || !allDigits(text)) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string storeName(KeyRecord& key, NameField f, std::string_view text) {
    const auto bytes = cp437FromUtf8(text);
    if (!bytes) {
        return quoted(text) + " holds a character that code page 437 lacks";
    }
    // The length counts code page 437 bytes, not UTF-8 ones: é is two bytes in the CSV and one
    // here. A name of exactly room() characters puts its NUL on the field's last byte.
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
            // A hand byte other than 0 and 1 is shown as its number, which storeHand takes back
            // only with raw.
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

std::string playerLabel(const RosterDatabase& db, PlayerPlace place) {
    const KeyRecord& key = db.key(keySlot(place));
    std::string label =
        std::string(teamName(place.team)) + " #" + std::to_string(key.bytes[kNumberByte]);
    for (NameField f :
         {NameField{kFirstNameByte, kFirstNameEnd}, NameField{kLastNameByte, kLastNameEnd}}) {
        if (const std::string name = nameText(key, f); !name.empty()) {
            label += ' ' + printable(name);
        }
    }
    return label;
}

namespace {

// The values the game uses: what the editor offers, and what the editor
// stores for what the user types.
constexpr int kHighestNumber = 99;
constexpr int kHighestByte = 255;
constexpr int kLowestRating = 25;
constexpr int kTopRating = 100;
// The editor's position cycle gives any row any of the five letters: the row's
// place, not its letter, makes a player a skater or a goalie.
constexpr std::string_view kEditorPositions = "DCRLG";

std::string rawHint(bool rawTakesIt) {
    return rawTakesIt ? "; --raw stores it" : "";
}

// What keeps a cell that is not all digits from being a number, as a
// spreadsheet may write one ("25.0", " 65"), with the digits to write where
// they are plain.
std::string notWholeNumber(std::string_view text) {
    std::string said = quoted(text) + " is not a whole number";
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // Text that is empty or all blanks has no first character to find, and substr would throw on
    // npos.
    const std::string_view inner =
        first == std::string_view::npos ? std::string_view{} : text.substr(first, last - first + 1);
    if (inner.size() != text.size() && allDigits(inner)) {
        return said + ": it has a blank before or after the digits (write " + std::string(inner) +
               ")";
    }
    const std::size_t point = inner.find_first_of(".,");
    if (point != std::string_view::npos && allDigits(inner.substr(0, point))) {
        // "25.0" and "25." lead to the advice to write 25; "7.5" has no plain whole number and is
        // only said to have a decimal part.
        const std::string_view fraction = inner.substr(point + 1);
        if (fraction.empty() || fraction.find_first_not_of('0') == std::string_view::npos) {
            return said + ": it has a decimal point (write " + std::string(inner.substr(0, point)) +
                   ")";
        }
        if (allDigits(fraction)) {
            return said + ": it has a decimal part";
        }
    }
    return said;
}

std::string storeNumber(KeyRecord& key, std::string_view text, bool raw) {
    const auto number = parseNumber(text);
    const int highest = raw ? kHighestByte : kHighestNumber;
    if (!allDigits(text)) {
        return notWholeNumber(text) + "; a jersey number is one from 0 to " +
               std::to_string(highest);
    }
    // "120" gets the --raw hint because a byte can hold it, "300" does not. Seven digits or more
    // leave number empty and also end here.
    if (!number || *number > highest) {
        return quoted(text) + " is not a jersey number from 0 to " + std::to_string(highest) +
               rawHint(!raw && number && *number <= kHighestByte);
    }
    key.bytes[kNumberByte] = static_cast<std::uint8_t>(*number);
    return {};
}

std::string storePosition(KeyRecord& key, std::string_view text, bool raw) {
    const auto bytes = cp437FromUtf8(text);
    const bool oneCharacter = bytes && bytes->size() == 1;
    // The length is tested first, so the first byte is read only when there is one.
    if (!raw && (!oneCharacter ||
                 kEditorPositions.find(static_cast<char>((*bytes)[0])) == std::string_view::npos)) {
        return quoted(text) + " is not a position (D, C, R, L or G)" + rawHint(oneCharacter);
    }
    if (!oneCharacter) {
        return quoted(text) + " is not one character of code page 437";
    }
    key.bytes[kPositionByte] = (*bytes)[0];
    return {};
}

std::string storeHand(std::span<std::uint8_t> record, std::string_view text, bool raw) {
    std::optional<int> hand;
    if (text == "L") {
        hand = kLeftHand;
    } else if (text == "R") {
        hand = kRightHand;
    } else if (raw) {
        hand = parseNumber(text);
    }
    if (!hand || *hand > kHighestByte) {
        return quoted(text) +
               (raw ? " is not L, R or a number from 0 to 255" : " is not a hand (L or R)");
    }
    record[kHandByte] = static_cast<std::uint8_t>(*hand);
    return {};
}

std::string nearestRatings(int value) {
    if (value <= kLowestRating) {
        return "the nearest is " + std::to_string(kLowestRating);
    }
    if (value >= kTopRating) {
        return "the nearest is " + std::to_string(kTopRating);
    }
    // For 67 the remainder is 42 % 5 = 2, so the answer is 65 and 70. A value that is itself a
    // rating up to 100 has passed storeRating's check and does not come here.
    const int below = value - (value - kLowestRating) % 5;
    return "the nearest are " + std::to_string(below) + " and " + std::to_string(below + 5);
}

std::string storeRating(std::span<std::uint8_t> record, int byte, std::string_view text, bool raw) {
    const auto value = parseNumber(text);
    // One test serves both limits: 105 fails at 100 but passes at 1300, so without raw it is
    // refused with the nearest rating, 100, and the --raw hint.
    const auto isRating = [&](int highest) {
        return value && *value >= kLowestRating && *value <= highest &&
               (*value - kLowestRating) % 5 == 0;
    };
    if (!allDigits(text)) {
        return notWholeNumber(text) +
               (raw ? "; a rating of the file is one of 25, 30, 35, ... up to " +
                          std::to_string(kHighestRating)
                    : std::string("; a rating the game uses is one of 25 to 100 in steps of 5"));
    }
    if (raw && !isRating(kHighestRating)) {
        return quoted(text) + " is not a rating of the file (25, 30, 35, ... up to " +
               std::to_string(kHighestRating) + ")";
    }
    if (!raw && !isRating(kTopRating)) {
        return quoted(text) + " is not a rating the game uses (25 to 100 in steps of 5)" +
               (value ? "; " + nearestRatings(*value) : std::string()) +
               rawHint(isRating(kHighestRating));
    }
    // One of the two checks above has passed, so value is set here.
    record[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(rawFromRating(*value));
    return {};
}

}  // namespace

std::string storeField(RosterDatabase& db, PlayerPlace place, const CsvColumn& column,
                       std::string_view text, bool raw) {
    KeyRecord& key = db.key(keySlot(place));
    switch (column.field) {
        case RosterField::number:
            return storeNumber(key, text, raw);
        case RosterField::position:
            return storePosition(key, text, raw);
        case RosterField::firstName:
        case RosterField::lastName:
            return storeName(key, nameField(column), text);
        case RosterField::hand:
            return storeHand(ratingBytes(db, place), text, raw);
        case RosterField::rating: {
            const int byte = ratingByte(column, place);
            // A negative byte must be caught here, before storeRating turns it into an index.
            if (byte < 0) {
                return std::string(isSkater(place) ? "a skater" : "a goalie") + " has no " +
                       std::string(column.header) + " rating";
            }
            return storeRating(ratingBytes(db, place), byte, text, raw);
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
