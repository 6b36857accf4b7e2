#include "roster/journal.h"

#include <algorithm>
#include <array>
#include <span>
#include <tuple>

#include "roster/byte_layout.h"
#include "roster/database.h"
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

// The sizes of files that the loader takes, and of what a save writes: a
// journal of any others was made by hand or damaged, and finishing it
// would leave files that nothing loads.
bool plausible(const JournalFile& f, std::size_t shortest, std::size_t longest,
               std::size_t written) {
    return f.oldBytes.size() >= shortest && f.oldBytes.size() <= longest &&
           f.bytes.size() == written;
}
constexpr std::size_t kShortestAtt = kAttFileBytes - (GoalieRecord::size - 1);
constexpr std::size_t kShortestKey = kKeyFileBytes - (KeyRecord::size - 1);

enum class Found : std::uint8_t { none, valid, torn, foreign, notAFile };

Found readJournal(FileOps& ops, const std::string& path, Journal& journal,
                  std::vector<std::uint8_t>& bytes) {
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
    FileIdentity identity;
    std::vector<std::uint8_t> content;
};

enum class Opened : std::uint8_t { read, missing, readFailed };

Opened openAndRead(FileOps& ops, const std::string& path, std::size_t limit, bool mayWrite,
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
    return ops.identify(file.handle.get(), file.identity) &&
                   readToEnd(ops, file.handle.get(), limit, file.content)
               ? Opened::read
               : Opened::readFailed;
}

// Writes `bytes` from byte 0 through the handle that was read.
bool writeFromStart(FileOps& ops, DataFile& file, const std::vector<std::uint8_t>& bytes) {
    const bool written = ops.dosSeek(file.handle.get(), 0) &&
                         (bytes.empty() || ops.dosWrite(file.handle.get(), bytes.data(),
                                                        static_cast<int>(bytes.size()))) &&
                         ops.dosFlush(file.handle.get());
    return file.handle.close() && written;
}

// A name of ours left behind (a journal's part, a mark without its
// journal): removed as a name, never through a link.
void removeLeftover(FileOps& ops, const std::string& path) {
    if (ops.exists(path) && !ops.isLink(path)) {
        ops.removeFile(path);
    }
}

// The journal and its mark, once the files no longer need them.
bool removeJournal(FileOps& ops, const std::string& dataDir, const std::string& path,
                   const std::string& mark) {
    if (!ops.removeFile(path)) {
        return false;
    }
    removeLeftover(ops, mark);
    ops.flushDirectory(dataDir);
    return true;
}

// A journal that is damaged: removed only over a pair that is whole by it.
Recovery damagedJournal(const std::string& dataDir, FileOps& ops, bool mayWrite,
                        const std::string& path, const std::string& mark,
                        const std::vector<std::uint8_t>& bytes) {
    DataFile att(ops);
    DataFile key(ops);
    if (openAndRead(ops, resolveDataFile(dataDir, "ATT.DB", ops), kLongestDataFile, false, att) !=
            Opened::read ||
        openAndRead(ops, resolveDataFile(dataDir, "KEY.DB", ops), kLongestDataFile, false, key) !=
            Opened::read) {
        return Recovery::damaged;
    }
    att.handle.close();
    key.handle.close();
    if (!wholePairBy(bytes, att.content, key.content)) {
        return Recovery::damaged;
    }
    if (mayWrite && !removeJournal(ops, dataDir, path, mark)) {
        return Recovery::damaged;
    }
    return Recovery::discarded;
}

// The pair the journal holds (before the save with `back`, as saved
// without) written into the files wherever they differ, and the journal
// then removed.
Recovery writePair(FileOps& ops, const std::string& dataDir, const std::string& path,
                   const std::string& mark, DataFile& att, DataFile& key, const Journal& j,
                   FileFit attFit, FileFit keyFit, bool back) {
    // A file to be written that will not take the writes (a read-only one):
    // neither file is written then.
    const auto needsWrite = [&](const DataFile& file, const JournalFile& part, FileFit fit) {
        // A file the save made longer keeps its length: none is shortened.
        return back ? !std::equal(part.oldBytes.begin(), part.oldBytes.end(), file.content.begin())
                    : fit == FileFit::between;
    };
    const bool attWrite = needsWrite(att, j.att, attFit);
    const bool keyWrite = needsWrite(key, j.key, keyFit);
    if ((attWrite && !att.writable) || (keyWrite && !key.writable)) {
        return Recovery::failed;
    }
    for (auto [file, part, write] :
         {std::tuple{&att, &j.att, attWrite}, {&key, &j.key, keyWrite}}) {
        if (write && !writeFromStart(ops, *file, back ? part->oldBytes : part->bytes)) {
            return Recovery::failed;
        }
    }
    att.handle.close();
    key.handle.close();
    // Both files hold the pair now; a journal that stays (a directory that
    // has become read-only) is no reason to keep the editor from starting.
    if (!removeJournal(ops, dataDir, path, mark)) {
        return back ? Recovery::failed : Recovery::notRemoved;
    }
    return back ? Recovery::rolledBack : Recovery::finished;
}

