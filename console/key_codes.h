#pragma once
// The codes the keyboard delivers: an ordinary key's character, or 0 followed
// by an extended key's scan code.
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
inline constexpr std::uint8_t kShiftTabScan = 15;
inline constexpr std::uint8_t kF1Scan = 59;
inline constexpr std::uint8_t kF2Scan = 60;
inline constexpr std::uint8_t kF3Scan = 61;
inline constexpr std::uint8_t kF4Scan = 62;
inline constexpr std::uint8_t kF5Scan = 63;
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

}  // namespace rink
