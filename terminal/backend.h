#pragma once
// The real terminal: the 80 x 25 screen at the top left of the alternate
// screen, drawn through the terminal description; keys as DOS codes and xterm
// mouse reports with drags, read by our own parser.
#include <signal.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/input_port.h"
#include "console/video_buffer.h"
#include "terminal/caps.h"
#include "terminal/colours.h"
#include "terminal/painter.h"
#include "terminal/sequence_grammar.h"

struct screen;  // the terminal library's SCREEN

namespace rink {

class TerminalBackend : public DisplayPort,
                        public EventPort,
                        public PlainTextPort,
                        public BellPort,
                        public ClockPort,
                        public SignalPort,
                        public ProcessPort,
                        private InputDevice {
public:
    TerminalBackend() = default;
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    bool mousePresent() override;
    std::string displayRefusal() override;
    void beginScreen() override;
    void endScreen() override;
    bool inScreen() const override { return active_; }
    void scrollRegion(const ScrollHint& hint, const VideoBuffer& target) override;
    void writeChanges(const VideoBuffer& target) override;
    void setCursor(CursorState cursor) override;
    void flush() override;
    DisplaySize displaySize() override;
    std::string_view displayName() const override { return "terminal"; }
    // Inside tmux (TMUX is set) its status line may be what takes the row;
    // elsewhere the README's table says how each terminal is made larger.
    std::string sizeAdvice(DisplaySize size) const override;
    void showNotice(std::span<const std::string> lines) override;
    void writePlain(std::string_view cp437Text) override;
    void writePlainBytes(std::string_view bytes) override;
    bool plainTextLost() const override { return plainTextLost_; }
    void bell() override;
    bool readInput(InputEvent& event) override { return input_.read(event); }
    void waitForInput(int timeoutMs) override { input_.wait(timeoutMs); }
    std::int64_t monotonicMs() override;
    void holdEndingSignals() override;
    void releaseEndingSignals() override;
    std::uint32_t processId() override;

private:
    bool inputOpen() const override { return inScreen(); }
    void drainInput(InputQueue& queue) override;
    void waitForDevice(InputQueue& queue, int timeoutMs) override;
    void switchOnMouse();
    bool beginBuiltIn();
    void noteMissingDescription();
    void sendRaw(const char* bytes);
    void followResize();
    void startOver();
    bool frameReady();
    void resumeIfContinued();
    void writeOut(const std::string& text);

    struct screen* screen_ = nullptr;  // the library's screen, when the description is there
    bool active_ = false;              // in the full-screen session, either way
    // The line settings before a session on the built-in description (the
    // one of $TERM is missing here), which makes them by hand.
    termios builtInOutside_{};
    struct sigaction builtInResize_ {};  // the resize action before it
    std::string missingTerm_;            // which TERM, said once after the session
    int rows_ = 0;
    int columns_ = 0;
    TermCaps caps_;
    bool xtermMouse_ = false;
    bool noticeDrawn_ = false;         // the terminal shows notice_
    std::vector<std::string> notice_;  // the size notice's lines, as last drawn
    bool plainTextLost_ = false;
    std::string enterBytes_;  // the full-screen modes, sent again after a stop
    TerminalPainter painter_;
    InputPort input_{*this};
    InputParser parser_;
    std::vector<InputEvent> parsed_;  // reused by every read
    static constexpr std::int64_t kNever = -1;
    std::int64_t lastDrainMs_ = kNever;  // the millisecond the terminal was last asked
    sigset_t outsideMask_{};             // signal mask before the session
    sigset_t waitMask_{};                // the mask while waiting: lets a resize interrupt the wait
};

}  // namespace rink
