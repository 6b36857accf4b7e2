// What a save costs on the disk under the temporary directory: its wall
// time, and the fsyncs (of files and of the directory) and writes it makes,
// for the first save of a session (with the backups) and for later ones.
//
//   rinkwrt_save_bench [saves]   (default 50 later saves)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/last_words.h"
#include "roster/load.h"
#include "roster/open_handle.h"
#include "roster/recovery_file.h"
#include "roster/save.h"
#include "support/demo_fixture.h"
#include "support/faulty_file_ops.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    int fsyncs = 0;
    int writes = 0;
    int reads = 0;
};

Sample timedSave(const rink::RosterDatabase& db, rink::DataFiles& files,
                 rink::SaveSession& session) {
    rink::test::FaultyFileOps counting;  // fails nothing: counts the calls
    const auto start = Clock::now();
    const rink::SaveResult result = rink::writeDatabase(db, files, session, counting);
    const auto end = Clock::now();
    if (result != rink::SaveResult::saved) {
        std::fprintf(stderr, "the save failed\n");
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            counting.flushes + counting.dirFlushes, counting.writes, counting.reads};
}

// The part of a save that reads both files whole to see that they still
// hold what was loaded or last saved: an open and the reads of each.
double timedCheck(const rink::DataFiles& files) {
    rink::FileOps& ops = rink::systemFileOps();
    const auto start = Clock::now();
    for (const std::string* path : {&files.attPath, &files.keyPath}) {
        rink::OpenHandle file(ops, ops.openNoFollow(*path, rink::OpenMode::readWrite));
        std::vector<std::uint8_t> bytes;
        if (!file.isOpen() || !rink::readToEnd(ops, file.get(), 1 << 20, bytes)) {
            std::fprintf(stderr, "the files cannot be read\n");
            std::exit(1);
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    rink::test::TempDir dir;
    dir.writeDemo();
    rink::RosterDatabase db;
    rink::DataFiles files;
    if (rink::loadDatabase(db, files, dir.path() + "/", rink::systemFileOps()) !=
        rink::LoadResult::loaded) {
        std::fprintf(stderr, "the demo database does not load\n");
        return 1;
    }
    rink::SaveSession session;
    // A change, so that the first save keeps the generation of the files as they were.
    db.skater(1).bytes[3] ^= 1;
    const Sample first = timedSave(db, files, session);
    std::vector<double> later;
    std::vector<double> checks;
    Sample last;
    for (int i = 0; i < saves; ++i) {
        db.skater(1 + i % 500).bytes[1] ^= 1;
        last = timedSave(db, files, session);
        later.push_back(last.ms);
        checks.push_back(timedCheck(files));
    }
    std::printf("save on %s\n", dir.path().c_str());
    std::printf("first save, with backups: %7.2f ms, %d fsyncs, %d writes, %d reads\n", first.ms,
                first.fsyncs, first.writes, first.reads);
    std::printf(
        "later saves (%d):  median %7.2f ms, 95th percentile %7.2f ms, max %7.2f ms,"
        " %d fsyncs, %d writes, %d reads\n",
        saves, percentile(later, 0.5), percentile(later, 0.95),
        *std::max_element(later.begin(), later.end()), last.fsyncs, last.writes, last.reads);
    std::printf("the check of both files' bytes: median %7.3f ms\n", percentile(checks, 0.5));

    // The recovery file of unsaved changes: made ready after every change
    // (encoded and handed to the handlers that end the program), and written
    // to the disk a moment after the last one.
    std::vector<double> ready;
    std::vector<double> kept;
    for (int i = 0; i < saves; ++i) {
        db.skater(1 + i % 500).bytes[2] ^= 1;
        const auto start = Clock::now();
        rink::RecoveryFile file;
        file.baseAtt = files.att.onDisk;
        file.baseKey = files.key.onDisk;
        file.att = rink::attWritten(db);
        file.key = rink::keyWritten(db);
        const std::vector<std::uint8_t> bytes = rink::encodeRecovery(file);
        rink::FileOps& ops = rink::systemFileOps();
        rink::setLastWords(dir.path(), rink::recoveryPartPath(dir.path() + "/", ops),
                           rink::recoveryPath(dir.path() + "/", ops), bytes);
        const auto made = Clock::now();
        if (!rink::writeRecoveryFile(dir.path() + "/", bytes, ops)) {
            std::fprintf(stderr, "the recovery file cannot be written\n");
            return 1;
        }
        const auto end = Clock::now();
        ready.push_back(std::chrono::duration<double, std::milli>(made - start).count());
        kept.push_back(std::chrono::duration<double, std::milli>(end - made).count());
    }
    rink::clearLastWords();
    std::printf(
        "recovery file (%d changes): made ready after a change, median %7.3f ms;"
        " written to the disk, median %7.3f ms\n",
        saves, percentile(ready, 0.5), percentile(kept, 0.5));
    return 0;
}
