#pragma once
// The recovery file: what a session has not saved, kept beside the files so
// that a hang-up, a kill, a crash or a power cut loses none of it (or at
// most the last few seconds). RINKWRT.REC, an 8.3 name the game never opens.
//
// It names the pair it belongs to by content: it holds the bytes of both
// files as loaded or last saved, so that it is offered only while the files
// still hold exactly those. Layout, little-endian: the magic "RINKREC" and
// byte 1Ah, a 32-bit version (1), the writer's process number (32 bits),
// the time (seconds since the epoch, 64 bits), the number of players whose
// records differ (32 bits), then four lengths (64 bits each) and the bytes:
// ATT.DB and KEY.DB as loaded or last saved, and what a save would now write
// into each from byte 0; last a CRC-32 over everything before it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/file_ops.h"

namespace rink {

inline constexpr std::string_view kRecoveryName = "RINKWRT.REC";

// A name of RINKBAK that is a prefix and a fixed count of digits.
struct NumberedName {
    std::string_view prefix;
    std::size_t digits;

    // The number of a name of this pattern (1 and up); 0 for any other name.
    int numberOf(std::string_view name) const;
    std::string withNumber(int number) const;
};

// A recovery file that could not be applied is set aside in RINKBAK under
// REC and five digits (REC00001, the next free number), so that its name
// is free for the session's own and nothing of it is lost. Ours, and never
// removed by the program: only the user lets one go.
inline constexpr NumberedName kSetAsideRecovery{"REC", 5};

struct RecoveryFile {
    std::uint32_t processId = 0;
    std::int64_t time = 0;
    std::uint32_t playersChanged = 0;
    std::vector<std::uint8_t> baseAtt;  // the files as loaded or last saved
    std::vector<std::uint8_t> baseKey;
    std::vector<std::uint8_t> att;  // what a save would write
    std::vector<std::uint8_t> key;
};

std::vector<std::uint8_t> encodeRecovery(const RecoveryFile& file);

enum class RecoveryRead : std::uint8_t { none, valid, damaged };
RecoveryRead decodeRecovery(const std::vector<std::uint8_t>& bytes, RecoveryFile& file);

std::string recoveryPath(const std::string& dataDir, FileOps& ops);
// The name it is written under before it takes its own.
std::string recoveryPartPath(const std::string& dataDir, FileOps& ops);

RecoveryRead readRecoveryFile(const std::string& dataDir, FileOps& ops, RecoveryFile& file);
// Written whole under the part name, flushed, then renamed over the older one.
bool writeRecoveryFile(const std::string& dataDir, const std::vector<std::uint8_t>& bytes,
                       FileOps& ops);
bool removeRecoveryFile(const std::string& dataDir, FileOps& ops);
// Moves RINKWRT.REC into RINKBAK (made when missing) under the next free
// name of kSetAsideRecovery. Returns where it went, as RINKBAK and the
// name joined by dataDir's separator; "" when it could not be moved.
std::string setAsideRecoveryFile(const std::string& dataDir, FileOps& ops);

}  // namespace rink
