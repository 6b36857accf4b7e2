// The input port over a device: what a drain brings is read in order, and a
// wait sleeps on the device only when nothing is queued and input can come.
#include "console/input_port.h"

#include <gtest/gtest.h>

#include <vector>

namespace rink {
namespace {

class FakeDevice : public InputDevice {
public:
    bool inputOpen() const override { return open; }
    void drainInput(InputQueue& queue) override {
        ++drains;
        queue.insert(queue.end(), pending.begin(), pending.end());
        pending.clear();
    }
    void waitForDevice(InputQueue& queue, int timeoutMs) override {
        waits.push_back(timeoutMs);
        queue.push_back(keyEvent(kEnterKey));  // what the wait found
    }

    bool open = true;
    std::vector<InputEvent> pending;
    int drains = 0;
    std::vector<int> waits;
};

TEST(InputPort, ReadsWhatTheDeviceBringsInOrderAndDrainsOnlyWhenEmpty) {
    FakeDevice device;
    InputPort port(device);
    device.pending = {keyEvent('a'), keyEvent(kExtendedKey, kF1Scan)};
    InputEvent e;
    ASSERT_TRUE(port.read(e));
    EXPECT_EQ(e.code, 'a');
    device.pending = {keyEvent('b')};
    ASSERT_TRUE(port.read(e));
    EXPECT_EQ(e.scan, kF1Scan);
    EXPECT_EQ(device.drains, 1);
    ASSERT_TRUE(port.read(e));
    EXPECT_EQ(e.code, 'b');
    EXPECT_FALSE(port.read(e));
    EXPECT_EQ(device.drains, 3);
}

TEST(InputPort, WaitsOnTheDeviceOnlyWithNothingQueuedWhileInputCanCome) {
    FakeDevice device;
    InputPort port(device);
    port.wait(250);
    EXPECT_EQ(device.waits, std::vector<int>{250});
    port.wait(-1);  // the key the first wait found is still queued
    EXPECT_EQ(device.waits, std::vector<int>{250});
    port.clear();
    device.open = false;
    port.wait(0);
    EXPECT_EQ(device.waits, std::vector<int>{250});
    InputEvent e;
    EXPECT_FALSE(port.read(e));
}

}  // namespace
}  // namespace rink
