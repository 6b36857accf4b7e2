#include "console/popup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

#include "support/patterned_screen.h"
#include "support/scripted_backend.h"

namespace {

// Makes the next nothrow array allocation fail, inside a death test only.
bool failNothrowArrays = false;

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failNothrowArrays) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace rink {
namespace {

constexpr std::uint8_t kShadow = 0x08;

struct Rect {
    int c1, c2, r1, r2;
    bool contains(int col, int row) const {
        return col >= c1 && col <= c2 && row >= r1 && row <= r2;
    }
};

// One window of the system, with its cells written out cell range by cell range.
struct WindowCase {
    const char* name;
    int x1, y1, x2, y2, foreground, background;
    const char* title;
    std::uint8_t colour;
    Rect box;
    Rect titleCells;  // a blank, the title and a blank
    Rect shadowColumn;
    Rect shadowRow;
    Rect inside;
};

const WindowCase kWindows[] = {
    {"Quit",
     25,
     10,
     50,
     13,
     15,
     4,
     "QUIT",
     0x4F,
     {25, 49, 10, 12},
     {33, 38, 10, 10},
     {50, 50, 11, 13},
     {26, 50, 13, 13},
     {26, 48, 11, 11}},
    {"Help",
     10,
     5,
     58,
     20,
     15,
     5,
     "HELP",
     0x5F,
     {10, 57, 5, 19},
     {30, 35, 5, 5},
     {58, 58, 6, 20},
     {11, 58, 20, 20},
     {11, 56, 6, 18}},
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::paintPattern(console.video);
        console.attribute = 0x1E;
        setWindow(console, 3, 2, 77, 24);
    }

    std::uint8_t frameChar(const WindowCase& w, int col, int row) const {
        const Rect& b = w.box;
        if (w.titleCells.contains(col, row)) {
            const std::string label = std::string(" ") + w.title + " ";
            return static_cast<std::uint8_t>(
                label[static_cast<std::size_t>(col - w.titleCells.c1)]);
        }
        const bool top = row == b.r1, bottom = row == b.r2;
        const bool left = col == b.c1, right = col == b.c2;
        if (top && left)
            return 201;
        if (top && right)
            return 187;
        if (bottom && left)
            return 200;
        if (bottom && right)
            return 188;
        if (top || bottom)
            return 205;
        if (left || right)
            return 186;
        return ' ';
    }

    ScriptedBackend backend;
    Console console{backend};
};

class PopupWindowCells : public PopupTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PopupWindowCells, DrawsBoxTitleAndShadowAndRestoresEveryCell) {
    const WindowCase& w = GetParam();
    const VideoBuffer before = console.video;
    PopupWindow popup;
    popupInit(console, popup, w.x1, w.y1, w.x2, w.y2, w.foreground, w.background, w.title);
    popupOpen(console, popup);

    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col) {
            SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
            if (w.box.contains(col, row)) {
                EXPECT_EQ(console.video.charAt(col, row), frameChar(w, col, row));
                EXPECT_EQ(console.video.attrAt(col, row), w.colour);
            } else if (w.shadowColumn.contains(col, row) || w.shadowRow.contains(col, row)) {
                EXPECT_EQ(console.video.charAt(col, row), before.charAt(col, row));
                EXPECT_EQ(console.video.attrAt(col, row), kShadow);
            } else {
                EXPECT_EQ(console.video.charAt(col, row), before.charAt(col, row));
                EXPECT_EQ(console.video.attrAt(col, row), before.attrAt(col, row));
            }
        }
    }
    EXPECT_EQ(console.window.x1, w.inside.c1);
    EXPECT_EQ(console.window.x2, w.inside.c2);
    EXPECT_EQ(console.window.y1, w.inside.r1);
    EXPECT_EQ(console.window.y2, w.inside.r2);
    EXPECT_EQ(console.cursor.column, w.inside.c1);
    EXPECT_EQ(console.cursor.row, w.inside.r1);
    EXPECT_EQ(console.attribute, w.colour);

    popupClose(console, popup);
    EXPECT_EQ(console.video.bytes, before.bytes);
    EXPECT_EQ(console.window.x1, 3);
    EXPECT_EQ(console.window.y1, 2);
    EXPECT_EQ(console.window.x2, 77);
    EXPECT_EQ(console.window.y2, 24);
    EXPECT_EQ(console.attribute, 0x1E);
    EXPECT_EQ(popup.saveBuffer, nullptr);
}

