#include "fuzz/journal_check.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "roster/database.h"
#include "roster/journal.h"
#include "tests/support/memory_file_ops.h"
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

// A journal built from the input: new bytes for both files and, as the
// flags say, the files' true identities and sizes or others; then maybe cut
// short or with one byte changed.
Bytes builtJournal(Reader& in, test::MemoryFileOps& disk) {
    const std::uint8_t flags = in.byte();
    Journal j;
    j.att.before = identityOf(disk, kAtt);
    j.key.before = identityOf(disk, kKey);
    j.att.sizeAfter = j.att.before.size;
    j.key.sizeAfter = std::max<std::uint64_t>(j.key.before.size, kKeyFileBytes);
    if ((flags & 1) != 0) {
        j.att.before.inode += 1 + in.byte();
    }
    if ((flags & 2) != 0) {
        j.key.before.size = in.word();
    }
    if ((flags & 4) != 0) {
        j.att.sizeAfter = in.word();
    }
    const std::size_t attLength = in.word() % (kTeamBlocksBytes + 64);
    const std::size_t keyLength = in.word() % (kKeyFileBytes + 64);
    j.att.bytes = in.rest(attLength);
    j.key.bytes = in.rest(keyLength);
    Bytes journal = encodeJournal(j);
    if ((flags & 8) != 0 && !journal.empty()) {
        journal.resize(in.word() % journal.size());
    }
    if ((flags & 16) != 0 && !journal.empty()) {
        journal[in.word() % journal.size()] ^= static_cast<std::uint8_t>(1 + in.byte() % 255);
    }
    return journal;
}

}  // namespace

std::string checkJournal(const std::uint8_t* data, std::size_t size) {
    static const demo::DemoFiles demo = demo::makeDemoDatabase(1);
    test::MemoryFileOps disk;
    disk.files[kAtt] = demo.att;
    disk.files[kKey] = demo.key;
    Reader in{data, size};
    const Bytes journal = (in.byte() & 1) == 0 ? in.rest(size) : builtJournal(in, disk);
    disk.files[kJournal] = journal;

    Journal decoded;
    const JournalCheck check = decodeJournal(journal, decoded);
    const Recovery recovery = recoverInterruptedSave(kDataDir, disk);
    if (disk.openHandles() != 0 || disk.misused) {
        return "a file left open or used against its mode";
    }
    const bool journalLeft = disk.files.count(kJournal) != 0;
    const Bytes& att = disk.files[kAtt];
    const Bytes& key = disk.files[kKey];
    const bool untouched = att == demo.att && key == demo.key;
    switch (recovery) {
        case Recovery::finished: {
            if (check != JournalCheck::valid || journalLeft) {
                return "finished a journal that was not complete, or kept it";
            }
            // Each file holds the journal's bytes from byte 0, the rest as it was.
            for (const auto& [now, was, part] :
                 {std::tuple{&att, &demo.att, &decoded.att}, {&key, &demo.key, &decoded.key}}) {
                Bytes want = *was;
                if (want.size() < part->bytes.size()) {
                    want.resize(part->bytes.size());
                }
                std::copy(part->bytes.begin(), part->bytes.end(), want.begin());
                if (*now != want) {
                    return "a finished file does not hold the journal's bytes";
                }
            }
            return {};
        }
        case Recovery::discarded:
            return check == JournalCheck::torn && !journalLeft && untouched
                       ? ""
                       : "removed a journal that was not torn, or touched the files";
        case Recovery::foreign:
            return check != JournalCheck::torn && journalLeft && disk.files[kJournal] == journal &&
                           untouched
                       ? ""
                       : "a journal left alone was changed, or the files were";
        case Recovery::none:
            return "a journal was there and recovery did not see it";
        case Recovery::failed:
            return "recovery failed on files that cannot fail";
    }
    return "an unknown recovery result";
}

}  // namespace rink::fuzz
