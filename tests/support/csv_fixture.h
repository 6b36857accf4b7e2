#pragma once
// rinkwrt-csv run in-process, and demo directories to run it on.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "roster/file_ops.h"
#include "support/demo_fixture.h"
#include "tools/csv/csv_tool.h"

namespace rink::test {

using Bytes = std::vector<std::uint8_t>;

struct CsvRun {
    int code = -1;
    std::string out;
    std::string err;
};

inline CsvRun csv(const std::vector<std::string>& args, FileOps& ops = systemFileOps()) {
    std::ostringstream out;
    std::ostringstream err;
    CsvRun r;
    r.code = runCsvTool(args, out, err, ops);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A demo directory with its files as they were written.
struct DemoDir {
    TempDir dir;
    Bytes att;
    Bytes key;
    DemoDir() {
        dir.writeDemo();
        att = readFileBytes(dir.file("ATT.DB"));
        key = readFileBytes(dir.file("KEY.DB"));
    }
    std::string csvFile(const std::string& text) const {
        writeText(dir.file("roster.csv"), text);
        return dir.file("roster.csv");
    }
    // Writes `att` and `key` back, after a test has changed them.
    void store() const {
        writeFileBytes(dir.file("ATT.DB"), att);
        writeFileBytes(dir.file("KEY.DB"), key);
    }
    Bytes attNow() const { return readFileBytes(dir.file("ATT.DB")); }
    Bytes keyNow() const { return readFileBytes(dir.file("KEY.DB")); }
    bool untouched() const { return attNow() == att && keyNow() == key; }
};

}  // namespace rink::test
