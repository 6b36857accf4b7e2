#include "roster/journal.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "roster/byte_layout.h"
#include "roster/file_names.h"
#include "roster/open_handle.h"

namespace rink {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'I', 'N', 'K', 'J', 'N', 'L', 0x1A};
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kFileHeaderBytes = 5 * 8;
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 2 * kFileHeaderBytes;
constexpr std::size_t kChecksumBytes = 4;
// Far above any journal of these files (about 95 KB); a longer file is not ours.
constexpr std::size_t kLongestJournal = 1 << 20;

void putFileHeader(std::vector<std::uint8_t>& out, const JournalFile& f) {
    putNumber(out, f.before.device, 8);
    putNumber(out, f.before.inode, 8);
    putNumber(out, f.oldBytes.size(), 8);
    putNumber(out, f.sizeAfter, 8);
    putNumber(out, f.bytes.size(), 8);
}

struct PartLengths {
    std::uint64_t old = 0;
    std::uint64_t added = 0;
};

PartLengths getFileHeader(const std::vector<std::uint8_t>& in, std::size_t& at, JournalFile& f) {
    f.before.device = getNumber(in, at, 8);
    f.before.inode = getNumber(in, at, 8);
    f.before.size = getNumber(in, at, 8);
    f.sizeAfter = getNumber(in, at, 8);
    return {f.before.size, getNumber(in, at, 8)};
}

void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> take(const std::vector<std::uint8_t>& in, std::size_t& at,
                               std::uint64_t length) {
    const auto from = in.begin() + static_cast<std::ptrdiff_t>(at);
    at += static_cast<std::size_t>(length);
    return {from, from + static_cast<std::ptrdiff_t>(length)};
}

// A journal's own sizes agree: the save wrote its new bytes from byte 0
// and left the rest, so the file after it is as long as the longer of the
// two.
bool consistent(const JournalFile& f) {
    return f.sizeAfter == std::max<std::uint64_t>(f.oldBytes.size(), f.bytes.size());
}

enum class Found : std::uint8_t { none, valid, torn, foreign, notAFile };

Found readJournal(FileOps& ops, const std::string& path, Journal& journal) {
    std::vector<std::uint8_t> bytes;
    {
        const OpenHandle file(ops, ops.openNoFollow(path, OpenMode::readOnly));
        if (!file.isOpen()) {
            // A link of that name is no journal a save made; anything else
            // of that name (a directory, a FIFO) can hold none either.
            if (ops.isLink(path)) {
                return Found::foreign;
            }
            return ops.exists(path) ? Found::notAFile : Found::none;
        }
        if (!readToEnd(ops, file.get(), kLongestJournal, bytes) || bytes.size() > kLongestJournal) {
            return Found::foreign;
        }
    }
    switch (decodeJournal(bytes, journal)) {
        case JournalCheck::valid:
            return Found::valid;
        case JournalCheck::torn:
            return Found::torn;
        case JournalCheck::foreign:
            break;
    }
    return Found::foreign;
}

// One data file, opened for reading and writing where it can be (read-only
// where not) and read whole through that handle.
struct DataFile {
    explicit DataFile(FileOps& ops) : handle(ops) {}
    OpenHandle handle;
    bool writable = false;
    std::vector<std::uint8_t> content;
};

enum class Opened : std::uint8_t { read, missing, readFailed };

Opened openAndRead(FileOps& ops, const std::string& path, const JournalFile& part, bool mayWrite,
                   DataFile& file) {
    if (mayWrite) {
        file.handle.reset(ops.dosOpen(path, OpenMode::readWrite));
        file.writable = file.handle.isOpen();
    }
    if (!file.handle.isOpen()) {
        file.handle.reset(ops.dosOpen(path, OpenMode::readOnly));
    }
    if (!file.handle.isOpen()) {
        return Opened::missing;
    }
    const std::size_t limit = static_cast<std::size_t>(part.sizeAfter);
    return readToEnd(ops, file.handle.get(), limit, file.content) ? Opened::read
                                                                  : Opened::readFailed;
}

// Writes the part's new bytes from byte 0 through the handle that was read.
bool finish(FileOps& ops, DataFile& file, const JournalFile& part) {
    const bool written =
        ops.dosSeek(file.handle.get(), 0) &&
        (part.bytes.empty() ||
         ops.dosWrite(file.handle.get(), part.bytes.data(), static_cast<int>(part.bytes.size()))) &&
        ops.dosFlush(file.handle.get());
    return file.handle.close() && written;
}

