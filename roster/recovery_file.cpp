#include "roster/recovery_file.h"

#include <algorithm>
#include <array>

#include "roster/crc32.h"
#include "roster/file_names.h"
#include "roster/open_handle.h"

namespace rink {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'I', 'N', 'K', 'R', 'E', 'C', 0x1A};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 4 + 8 + 4 + 4 * 8;
constexpr std::size_t kChecksumBytes = 4;
// Far above any recovery file of these files (about 95 KB).
constexpr std::size_t kLongest = 1 << 20;

void put(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint64_t get(const Bytes& in, std::size_t& at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[at++]) << (8 * i);
    }
    return value;
}

}  // namespace

Bytes encodeRecovery(const RecoveryFile& file) {
    Bytes out(kMagic.begin(), kMagic.end());
    put(out, kVersion, 4);
    put(out, file.processId, 4);
    put(out, static_cast<std::uint64_t>(file.time), 8);
    put(out, file.playersChanged, 4);
    for (const Bytes* part : {&file.baseAtt, &file.baseKey, &file.att, &file.key}) {
        put(out, part->size(), 8);
    }
    for (const Bytes* part : {&file.baseAtt, &file.baseKey, &file.att, &file.key}) {
        out.insert(out.end(), part->begin(), part->end());
    }
    put(out, crc32(out.data(), out.size()), 4);
    return out;
}

RecoveryRead decodeRecovery(const Bytes& in, RecoveryFile& file) {
    if (in.size() < kHeaderBytes + kChecksumBytes || in.size() > kLongest ||
        !std::equal(kMagic.begin(), kMagic.end(), in.begin())) {
        return RecoveryRead::damaged;
    }
    std::size_t end = in.size() - kChecksumBytes;
    if (get(in, end, 4) != crc32(in.data(), in.size() - kChecksumBytes)) {
        return RecoveryRead::damaged;
    }
    std::size_t at = kMagic.size();
    if (get(in, at, 4) != kVersion) {
        return RecoveryRead::damaged;
    }
    file.processId = static_cast<std::uint32_t>(get(in, at, 4));
    file.time = static_cast<std::int64_t>(get(in, at, 8));
    file.playersChanged = static_cast<std::uint32_t>(get(in, at, 4));
    std::array<std::uint64_t, 4> lengths{};
    std::uint64_t total = 0;
    for (std::uint64_t& length : lengths) {
        length = get(in, at, 8);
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

std::string recoveryPath(const std::string& dataDir) {
    return resolveDataFile(dataDir, kRecoveryName);
}

std::string recoveryPartPath(const std::string& dataDir) {
    return resolveDataFile(dataDir, "RINKWRT.RE~");
}

RecoveryRead readRecoveryFile(const std::string& dataDir, FileOps& ops, RecoveryFile& file) {
    const std::string path = recoveryPath(dataDir);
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
    const std::string part = recoveryPartPath(dataDir);
    if (!ops.removeFile(part)) {
        return false;
    }
    OpenHandle handle(ops, ops.createNew(part));
    if (!handle.isOpen()) {
        return false;
    }
    const bool written = ops.dosWrite(handle.get(), bytes.data(), static_cast<int>(bytes.size())) &&
                         ops.dosFlush(handle.get());
    if (!handle.close() || !written || !ops.renameFile(part, recoveryPath(dataDir))) {
        ops.removeFile(part);
        return false;
    }
    return ops.flushDirectory(dataDir);
}

bool removeRecoveryFile(const std::string& dataDir, FileOps& ops) {
    const bool removed = ops.removeFile(recoveryPath(dataDir));
    ops.flushDirectory(dataDir);
    return removed;
}

}  // namespace rink
