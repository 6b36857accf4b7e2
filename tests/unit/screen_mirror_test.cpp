// The cells a console backend writes: a one-row table scroll is the
// console's own scroll and the new row, and whatever the calls do the
// console ends up holding the video buffer.
#include "console/screen_mirror.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/editor_fixture.h"

namespace rink {
namespace {

constexpr std::uint8_t kDown = 80, kUp = 72;

// A console that does what the calls ask and counts them.
class RecordingConsole : public ConsoleCalls {
public:
    bool scroll(const ScrollHint& h, ShownCell fill) override {
        ++scrolls;
        if (failScrolls) {
            return false;
        }
        VideoBuffer moved = held;
        for (int row = h.y1; row <= h.y2; ++row) {
            const int from = row + h.lines;
            for (int column = h.x1; column <= h.x2; ++column) {
                const bool inside = from >= h.y1 && from <= h.y2;
                moved.charAt(column, row) = inside ? held.charAt(column, from) : fill.code;
                moved.attrAt(column, row) = inside ? held.attrAt(column, from) : fill.attribute;
            }
        }
        held = moved;
        return true;
    }
    bool writeRow(int column, int row, std::span<const ShownCell> cells) override {
        ++writes;
        cellsWritten += static_cast<int>(cells.size());
        for (const ShownCell& c : cells) {
            held.charAt(column, row) = c.code;
            held.attrAt(column, row) = c.attribute;
            ++column;
        }
        return true;
    }
    void count() { scrolls = writes = cellsWritten = 0; }

    VideoBuffer held{};
    int scrolls = 0;
    int writes = 0;
    int cellsWritten = 0;
    bool failScrolls = false;
};

class ScreenMirrorTest : public testing::Test {
protected:
    // Runs what is scripted and mirrors the screen it ended with, with the
    // scrolls made meanwhile.
    void runAndMirror() {
        const std::size_t seen = f.backend.scrollsSeen().size();
        f.run();
        const std::vector<ScrollHint> hints(
            f.backend.scrollsSeen().begin() + static_cast<std::ptrdiff_t>(seen),
            f.backend.scrollsSeen().end());
        console.count();
        mirror.present(f.backend.shown(), hints, console);
        ASSERT_EQ(console.held.bytes, f.backend.shown().bytes);
    }

    test::EditorFixture f;
    ScreenMirror mirror;
    RecordingConsole console;
};

TEST_F(ScreenMirrorTest, AOneRowScrollIsTheConsolesScrollAndTheNewRow) {
    runAndMirror();
    f.backend.click(10, 13);  // the highlight then moves with the table
    runAndMirror();
    for (const std::uint8_t key : {kDown, kDown, kUp}) {
        f.backend.extended(key);
        runAndMirror();
        EXPECT_EQ(console.scrolls, 1);
        EXPECT_EQ(console.writes, 1);
        EXPECT_LE(console.cellsWritten, kScreenColumns);
    }
}

TEST_F(ScreenMirrorTest, AScrollThatFailsLeavesEveryRowWrittenAgain) {
    runAndMirror();
    console.failScrolls = true;
    f.backend.extended(kDown);
    runAndMirror();
    EXPECT_EQ(console.writes, kScreenRows);
    console.failScrolls = false;
    f.backend.extended(kDown);
    runAndMirror();
    EXPECT_EQ(console.scrolls, 1);
}

}  // namespace
}  // namespace rink