// Recovery, writing when mayWrite is set and otherwise only telling what
// it would do.
Recovery recover(const std::string& dataDir, FileOps& ops, bool mayWrite) {
    const std::string path = journalPath(dataDir, ops);
    Journal j;
    switch (readJournal(ops, path, j)) {
        case Found::none:
            return Recovery::none;
        case Found::foreign:
            return Recovery::foreign;
        case Found::notAFile:
            return Recovery::notAFile;
        case Found::torn:
            // Cut short before it was flushed, so no in-place write had
            // begun: the files are as before the save.
            if (mayWrite) {
                ops.removeFile(path);
                ops.flushDirectory(dataDir);
            }
            return Recovery::discarded;
        case Found::valid:
            break;
    }

    // Both files read and matched before either is written, so a journal
    // that fits one file only changes neither.
    DataFile att(ops);
    DataFile key(ops);
    const Opened attOpened =
        openAndRead(ops, resolveDataFile(dataDir, "ATT.DB", ops), j.att, mayWrite, att);
    const Opened keyOpened =
        openAndRead(ops, resolveDataFile(dataDir, "KEY.DB", ops), j.key, mayWrite, key);
    if (attOpened == Opened::missing || keyOpened == Opened::missing) {
        return Recovery::foreign;
    }
    if (attOpened == Opened::readFailed || keyOpened == Opened::readFailed) {
        return Recovery::failed;  // nothing can be said of the pair: better not load it
    }
    const FileFit attFit = fitOf(att.content, j.att);
    const FileFit keyFit = fitOf(key.content, j.key);
    if (attFit == FileFit::foreign || keyFit == FileFit::foreign) {
        return Recovery::foreign;
    }
    const bool unfinished = attFit == FileFit::between || keyFit == FileFit::between;
    if (!mayWrite) {
        return unfinished ? Recovery::finished : Recovery::notRemoved;
    }
    // Files that fit but will not take the writes (read-only ones) hold a
    // save that is not finished; neither file is written then.
    if ((attFit == FileFit::between && !att.writable) ||
        (keyFit == FileFit::between && !key.writable)) {
        return Recovery::failed;
    }
    for (auto [file, part, fit] : {std::tuple{&att, &j.att, attFit}, {&key, &j.key, keyFit}}) {
        if (fit == FileFit::between && !finish(ops, *file, *part)) {
            return Recovery::failed;
        }
    }
    att.handle.close();
    key.handle.close();
    // Both files hold the save now; a journal that stays (a directory that
    // has become read-only) is no reason to keep the editor from starting.
    if (!ops.removeFile(path)) {
        return Recovery::notRemoved;
    }
    ops.flushDirectory(dataDir);
    return Recovery::finished;
}

}  // namespace

JournalFile journalPart(const FileIdentity& before, std::vector<std::uint8_t> oldBytes,
                        std::vector<std::uint8_t> newBytes) {
    JournalFile part;
    part.before = before;
    part.before.size = oldBytes.size();
    part.sizeAfter = std::max(oldBytes.size(), newBytes.size());
    part.oldBytes = std::move(oldBytes);
    part.bytes = std::move(newBytes);
    return part;
}

std::vector<std::uint8_t> encodeJournal(const Journal& journal) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.reserve(kHeaderBytes + journal.att.oldBytes.size() + journal.att.bytes.size() +
                journal.key.oldBytes.size() + journal.key.bytes.size() + kChecksumBytes);
    putNumber(out, kVersion, 4);
    putFileHeader(out, journal.att);
    putFileHeader(out, journal.key);
    append(out, journal.att.oldBytes);
    append(out, journal.att.bytes);
    append(out, journal.key.oldBytes);
    append(out, journal.key.bytes);
    putNumber(out, crc32(out.data(), out.size()), 4);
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
    if (getNumber(in, at, 4) != kVersion) {
        return JournalCheck::foreign;
    }
    if (in.size() < kHeaderBytes + kChecksumBytes || in.size() > kLongestJournal) {
        return in.size() > kLongestJournal ? JournalCheck::foreign : JournalCheck::torn;
    }
    const PartLengths att = getFileHeader(in, at, journal.att);
    const PartLengths key = getFileHeader(in, at, journal.key);
    const std::uint64_t body = in.size() - kHeaderBytes - kChecksumBytes;
    // Each length is checked against the body on its own first, so that no
    // sum of them can wrap.
    for (const std::uint64_t length : {att.old, att.added, key.old, key.added}) {
        if (length > body) {
            return JournalCheck::torn;
        }
    }
    if (att.old + att.added + key.old + key.added != body) {
        return JournalCheck::torn;
    }
    std::size_t end = in.size() - kChecksumBytes;
    if (getNumber(in, end, 4) != crc32(in.data(), in.size() - kChecksumBytes)) {
        return JournalCheck::torn;
    }
    at = kHeaderBytes;
    journal.att.oldBytes = take(in, at, att.old);
    journal.att.bytes = take(in, at, att.added);
    journal.key.oldBytes = take(in, at, key.old);
    journal.key.bytes = take(in, at, key.added);
    // A complete journal whose sizes disagree was not written by a save.
    if (!consistent(journal.att) || !consistent(journal.key)) {
        return JournalCheck::foreign;
    }
    return JournalCheck::valid;
}

FileFit fitOf(const std::vector<std::uint8_t>& content, const JournalFile& part) {
    const std::vector<std::uint8_t>& old = part.oldBytes;
    const std::vector<std::uint8_t>& added = part.bytes;
    if (content.size() < old.size() || content.size() > part.sizeAfter) {
        return FileFit::foreign;
    }
    bool after = content.size() == part.sizeAfter;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const std::uint8_t saved = i < added.size() ? added[i] : old[i];
        if (content[i] != saved) {
            after = false;
            if (i >= old.size() || content[i] != old[i]) {
                return FileFit::foreign;
            }
        }
    }
    return after ? FileFit::after : FileFit::between;
}

std::string journalPath(const std::string& dataDir, FileOps& ops) {
    return resolveDataFile(dataDir, kJournalName, ops);
}

Recovery recoverInterruptedSave(const std::string& dataDir, FileOps& ops) {
    return recover(dataDir, ops, true);
}

Recovery inspectInterruptedSave(const std::string& dataDir, FileOps& ops) {
    return recover(dataDir, ops, false);
}

}  // namespace rink
