#pragma once
// The codes the keyboard delivers: an ordinary key's character, or 0 followed
// by an extended key's scan code; and the one table from a named key and its
// modifier to those codes, which every backend's decoder reads.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rink {

inline constexpr std::uint8_t kExtendedKey = 0;
inline constexpr std::uint8_t kBackspaceKey = 8;
inline constexpr std::uint8_t kTabKey = 9;
inline constexpr std::uint8_t kEnterKey = 13;
inline constexpr std::uint8_t kEscKey = 27;
// Control keys as a terminal in raw mode delivers them.
inline constexpr std::uint8_t kCtrlF = 0x06;
inline constexpr std::uint8_t kCtrlG = 0x07;
inline constexpr std::uint8_t kCtrlQ = 0x11;
inline constexpr std::uint8_t kCtrlY = 0x19;
inline constexpr std::uint8_t kCtrlZ = 0x1A;

// Scan codes, the second code of an extended key.
inline constexpr std::uint8_t kCtrlAtScan = 3;  // Ctrl-@, the one key that gives code 0
inline constexpr std::uint8_t kShiftTabScan = 15;
inline constexpr std::uint8_t kF1Scan = 59;
inline constexpr std::uint8_t kF2Scan = 60;
inline constexpr std::uint8_t kF3Scan = 61;
inline constexpr std::uint8_t kF4Scan = 62;
inline constexpr std::uint8_t kF5Scan = 63;
inline constexpr std::uint8_t kF6Scan = 64;
inline constexpr std::uint8_t kF7Scan = 65;
inline constexpr std::uint8_t kF8Scan = 66;
inline constexpr std::uint8_t kF9Scan = 67;
inline constexpr std::uint8_t kF10Scan = 68;
inline constexpr std::uint8_t kHomeScan = 71;
inline constexpr std::uint8_t kUpScan = 72;
inline constexpr std::uint8_t kPageUpScan = 73;
inline constexpr std::uint8_t kLeftScan = 75;
inline constexpr std::uint8_t kRightScan = 77;
inline constexpr std::uint8_t kEndScan = 79;
inline constexpr std::uint8_t kDownScan = 80;
inline constexpr std::uint8_t kPageDownScan = 81;
inline constexpr std::uint8_t kInsScan = 82;
inline constexpr std::uint8_t kDelScan = 83;
inline constexpr std::uint8_t kF11Scan = 133;
inline constexpr std::uint8_t kF12Scan = 134;
// F1..F10 with a modifier count on from these.
inline constexpr std::uint8_t kShiftF1Scan = 84;
inline constexpr std::uint8_t kCtrlF1Scan = 94;
inline constexpr std::uint8_t kAltF1Scan = 104;

// The keys beyond the typewriter's that a backend names, whatever its device
// calls them.
enum class NamedKey : std::uint8_t {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    pageUp,
    left,
    right,
    end,
    down,
    pageDown,
    ins,
    del,
    tabKey,  // "tab" is a macro of the terminal library's headers
};
inline constexpr std::size_t kNamedKeyCount = 23;

// The one modifier the keyboard gives a code of its own to. Which one counts
// when several are held is the decoder's to say.
enum class KeyModifier : std::uint8_t { none, shift, ctrl, alt };

// A key as the keyboard delivers it: an ordinary key's code, or code 0 and
// the scan code of an extended key.
struct DosKey {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
};

struct NamedKeyCodes {
    NamedKey key;
    DosKey plain;
    DosKey shift;
    DosKey ctrl;
    DosKey alt;
};

constexpr DosKey extendedDosKey(std::uint8_t scan) {
    return {kExtendedKey, scan};
}

constexpr NamedKeyCodes functionKeyCodes(NamedKey key, std::uint8_t scan, int index) {
    const auto at = [index](std::uint8_t first) {
        return extendedDosKey(static_cast<std::uint8_t>(first + index));
    };
    return {key, extendedDosKey(scan), at(kShiftF1Scan), at(kCtrlF1Scan), at(kAltF1Scan)};
}

constexpr NamedKeyCodes keyCodes(NamedKey key, std::uint8_t scan, std::uint8_t shift,
                                 std::uint8_t ctrl, std::uint8_t alt) {
    return {key, extendedDosKey(scan), extendedDosKey(shift), extendedDosKey(ctrl),
            extendedDosKey(alt)};
}

// Shift leaves the cursor keys as they are; Tab alone is an ordinary key.
inline constexpr std::array<NamedKeyCodes, kNamedKeyCount> kNamedKeyTable = {{
    functionKeyCodes(NamedKey::f1, kF1Scan, 0),
    functionKeyCodes(NamedKey::f2, kF2Scan, 1),
    functionKeyCodes(NamedKey::f3, kF3Scan, 2),
    functionKeyCodes(NamedKey::f4, kF4Scan, 3),
    functionKeyCodes(NamedKey::f5, kF5Scan, 4),
    functionKeyCodes(NamedKey::f6, kF6Scan, 5),
    functionKeyCodes(NamedKey::f7, kF7Scan, 6),
    functionKeyCodes(NamedKey::f8, kF8Scan, 7),
    functionKeyCodes(NamedKey::f9, kF9Scan, 8),
    functionKeyCodes(NamedKey::f10, kF10Scan, 9),
    keyCodes(NamedKey::f11, kF11Scan, 135, 137, 139),
    keyCodes(NamedKey::f12, kF12Scan, 136, 138, 140),
    keyCodes(NamedKey::home, kHomeScan, kHomeScan, 119, 151),
    keyCodes(NamedKey::up, kUpScan, kUpScan, 141, 152),
    keyCodes(NamedKey::pageUp, kPageUpScan, kPageUpScan, 132, 153),
    keyCodes(NamedKey::left, kLeftScan, kLeftScan, 115, 155),
    keyCodes(NamedKey::right, kRightScan, kRightScan, 116, 157),
    keyCodes(NamedKey::end, kEndScan, kEndScan, 117, 159),
    keyCodes(NamedKey::down, kDownScan, kDownScan, 145, 160),
    keyCodes(NamedKey::pageDown, kPageDownScan, kPageDownScan, 118, 161),
    keyCodes(NamedKey::ins, kInsScan, kInsScan, 146, 162),
    keyCodes(NamedKey::del, kDelScan, kDelScan, 147, 163),
    {NamedKey::tabKey,
     {kTabKey, 0},
     extendedDosKey(kShiftTabScan),
     extendedDosKey(148),
     extendedDosKey(165)},
}};

constexpr bool namedKeyTableInOrder() {
    for (std::size_t i = 0; i < kNamedKeyTable.size(); ++i) {
        if (static_cast<std::size_t>(kNamedKeyTable[i].key) != i) {
            return false;
        }
    }
    return true;
}
static_assert(namedKeyTableInOrder(), "the table is looked up by the key's number");

constexpr DosKey dosKeyOf(NamedKey key, KeyModifier modifier) {
    const NamedKeyCodes& codes = kNamedKeyTable[static_cast<std::size_t>(key)];
    switch (modifier) {
        case KeyModifier::shift:
            return codes.shift;
        case KeyModifier::ctrl:
            return codes.ctrl;
        case KeyModifier::alt:
            return codes.alt;
        case KeyModifier::none:
            break;
    }
    return codes.plain;
}

}  // namespace rink