// Recovery, writing when mayWrite is set and otherwise only telling what
// it would do.
Recovery recover(const std::string& dataDir, FileOps& ops, bool mayWrite, RecoveryChoice choice) {
    const std::string path = journalPath(dataDir, ops);
    const std::string mark = resolveDataFile(dataDir, kTornMarkName, ops);
    if (mayWrite) {
        // A part is renamed into place before any in-place write: one left
        // behind was cut short before the save touched the files.
        removeLeftover(ops, resolveDataFile(dataDir, kJournalPartName, ops));
    }
    Journal j;
    std::vector<std::uint8_t> bytes;
    switch (readJournal(ops, path, j, bytes)) {
        case Found::none:
            if (mayWrite) {
                removeLeftover(ops, mark);
            }
            return Recovery::none;
        case Found::foreign:
            return Recovery::foreign;
        case Found::notAFile:
            return Recovery::notAFile;
        case Found::torn:
            return damagedJournal(dataDir, ops, mayWrite, path, mark, bytes);
        case Found::valid:
            break;
    }

    // Both files read and matched before either is written, so a journal
    // that fits one file only changes neither.
    DataFile att(ops);
    DataFile key(ops);
    const Opened attOpened = openAndRead(ops, resolveDataFile(dataDir, "ATT.DB", ops),
                                         static_cast<std::size_t>(j.att.sizeAfter), mayWrite, att);
    const Opened keyOpened = openAndRead(ops, resolveDataFile(dataDir, "KEY.DB", ops),
                                         static_cast<std::size_t>(j.key.sizeAfter), mayWrite, key);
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
    if (unfinished && choice == RecoveryChoice::automatic) {
        // A save that failed and could not put the old bytes back was
        // reported as such: the pair to keep is the user's choice.
        if (ops.exists(mark)) {
            return Recovery::askTorn;
        }
        // Bytes that fit under another identity: the user's own copies.
        if (!att.identity.sameFile(j.att.before) || !key.identity.sameFile(j.key.before)) {
            return Recovery::askIdentity;
        }
    }
    if (!mayWrite) {
        return unfinished ? Recovery::finished : Recovery::notRemoved;
    }
    const bool back = choice == RecoveryChoice::rollBack;
    if (unfinished && choice == RecoveryChoice::keep) {
        att.handle.close();
        key.handle.close();
        return removeJournal(ops, dataDir, path, mark) ? Recovery::kept : Recovery::failed;
    }
    return writePair(ops, dataDir, path, mark, att, key, j, attFit, keyFit, back);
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
    // A complete journal whose sizes disagree, or are those of no files the
    // loader takes, was not written by a save as it stands.
    if (!consistent(journal.att) || !consistent(journal.key) ||
        !plausible(journal.att, kShortestAtt, kAttFileBytes, kTeamBlocksBytes) ||
        !plausible(journal.key, kShortestKey, kKeyFileBytes, kKeyFileBytes)) {
        return JournalCheck::torn;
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

bool wholePairBy(const std::vector<std::uint8_t>& in, const std::vector<std::uint8_t>& att,
                 const std::vector<std::uint8_t>& key) {
    if (in.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), in.begin())) {
        return false;
    }
    std::size_t at = kMagic.size();
    if (getNumber(in, at, 4) != kVersion) {
        return false;
    }
    // The images where the header puts them, as far as the bytes reach.
    Journal j;
    const PartLengths attLengths = getFileHeader(in, at, j.att);
    const PartLengths keyLengths = getFileHeader(in, at, j.key);
    using Span = std::span<const std::uint8_t>;
    std::array<Span, 4> images;
    std::size_t from = kHeaderBytes;
    const std::array<std::uint64_t, 4> lengths = {attLengths.old, attLengths.added, keyLengths.old,
                                                  keyLengths.added};
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (lengths[i] > in.size() - from) {
            return false;
        }
        images[i] = Span(in).subspan(from, static_cast<std::size_t>(lengths[i]));
        from += static_cast<std::size_t>(lengths[i]);
    }
    const auto same = [](const std::vector<std::uint8_t>& file, Span bytes) {
        return std::equal(file.begin(), file.end(), bytes.begin(), bytes.end());
    };
    // As a save leaves a file: its new bytes from byte 0, the rest as it was.
    const auto saved = [](const std::vector<std::uint8_t>& file, Span old, Span added) {
        const std::size_t head = std::min(file.size(), added.size());
        return file.size() == std::max(old.size(), added.size()) &&
               std::equal(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(head),
                          file.begin()) &&
               std::equal(file.begin() + static_cast<std::ptrdiff_t>(head), file.end(),
                          old.begin() + static_cast<std::ptrdiff_t>(std::min(old.size(), head)));
    };
    return (same(att, images[0]) && same(key, images[2])) ||
           (saved(att, images[0], images[1]) && saved(key, images[2], images[3]));
}

std::string journalPath(const std::string& dataDir, FileOps& ops) {
    return resolveDataFile(dataDir, kJournalName, ops);
}

Recovery recoverInterruptedSave(const std::string& dataDir, FileOps& ops, RecoveryChoice choice) {
    return recover(dataDir, ops, true, choice);
}

Recovery inspectInterruptedSave(const std::string& dataDir, FileOps& ops) {
    return recover(dataDir, ops, false, RecoveryChoice::automatic);
}

}  // namespace rink
