#pragma once
// A backend for tests: a script of input events and virtual-clock steps, the
// presented screen and cursor read back, the bell counted. It implements
// every port.
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "console/backend.h"

namespace rink {

// Thrown by waitForInput when the script has nothing left, so that a loop
// under test ends instead of waiting for ever.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("script ended") {}
};

class ScriptedBackend : public DisplayPort,
                        public EventPort,
                        public PlainTextPort,
                        public BellPort,
                        public ClockPort,
                        public SignalPort,
                        public ProcessPort {
public:
    explicit ScriptedBackend(bool mouse = true) : hasMouse_(mouse) {}

    // Script building; each returns *this so that steps can be chained.
    ScriptedBackend& key(std::uint8_t code);       // an ordinary key
    ScriptedBackend& keys(std::string_view text);  // ordinary keys, one per byte
    ScriptedBackend& extended(std::uint8_t scan);  // 0 then scan code
    ScriptedBackend& press(int column, int row, int button = 0);
    ScriptedBackend& release(int column, int row, int button = 0);
    ScriptedBackend& move(int column, int row);
    ScriptedBackend& wheel(int column, int row, int notches);     // negative: up
    ScriptedBackend& click(int column, int row, int button = 0);  // press then release
    ScriptedBackend& advance(int ms);                             // virtual time passes
    // A bracketed paste of these characters (code-page-437 codes).
    ScriptedBackend& paste(std::string_view text);
    ScriptedBackend& event(const InputEvent& e);  // any event as it is
    // The next read finds nothing, though no time passes: the rest of the
    // script arrives a moment later, in the middle of what the program does.
    ScriptedBackend& gap();
    // The display takes this size; like a gap, it ends the read it lands in,
    // as a resize ends a wait. It starts at 80 x 25.
    ScriptedBackend& resize(int columns, int rows);
    // The display has this size from the start, before any of the script.
    void startAt(DisplaySize size) { size_ = size; }

    bool scriptEmpty() const { return script_.empty(); }
    std::int64_t now() const { return nowMs_; }
    int bells() const { return bells_; }
    int presents() const { return presents_; }
    const VideoBuffer& shown() const { return shown_; }
    CursorState shownCursor() const { return shownCursor_; }
    const std::string& plainOutput() const { return plain_; }
    const std::vector<ScrollHint>& scrollsSeen() const { return scrollsSeen_; }
    // The lines of the size notice while it is what the display shows; empty
    // once the screen is presented again.
    const std::vector<std::string>& noticeShown() const { return notice_; }
    // Every notice that came up or changed, in order.
    const std::vector<std::vector<std::string>>& noticesSeen() const { return noticesSeen_; }
    // Total milliseconds that waits asked for and were given by the script.
    std::int64_t waitedMs() const { return waitedMs_; }
    int waits() const { return waits_; }

    bool mousePresent() override { return hasMouse_; }
    void beginScreen() override { screen_ = true; }
    void endScreen() override { screen_ = false; }
    bool inScreen() const override { return screen_; }
    void scrollRegion(const ScrollHint& hint, const VideoBuffer& target) override;
    void writeChanges(const VideoBuffer& target) override;
    void setCursor(CursorState cursor) override { shownCursor_ = cursor; }
    void flush() override { ++presents_; }
    DisplaySize displaySize() override { return size_; }
    std::string_view displayName() const override { return "terminal"; }
    void showNotice(std::span<const std::string> lines) override;
    void writePlain(std::string_view cp437Text) override { plain_.append(cp437Text); }
    // Recorded in the plain output as they are.
    void writePlainBytes(std::string_view bytes) override { plain_.append(bytes); }
    void bell() override { ++bells_; }
    bool readInput(InputEvent& event) override;
    void waitForInput(int timeoutMs) override;
    std::int64_t monotonicMs() override { return nowMs_; }
    void holdEndingSignals() override { ++holds_; }
    void releaseEndingSignals() override { --holds_; }
    std::uint32_t processId() override { return ownProcess; }
    std::uint32_t ownProcess = 4242;
    // The holds on now.
    int signalHolds() const { return holds_; }

private:
    struct Advance {
        int ms;
    };
    struct Gap {};
    using Step = std::variant<InputEvent, Advance, Gap, DisplaySize>;
    // A gap or a resize at the front is used up; true if there was one.
    bool takeBreak();

    bool hasMouse_;
    bool screen_ = false;
    std::deque<Step> script_;
    std::int64_t nowMs_ = 1000;
    std::int64_t waitedMs_ = 0;
    int waits_ = 0;
    int bells_ = 0;
    int presents_ = 0;
    int holds_ = 0;
    VideoBuffer shown_{};
    CursorState shownCursor_{};
    std::string plain_;
    std::vector<ScrollHint> scrollsSeen_;
    DisplaySize size_;
    std::vector<std::string> notice_;
    std::vector<std::vector<std::string>> noticesSeen_;
};

}  // namespace rink
