#include "roster/journal.h"

#include <algorithm>
#include <array>

#include "roster/file_names.h"
#include "roster/open_handle.h"

namespace rink {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'I', 'N', 'K', 'J', 'N', 'L', 0x1A};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kFileHeaderBytes = 5 * 8;
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 2 * kFileHeaderBytes;
constexpr std::size_t kChecksumBytes = 4;
// Far above any journal of these files (about 47 KB); a longer file is not ours.
constexpr std::size_t kLongestJournal = 1 << 20;

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        c = kCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint64_t get(const std::vector<std::uint8_t>& in, std::size_t& at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[at++]) << (8 * i);
    }
    return value;
}

void putFileHeader(std::vector<std::uint8_t>& out, const JournalFile& f) {
    put(out, f.before.device, 8);
    put(out, f.before.inode, 8);
    put(out, f.before.size, 8);
    put(out, f.sizeAfter, 8);
    put(out, f.bytes.size(), 8);
}

std::uint64_t getFileHeader(const std::vector<std::uint8_t>& in, std::size_t& at, JournalFile& f) {
    f.before.device = get(in, at, 8);
    f.before.inode = get(in, at, 8);
    f.before.size = get(in, at, 8);
    f.sizeAfter = get(in, at, 8);
    return get(in, at, 8);
}

// The whole file, or nothing when it cannot be read or is far too long to
// be a journal.
bool readWhole(FileOps& ops, int handle, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, 4096> chunk{};
    while (out.size() <= kLongestJournal) {
        const int n = ops.dosRead(handle, chunk.data(), static_cast<int>(chunk.size()));
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    return false;
}

// Does the file on disk still fit the journal? The same inode, and a size
// from before or after the save. The device number is left out on purpose:
// after a power cut a removable disk may come back under another one, and
// the journal lies beside the files, so the inode alone cannot point at a
// file elsewhere.
bool fits(const FileIdentity& now, const JournalFile& f) {
    return now.inode == f.before.inode && (now.size == f.before.size || now.size == f.sizeAfter);
}

// Whether the file of that name, opened only to be read, fits the journal.
bool fitsOnDisk(FileOps& ops, const std::string& path, const JournalFile& f) {
    const OpenHandle file(ops, ops.dosOpen(path, OpenMode::readOnly));
    FileIdentity now;
    return file.isOpen() && ops.identify(file.get(), now) && fits(now, f);
}

bool writeAll(FileOps& ops, int handle, const std::vector<std::uint8_t>& bytes) {
    return bytes.empty() || ops.dosWrite(handle, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

std::vector<std::uint8_t> encodeJournal(const Journal& journal) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.reserve(kHeaderBytes + journal.att.bytes.size() + journal.key.bytes.size() +
                kChecksumBytes);
    put(out, kVersion, 4);
    putFileHeader(out, journal.att);
    putFileHeader(out, journal.key);
    out.insert(out.end(), journal.att.bytes.begin(), journal.att.bytes.end());
    out.insert(out.end(), journal.key.bytes.begin(), journal.key.bytes.end());
    put(out, crc32(out.data(), out.size()), 4);
    return out;
}

JournalCheck decodeJournal(const std::vector<std::uint8_t>& in, Journal& journal) {
    // A journal cut short inside its magic (even an empty one) is ours: only
    // a save creates the name.
    const std::size_t magicPart = std::min(in.size(), kMagic.size());
    if (!std::equal(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(magicPart),
                    kMagic.begin())) {
        return JournalCheck::foreign;
    }
    if (in.size() < kMagic.size() + 4) {
        return JournalCheck::torn;
    }
    std::size_t at = kMagic.size();
    if (get(in, at, 4) != kVersion) {
        return JournalCheck::foreign;
    }
    if (in.size() < kHeaderBytes + kChecksumBytes) {
        return JournalCheck::torn;
    }
    const std::uint64_t attLength = getFileHeader(in, at, journal.att);
    const std::uint64_t keyLength = getFileHeader(in, at, journal.key);
    const std::uint64_t body = in.size() - kHeaderBytes - kChecksumBytes;
    if (attLength > body || keyLength != body - attLength) {
        return JournalCheck::torn;
    }
    std::size_t end = in.size() - kChecksumBytes;
    if (get(in, end, 4) != crc32(in.data(), in.size() - kChecksumBytes)) {
        return JournalCheck::torn;
    }
    const auto attStart = in.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes);
    const auto keyStart = attStart + static_cast<std::ptrdiff_t>(attLength);
    journal.att.bytes.assign(attStart, keyStart);
    journal.key.bytes.assign(keyStart, keyStart + static_cast<std::ptrdiff_t>(keyLength));
    // A complete journal whose new bytes would not fit its own sizes was not
    // written by a save of these files.
    if (attLength > journal.att.sizeAfter || keyLength > journal.key.sizeAfter) {
        return JournalCheck::foreign;
    }
    return JournalCheck::valid;
}

std::string journalPath(const std::string& dataDir) {
    return resolveDataFile(dataDir, kJournalName);
}

Recovery recoverInterruptedSave(const std::string& dataDir, FileOps& ops) {
    const std::string path = journalPath(dataDir);
    std::vector<std::uint8_t> bytes;
    {
        OpenHandle journal(ops, ops.openNoFollow(path, OpenMode::readOnly));
        if (!journal.isOpen()) {
            // A link of that name is no journal a save made.
            return ops.isLink(path) ? Recovery::foreign : Recovery::none;
        }
        if (!readWhole(ops, journal.get(), bytes)) {
            return Recovery::foreign;
        }
    }
    Journal j;
    switch (decodeJournal(bytes, j)) {
        case JournalCheck::foreign:
            return Recovery::foreign;
        case JournalCheck::torn:
            // Cut short before it was flushed, so no in-place write had
            // begun: the files are as before the save.
            ops.removeFile(path);
            ops.flushDirectory(dataDir);
            return Recovery::discarded;
        case JournalCheck::valid:
            break;
    }

    // Both files checked before either is written, so a journal that fits
    // one file only changes neither.
    const std::string attPath = resolveDataFile(dataDir, "ATT.DB");
    const std::string keyPath = resolveDataFile(dataDir, "KEY.DB");
    OpenHandle att(ops, ops.dosOpen(attPath, OpenMode::writeOnly));
    OpenHandle key(ops, ops.dosOpen(keyPath, OpenMode::writeOnly));
    if (!att.isOpen() || !key.isOpen()) {
        // Files that fit but will not take the writes (read-only ones) hold
        // a save that is not finished: no journal of other files.
        att.close();
        key.close();
        return fitsOnDisk(ops, attPath, j.att) && fitsOnDisk(ops, keyPath, j.key)
                   ? Recovery::failed
                   : Recovery::foreign;
    }
    FileIdentity attNow;
    FileIdentity keyNow;
    if (!ops.identify(att.get(), attNow) || !ops.identify(key.get(), keyNow) ||
        !fits(attNow, j.att) || !fits(keyNow, j.key)) {
        return Recovery::foreign;
    }
    const bool written = writeAll(ops, att.get(), j.att.bytes) && ops.dosFlush(att.get()) &&
                         att.close() && writeAll(ops, key.get(), j.key.bytes) &&
                         ops.dosFlush(key.get()) && key.close();
    if (!written || !ops.removeFile(path) || !ops.flushDirectory(dataDir)) {
        return Recovery::failed;
    }
    return Recovery::finished;
}

}  // namespace rink
