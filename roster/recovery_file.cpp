#include "roster/recovery_file.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "roster/byte_layout.h"
#include "roster/file_names.h"
#include "roster/generations.h"
#include "roster/open_handle.h"
#include "roster/replace_file.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'I', 'N', 'K', 'R', 'E', 'C', 0x1A};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 4 + 8 + 4 + 4 * 8;
constexpr std::size_t kChecksumBytes = 4;
// Far above any recovery file of these files (about 95 KB).
constexpr std::size_t kLongest = 1 << 20;

// The highest number the pattern can hold.
int highestOf(const NumberedName& pattern) {
    int n = 1;
    for (std::size_t i = 0; i < pattern.digits; ++i) {
        n *= 10;
    }
    return n - 1;
}

}  // namespace

int NumberedName::numberOf(std::string_view name) const {
    if (name.size() != prefix.size() + digits || !name.starts_with(prefix)) {
        return 0;
    }
    const std::string_view number = name.substr(prefix.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    int n = 0;
    std::from_chars(number.data(), number.data() + number.size(), n);
    return n;
}

std::string NumberedName::withNumber(int number) const {
    std::string text = std::to_string(number);
    if (text.size() < digits) {
        text.insert(0, digits - text.size(), '0');
    }
    return std::string(prefix) + text;
}

Bytes encodeRecovery(const RecoveryFile& file) {
    Bytes out(kMagic.begin(), kMagic.end());
    putNumber(out, kVersion, 4);
    putNumber(out, file.processId, 4);
    putNumber(out, static_cast<std::uint64_t>(file.time), 8);
    putNumber(out, file.playersChanged, 4);
    for (const Bytes* part : {&file.baseAtt, &file.baseKey, &file.att, &file.key}) {
        putNumber(out, part->size(), 8);
    }
    for (const Bytes* part : {&file.baseAtt, &file.baseKey, &file.att, &file.key}) {
        out.insert(out.end(), part->begin(), part->end());
    }
    putNumber(out, crc32(out.data(), out.size()), 4);
    return out;
}

RecoveryRead decodeRecovery(const Bytes& in, RecoveryFile& file) {
    if (in.size() < kHeaderBytes + kChecksumBytes || in.size() > kLongest ||
        !std::equal(kMagic.begin(), kMagic.end(), in.begin())) {
        return RecoveryRead::damaged;
    }
    std::size_t end = in.size() - kChecksumBytes;
    if (getNumber(in, end, 4) != crc32(in.data(), in.size() - kChecksumBytes)) {
        return RecoveryRead::damaged;
    }
    std::size_t at = kMagic.size();
    if (getNumber(in, at, 4) != kVersion) {
        return RecoveryRead::damaged;
    }
    file.processId = static_cast<std::uint32_t>(getNumber(in, at, 4));
    file.time = static_cast<std::int64_t>(getNumber(in, at, 8));
    file.playersChanged = static_cast<std::uint32_t>(getNumber(in, at, 4));
    std::array<std::uint64_t, 4> lengths{};
    std::uint64_t total = 0;
    for (std::uint64_t& length : lengths) {
        length = getNumber(in, at, 8);
        if (length > kLongest) {
            return RecoveryRead::damaged;
        }
        total += length;
    }
    if (total != in.size() - kHeaderBytes - kChecksumBytes) {
        return RecoveryRead::damaged;
    }
    std::size_t i = 0;
    for (Bytes* part : {&file.baseAtt, &file.baseKey, &file.att, &file.key}) {
        const auto from = in.begin() + static_cast<std::ptrdiff_t>(at);
        part->assign(from, from + static_cast<std::ptrdiff_t>(lengths[i]));
        at += static_cast<std::size_t>(lengths[i++]);
    }
    return RecoveryRead::valid;
}

std::string recoveryPath(const std::string& dataDir, FileOps& ops) {
    return resolveDataFile(dataDir, kRecoveryName, ops);
}

std::string recoveryPartPath(const std::string& dataDir, FileOps& ops) {
    return resolveDataFile(dataDir, "RINKWRT.RE~", ops);
}

RecoveryRead readRecoveryFile(const std::string& dataDir, FileOps& ops, RecoveryFile& file) {
    const std::string path = recoveryPath(dataDir, ops);
    const OpenHandle handle(ops, ops.openNoFollow(path, OpenMode::readOnly));
    if (!handle.isOpen()) {
        return ops.exists(path) ? RecoveryRead::damaged : RecoveryRead::none;
    }
    Bytes bytes;
    if (!readToEnd(ops, handle.get(), kLongest, bytes)) {
        return RecoveryRead::damaged;
    }
    return decodeRecovery(bytes, file);
}

bool writeRecoveryFile(const std::string& dataDir, const Bytes& bytes, FileOps& ops) {
    // The part keeps an 8.3 name too: a crash may leave it in the game directory.
    return replaceFile(ops, recoveryPath(dataDir, ops), bytes, recoveryPartPath(dataDir, ops));
}

bool removeRecoveryFile(const std::string& dataDir, FileOps& ops) {
    const bool removed = ops.removeFile(recoveryPath(dataDir, ops));
    ops.flushDirectory(dataDir);
    return removed;
}

std::string setAsideRecoveryFile(const std::string& dataDir, FileOps& ops) {
#ifdef _WIN32
    const char separator = dataDir.empty() ? '\\' : dataDir.back();
#else
    const char separator = dataDir.empty() ? '/' : dataDir.back();
#endif
    const std::string home = resolveDataFile(dataDir, kGenerationsName, ops);
    if (!ops.exists(home) && ops.makeDirectory(home)) {
        ops.flushDirectory(dataDir);
    }
    std::vector<std::string> names;
    if (!ops.listDirectory(home, names)) {
        return {};
    }
    int last = 0;
    for (const std::string& name : names) {
        last = std::max(last, kSetAsideRecovery.numberOf(name));
    }
    if (last >= highestOf(kSetAsideRecovery)) {
        return {};
    }
    const std::string name = kSetAsideRecovery.withNumber(last + 1);
    // One rename within one file system: the file is at one name or the
    // other, whatever cuts it short.
    if (!ops.renameFile(recoveryPath(dataDir, ops), home + separator + name)) {
        return {};
    }
    ops.flushDirectory(home);
    ops.flushDirectory(dataDir);
    return std::string(kGenerationsName) + separator + name;
}

}  // namespace rink
