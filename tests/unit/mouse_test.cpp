#include "console/mouse.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/scripted_backend.h"

namespace rink {
namespace {

struct MouseTest : ::testing::Test {
    ScriptedBackend backend;
    Console console{backend};
    MouseSample sample;

    void SetUp() override {
        ASSERT_NE(mouseReset(console), 0);
        mouseSetRange(console, 0, 592, 16, 183);
    }
};

TEST_F(MouseTest, TwoPressesBetweenPollsGiveOnePressedFlag) {
    backend.click(10, 5).click(10, 5);
    mousePoll(console, sample);
    EXPECT_EQ(sample.leftPressed, 1);
    EXPECT_EQ(sample.rightPressed, 0);
    mousePoll(console, sample);
    EXPECT_EQ(sample.leftPressed, 0);
}

TEST_F(MouseTest, HeldButtonIsPressedOnceAndDownUntilRelease) {
    backend.press(75, 13);
    mousePoll(console, sample);
    EXPECT_EQ(sample.leftPressed, 1);
    EXPECT_TRUE(leftButtonDown(console));
    mousePoll(console, sample);
    EXPECT_EQ(sample.leftPressed, 0);
    EXPECT_TRUE(leftButtonDown(console));
    backend.release(75, 13);
    EXPECT_FALSE(leftButtonDown(console));
}

// Held until a release, a press of the other button, a key or a paste, or
// the limit without any mouse event, on the console's clock.
TEST_F(MouseTest, AHeldButtonIsLetGoWithoutItsRelease) {
    const auto held = [&](auto&& script) {
        SetUp();
        backend.press(75, 13);
        EXPECT_TRUE(leftButtonDown(console));
        script();
        while (!backend.scriptEmpty()) {
            waitForInput(console, -1);
        }
        return leftButtonDown(console);
    };
    EXPECT_TRUE(held([&] { backend.advance(kHeldButtonLimitMs); }));
    EXPECT_FALSE(held([&] { backend.advance(kHeldButtonLimitMs + 1); }));
    EXPECT_TRUE(held(
        [&] { backend.advance(kHeldButtonLimitMs).move(75, 12).advance(kHeldButtonLimitMs); }));
    EXPECT_FALSE(held([&] { backend.key('a'); }));
    EXPECT_FALSE(held([&] { backend.paste("a"); }));
    EXPECT_FALSE(held([&] { backend.press(40, 10, 1); }));
    EXPECT_TRUE(held([&] { backend.press(40, 10, 0); }));
}

TEST_F(MouseTest, RightPressIsCountedApart) {
    backend.click(4, 7, 1);
    mousePoll(console, sample);
    EXPECT_EQ(sample.leftPressed, 0);
    EXPECT_EQ(sample.rightPressed, 1);
    EXPECT_FALSE(leftButtonDown(console));
}

TEST_F(MouseTest, HideAndShowNest) {
    EXPECT_FALSE(mouseVisible(console)) << "hidden after reset";
    mouseShow(console);
    EXPECT_TRUE(mouseVisible(console));
    mouseHide(console);
    mouseHide(console);
    mouseShow(console);
    EXPECT_FALSE(mouseVisible(console));
    mouseShow(console);
    EXPECT_TRUE(mouseVisible(console));
    mouseShow(console);
    mouseHide(console);
    EXPECT_FALSE(mouseVisible(console)) << "show never raises the level above 0";
}

TEST_F(MouseTest, RangeConfinesThePointerToColumns1To75AndRows3To23) {
    struct Case {
        int column, row;  // where the terminal reports the press
        bool counted;
    };
    const Case cases[] = {{1, 3, true},    {75, 23, true}, {75, 9, true},   {76, 10, false},
                          {80, 12, false}, {10, 2, false}, {10, 24, false}, {10, 1, false}};
    for (const Case& c : cases) {
        backend.click(c.column, c.row);
        mousePoll(console, sample);
        EXPECT_EQ(sample.leftPressed, c.counted ? 1 : 0) << c.column << "," << c.row;
        if (c.counted) {
            EXPECT_EQ(sample.column, c.column);
            EXPECT_EQ(sample.row, c.row);
        }
    }
}

TEST_F(MouseTest, PressOutsideTheRangeStartsNoHeldState) {
    backend.press(78, 12);
    EXPECT_FALSE(leftButtonDown(console));
    mousePoll(console, sample);
    EXPECT_EQ(sample.leftPressed, 0);
}

TEST_F(MouseTest, DragOutsideTheRangeIsClampedToItsEdge) {
    backend.press(70, 12).move(80, 25);
    mousePoll(console, sample);
    EXPECT_EQ(sample.column, 75);
    EXPECT_EQ(sample.row, 23);
    EXPECT_TRUE(leftButtonDown(console));
    backend.move(1, 1);
    mousePoll(console, sample);
    EXPECT_EQ(sample.column, 1);
    EXPECT_EQ(sample.row, 3);
}

TEST(MouseAbsent, ResetAnswersZeroWithoutAPointingDevice) {
    ScriptedBackend backend(false);
    Console console{backend};
    EXPECT_EQ(mouseReset(console), 0);
}

}  // namespace
}  // namespace rink
