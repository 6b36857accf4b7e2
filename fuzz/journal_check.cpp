#include "fuzz/journal_check.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "roster/database.h"
#include "roster/journal.h"
#include "support/memory_file_ops.h"
#include "tools/demo/demo_database.h"

namespace rink::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kDataDir = "mem:/";  // names no directory, so the names stay exact
const std::string kAtt = kDataDir + "ATT.DB";
const std::string kKey = kDataDir + "KEY.DB";
const std::string kJournal = kDataDir + "RINKWRT.JNL";

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::size_t word() { return byte() | static_cast<std::size_t>(byte()) << 8; }
    Bytes rest(std::size_t n) {
        Bytes out(data + std::min(at, size), data + std::min(at + n, size));
        at = std::min(at + n, size);
        return out;
    }
};

FileIdentity identityOf(test::MemoryFileOps& disk, const std::string& path) {
    FileIdentity id;
    const int handle = disk.dosOpen(path, OpenMode::readOnly);
    disk.identify(handle, id);
    disk.dosClose(handle);
    return id;
}

// A journal built from the input: the files' bytes as old bytes (or other
// bytes), new bytes from the input, the files' true identities or others;
// then maybe cut short or with one byte changed.
Bytes builtJournal(Reader& in, test::MemoryFileOps& disk) {
    const std::uint8_t flags = in.byte();
    Bytes attOld = disk.files[kAtt];
    Bytes keyOld = disk.files[kKey];
    if ((flags & 1) != 0 && !attOld.empty()) {
        attOld[in.word() % attOld.size()] ^= static_cast<std::uint8_t>(1 + in.byte() % 255);
    }
    if ((flags & 2) != 0) {
        keyOld.resize(in.word() % (kKeyFileBytes + 64));
    }
    Bytes attNew = in.rest(in.word() % (kAttFileBytes + 64));
    Bytes keyNew = in.rest(in.word() % (kKeyFileBytes + 64));
    // Mostly the sizes a save writes, so that whole journals are common;
    // sometimes any others, which must never be finished.
    if ((flags & 32) == 0) {
        attNew.resize(kTeamBlocksBytes);
        keyNew.resize(kKeyFileBytes);
    }
    // The identity of a file copied in since, now and then.
    FileIdentity attId = identityOf(disk, kAtt);
    if ((flags & 64) != 0) {
        attId.inode += 1;
    }
    Journal j;
    j.att = journalPart(attId, attOld, std::move(attNew));
    j.key = journalPart(identityOf(disk, kKey), keyOld, std::move(keyNew));
    if ((flags & 4) != 0) {
        j.att.sizeAfter = in.word();
    }
    Bytes journal = encodeJournal(j);
    if ((flags & 8) != 0 && !journal.empty()) {
        journal.resize(in.word() % journal.size());
    }
    if ((flags & 16) != 0 && !journal.empty()) {
        journal[in.word() % journal.size()] ^= static_cast<std::uint8_t>(1 + in.byte() % 255);
    }
    return journal;
}

// What a save of the journal leaves in a file.
Bytes afterSave(const JournalFile& part) {
    Bytes out = part.oldBytes;
    if (out.size() < part.bytes.size()) {
        out.resize(part.bytes.size());
    }
    std::copy(part.bytes.begin(), part.bytes.end(), out.begin());
    return out;
}

// The files as a crash may have left them, or as something else made them:
// untouched, written in part from the journal (any prefix), or with one
// byte changed.
void crashed(Reader& in, test::MemoryFileOps& disk, const Bytes& journal) {
    Journal j;
    if (decodeJournal(journal, j) != JournalCheck::valid) {
        return;
    }
    for (const auto& [path, part] : {std::pair{kAtt, &j.att}, {kKey, &j.key}}) {
        Bytes& file = disk.files[path];
        const std::uint8_t how = in.byte();
        if ((how & 1) != 0) {
            const Bytes after = afterSave(*part);
            const std::size_t n = std::min<std::size_t>(in.word() * 8u, after.size());
            if (file.size() < n) {
                file.resize(n);
            }
            std::copy_n(after.begin(), n, file.begin());
        }
        if ((how & 2) != 0 && !file.empty()) {
            file[in.word() % file.size()] ^= static_cast<std::uint8_t>(1 + in.byte() % 255);
        }
    }
}

}  // namespace

