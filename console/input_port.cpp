#include "console/input_port.h"

#include <chrono>
#include <thread>

namespace rink {

namespace {

// A wait without limit outside the session.
constexpr int kClosedWaitMs = 1000;

}  // namespace

InputEvent keyEvent(std::uint8_t code, std::uint8_t scan) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.code = code;
    e.scan = scan;
    return e;
}

InputEvent keyEvent(DosKey key) {
    return keyEvent(key.code, key.scan);
}

bool InputPort::read(InputEvent& event) {
    if (queue_.empty()) {
        device_.drainInput(queue_);
    }
    if (queue_.empty()) {
        return false;
    }
    event = queue_.front();
    queue_.pop_front();
    return true;
}

void InputPort::wait(int timeoutMs) {
    if (!device_.inputOpen()) {
        // No input can arrive without the screen; a wait without limit must
        // still not spin.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(timeoutMs < 0 ? kClosedWaitMs : timeoutMs));
        return;
    }
    if (queue_.empty()) {
        device_.waitForDevice(queue_, timeoutMs);
    }
}

}  // namespace rink
