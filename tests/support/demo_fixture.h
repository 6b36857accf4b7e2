#pragma once
// Invented database contents and temporary directories for tests.
#include <cstdint>
#include <string>
#include <vector>

#include "roster/database.h"
#include "roster/file_ops.h"
#include "roster/load.h"

namespace rink::test {

std::vector<std::uint8_t> demoAttBytes(unsigned seed = 1);  // 12,480 bytes
std::vector<std::uint8_t> demoKeyBytes(unsigned seed = 1);  // 35,048 bytes

// Fills the tables as loading the demo files would, without touching a disk.
void loadDemoInto(RosterDatabase& db, unsigned seed = 1);

std::vector<std::uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Takes the files now at the paths as the ones loaded (as a restart would):
// the next save writes over them without taking them for another program's.
void takeFilesOnDiskAsLoaded(DataFiles& files, FileOps& ops = systemFileOps());

// Sets a file's modification time far into the past, so that any later
// write gives it another one, however coarse the file system's clock.
void ageFile(const std::string& path);

class TempDir;
// ATT.DB and KEY.DB in the directory, as loading would have found them.
DataFiles filesIn(const TempDir& dir);

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes the demo ATT.DB and KEY.DB into the directory.
    void writeDemo(unsigned seed = 1) const;

private:
    std::string path_;
};

}  // namespace rink::test