std::string checkJournal(const std::uint8_t* data, std::size_t size) {
    static const demo::DemoFiles demo = demo::makeDemoDatabase(1);
    test::MemoryFileOps disk;
    disk.files[kAtt] = demo.att;
    disk.files[kKey] = demo.key;
    Reader in{data, size};
    const bool raw = (in.byte() & 1) == 0;
    const Bytes journal = raw ? in.rest(size) : builtJournal(in, disk);
    if (!raw) {
        crashed(in, disk, journal);
    }
    disk.files[kJournal] = journal;
    const Bytes attBefore = disk.files[kAtt];
    const Bytes keyBefore = disk.files[kKey];

    Journal decoded;
    const JournalCheck check = decodeJournal(journal, decoded);
    const bool fits = check == JournalCheck::valid &&
                      fitOf(attBefore, decoded.att) != FileFit::foreign &&
                      fitOf(keyBefore, decoded.key) != FileFit::foreign;
    const bool sameFiles = check == JournalCheck::valid &&
                           identityOf(disk, kAtt).sameFile(decoded.att.before) &&
                           identityOf(disk, kKey).sameFile(decoded.key.before);
    const Recovery looked = inspectInterruptedSave(kDataDir, disk);
    if (disk.files[kAtt] != attBefore || disk.files[kKey] != keyBefore ||
        disk.files.count(kJournal) == 0) {
        return "looking at a journal changed a file";
    }
    const Recovery recovery = recoverInterruptedSave(kDataDir, disk);
    if (disk.openHandles() != 0 || disk.misused) {
        return "a file left open or used against its mode";
    }
    if (looked != recovery && !(looked == Recovery::notRemoved && recovery == Recovery::finished)) {
        return "looking and recovering disagree";
    }
    const bool journalLeft = disk.files.count(kJournal) != 0;
    const Bytes& att = disk.files[kAtt];
    const Bytes& key = disk.files[kKey];
    const bool untouched = att == attBefore && key == keyBefore;
    switch (recovery) {
        case Recovery::finished:
            // Only over files whose every byte was the save's old or new one.
            if (!fits || journalLeft) {
                return "finished a journal over files it does not fit, or kept it";
            }
            // Files copied in since are written over only when asked; unasked,
            // they may only hold the save already.
            if (!sameFiles &&
                (attBefore != afterSave(decoded.att) || keyBefore != afterSave(decoded.key))) {
                return "finished a save over files copied in since, unasked";
            }
            if (att != afterSave(decoded.att) || key != afterSave(decoded.key)) {
                return "a finished file does not hold the journal's save";
            }
            return {};
        case Recovery::discarded:
            // Only a damaged journal, and only over a pair that is whole by it.
            return check == JournalCheck::torn && !journalLeft && untouched &&
                           wholePairBy(journal, att, key)
                       ? ""
                       : "removed a journal that was not damaged, or over a torn pair, or touched "
                         "the files";
        case Recovery::damaged:
            return check == JournalCheck::torn && journalLeft && disk.files[kJournal] == journal &&
                           untouched && !wholePairBy(journal, att, key)
                       ? ""
                       : "a damaged journal left over a whole pair, or changed, or the files were";
        case Recovery::foreign:
            return !fits && check != JournalCheck::torn && journalLeft &&
                           disk.files[kJournal] == journal && untouched
                       ? ""
                       : "a journal left alone was changed, or the files were, or it fitted";
        case Recovery::askIdentity:
            return fits && !sameFiles && journalLeft && untouched
                       ? ""
                       : "asked about a journal that does not fit, or of the same files";
        case Recovery::none:
            return "a journal was there and recovery did not see it";
        case Recovery::failed:
        case Recovery::notRemoved:
        case Recovery::notAFile:
            return "recovery failed on files that cannot fail";
        case Recovery::askTorn:
            return "asked which pair to keep without a mark of a failed save";
        case Recovery::rolledBack:
        case Recovery::kept:
            return "recovery undid a save or kept files that no one chose";
    }
    return "an unknown recovery result";
}

}  // namespace rink::fuzz