TEST_P(PopupWindowCells, TextFillsTheInsideOnlyAndIsWipedOnClose) {
    const WindowCase& w = GetParam();
    const VideoBuffer before = console.video;
    PopupWindow popup;
    popupInit(console, popup, w.x1, w.y1, w.x2, w.y2, w.foreground, w.background, w.title);
    popupOpen(console, popup);
    const int insideCells = (w.inside.c2 - w.inside.c1 + 1) * (w.inside.r2 - w.inside.r1 + 1);
    writeText(console, std::string(static_cast<std::size_t>(insideCells), 'X'));

    for (int row = w.box.r1; row <= w.box.r2; ++row) {
        for (int col = w.box.c1; col <= w.box.c2; ++col) {
            const bool in = w.inside.contains(col, row);
            EXPECT_EQ(console.video.charAt(col, row) == 'X', in) << col << "," << row;
        }
    }
    popupClose(console, popup);
    EXPECT_EQ(console.video.bytes, before.bytes);
}

INSTANTIATE_TEST_SUITE_P(TheTwoWindows, PopupWindowCells, ::testing::ValuesIn(kWindows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PopupTest, QuitTextStartsAtColumn26OfRow11) {
    PopupWindow popup;
    popupInit(console, popup, 25, 10, 50, 13, 15, 4, "QUIT");
    popupOpen(console, popup);
    writeText(console, "Ok");
    EXPECT_EQ(console.video.charAt(26, 11), 'O');
    EXPECT_EQ(console.video.charAt(27, 11), 'k');
    EXPECT_EQ(console.video.attrAt(26, 11), 0x4F);
    popupClose(console, popup);
}

TEST_F(PopupTest, EmptyTitleLeavesTheTopBorderUnbroken) {
    PopupWindow popup;
    popupInit(console, popup, 25, 10, 50, 13, 15, 4, "");
    popupOpen(console, popup);
    EXPECT_EQ(console.video.charAt(25, 10), 201);
    for (int col = 26; col <= 48; ++col) {
        EXPECT_EQ(console.video.charAt(col, 10), 205) << col;
    }
    EXPECT_EQ(console.video.charAt(49, 10), 187);
    popupClose(console, popup);
}

TEST_F(PopupTest, NestedWindowsClosedInReverseOrderRestoreEachLevel) {
    const VideoBuffer before = console.video;
    PopupWindow outer;
    popupInit(console, outer, 10, 5, 58, 20, 15, 5, "HELP");
    popupOpen(console, outer);
    writeText(console, "under the second window");
    const VideoBuffer withOuter = console.video;

    // Overlaps the first window's frame and its shadow, and the screen beside it.
    PopupWindow inner;
    popupInit(console, inner, 40, 3, 70, 15, 14, 1, "INNER");
    popupOpen(console, inner);
    writeText(console, "on top");

    popupClose(console, inner);
    EXPECT_EQ(console.video.bytes, withOuter.bytes);
    EXPECT_EQ(console.window.x1, 11);
    EXPECT_EQ(console.window.y2, 18);
    EXPECT_EQ(console.attribute, 0x5F);

    popupClose(console, outer);
    EXPECT_EQ(console.video.bytes, before.bytes);
    EXPECT_EQ(console.window.x1, 3);
    EXPECT_EQ(console.window.y2, 24);
    EXPECT_EQ(console.attribute, 0x1E);
}

// Says on stderr what the user would see, so that the parent can check it.
class StderrBackend : public ScriptedBackend {
public:
    void endScreen() override {
        ScriptedBackend::endScreen();
        std::fputs("[screen ended]\n", stderr);
    }
    void writePlain(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
};

TEST(PopupDeathTest, FailedAllocationRestoresTheTerminalAndEndsWithCode1) {
    StderrBackend backend;
    Console console{backend};
    beginFullScreen(console);
    PopupWindow popup;
    popupInit(console, popup, 25, 10, 50, 13, 15, 4, "QUIT");
    EXPECT_EXIT(
        {
            failNothrowArrays = true;
            popupOpen(console, popup);
        },
        ::testing::ExitedWithCode(1), "\\[screen ended\\]\nOut of memory: cannot open a window\\.");
}

}  // namespace
}  // namespace rink
