// ATT.DB or KEY.DB that is no plain file: a directory, a FIFO, or a link to a
// device. The program refuses it as a file it cannot open: the not-found line
// with the usage lines and exit code 1, at once, and the thing stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "roster/save.h"
#include "support/demo_fixture.h"
#include "support/terminal_run.h"

namespace rink {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

enum class Kind { directory, fifo, devNull, devZero };

struct SpecialCase {
    const char* label;
    const char* file;
    Kind kind;
};

void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.label;
}

void makeSpecial(const std::string& path, Kind kind) {
    fs::remove(path);
    switch (kind) {
        case Kind::directory:
            fs::create_directory(path);
            break;
        case Kind::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        case Kind::devNull:
            fs::create_symlink("/dev/null", path);
            break;
        case Kind::devZero:
            fs::create_symlink("/dev/zero", path);
            break;
    }
}

fs::file_type typeOf(Kind kind) {
    switch (kind) {
        case Kind::directory:
            return fs::file_type::directory;
        case Kind::fifo:
            return fs::file_type::fifo;
        case Kind::devNull:
        case Kind::devZero:
            return fs::file_type::character;
    }
    return fs::file_type::unknown;
}

class SpecialFiles : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialFiles, ProgramSaysNotFoundAndEndsWithOne) {
    const SpecialCase& c = GetParam();
    TempDir dir;
    dir.writeDemo();
    makeSpecial(dir.file(c.file), c.kind);

    const test::TerminalRun r =
        test::runOnTerminal({RINKWRT_BINARY, dir.path()}, "", "", std::chrono::seconds(10));
    ASSERT_FALSE(r.timedOut) << "the program hung";
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.code, 1);
    const std::string expected =
        std::string("File ") + c.file + " not found\a\n\nUsage:    " + RINKWRT_BINARY +
        " [path]\nExamples: RINKWRT D:\\HOCKEY, RINKWRT D:\\HOCKEY\\DREAM.LP\n";
    ASSERT_GE(r.output.size(), expected.size());
    EXPECT_EQ(r.output.substr(r.output.size() - expected.size()), expected);
    EXPECT_EQ(fs::status(dir.file(c.file)).type(), typeOf(c.kind));
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialFiles,
                         testing::Values(SpecialCase{"att_directory", "ATT.DB", Kind::directory},
                                         SpecialCase{"att_fifo", "ATT.DB", Kind::fifo},
                                         SpecialCase{"att_dev_null", "ATT.DB", Kind::devNull},
                                         SpecialCase{"att_dev_zero", "ATT.DB", Kind::devZero},
                                         SpecialCase{"key_directory", "KEY.DB", Kind::directory},
                                         SpecialCase{"key_fifo", "KEY.DB", Kind::fifo},
                                         SpecialCase{"key_dev_null", "KEY.DB", Kind::devNull},
                                         SpecialCase{"key_dev_zero", "KEY.DB", Kind::devZero}),
                         [](const testing::TestParamInfo<SpecialCase>& p) {
                             return std::string(p.param.label);
                         });

// The same things put in place of a file after it was loaded: the save's
// opens refuse them at once, a FIFO without a reader included, and the
// other file keeps its bytes.
TEST(SpecialFilesAtSave, OpenRefusedWithoutWaiting) {
    for (const char* file : {"ATT.DB", "KEY.DB"}) {
        for (Kind kind : {Kind::directory, Kind::fifo, Kind::devNull, Kind::devZero}) {
            TempDir dir;
            dir.writeDemo();
            RosterDatabase db;
            DataFiles files;
            ASSERT_EQ(loadDatabase(db, files, dir.path() + "/", systemFileOps()),
                      LoadResult::loaded);
            dir.writeDemo(2);
            test::takeFilesOnDiskAsLoaded(files);
            makeSpecial(dir.file(file), kind);
            SaveSession session;
            EXPECT_NE(writeDatabase(db, files, session, systemFileOps()), SaveResult::saved)
                << file;
            const char* other = std::string(file) == "ATT.DB" ? "KEY.DB" : "ATT.DB";
            const auto old =
                std::string(other) == "ATT.DB" ? test::demoAttBytes(2) : test::demoKeyBytes(2);
            EXPECT_EQ(test::readFileBytes(dir.file(other)), old) << file;
        }
    }
}

}  // namespace
}  // namespace rink
