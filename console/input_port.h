#pragma once
// The input side that every device backend shares: events wait in one
// queue, filled by a drain of what the device has sent and read one at a
// time, and a wait sleeps on the device. A backend supplies only the drain
// and the wait; both backends' decoders build their key events here.
#include <cstdint>
#include <deque>

#include "console/backend.h"
#include "console/key_codes.h"

namespace rink {

// A key event: an ordinary key's code, or 0 and an extended key's scan code.
InputEvent keyEvent(std::uint8_t code, std::uint8_t scan = 0);
InputEvent keyEvent(DosKey key);

using InputQueue = std::deque<InputEvent>;

// What a backend's device gives the port.
class InputDevice {
public:
    // True while input can arrive: in the full-screen session.
    virtual bool inputOpen() const = 0;
    // Appends to the queue what the device has sent by now, without waiting.
    virtual void drainInput(InputQueue& queue) = 0;
    // Sleeps until the device may have input, or timeoutMs passes (-1: no
    // limit); called with nothing queued, while input can arrive. What the
    // wait finds on the device may go into the queue.
    virtual void waitForDevice(InputQueue& queue, int timeoutMs) = 0;

protected:
    ~InputDevice() = default;
};

// A backend's readInput and waitForInput, over its device.
class InputPort {
public:
    explicit InputPort(InputDevice& device) : device_(device) {}

    // The next event, without waiting; false when none is queued and the
    // device has none either.
    bool read(InputEvent& event);
    // Sleeps until input may be available or timeoutMs passes (-1: no limit).
    void wait(int timeoutMs);
    // Drops what is queued, as the session ends.
    void clear() { queue_.clear(); }

private:
    InputDevice& device_;
    InputQueue queue_;
};

}  // namespace rink
