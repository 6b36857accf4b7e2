#pragma once
// The Windows console: the 80 x 25 screen in a screen buffer of its own, so
// that the user's console comes back as it was; keys as DOS codes and the
// mouse from the console's input records.
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/input_port.h"
#include "console/screen_mirror.h"
#include "console/video_buffer.h"
#include "windows/console_records.h"

namespace rink {

class WindowsBackend : public DisplayPort,
                       public EventPort,
                       public PlainTextPort,
                       public BellPort,
                       public ClockPort,
                       public SignalPort,
                       public ProcessPort,
                       private InputDevice {
public:
    WindowsBackend();
    ~WindowsBackend() override;
    WindowsBackend(const WindowsBackend&) = delete;
    WindowsBackend& operator=(const WindowsBackend&) = delete;

    bool mousePresent() override;
    void beginScreen() override;
    void endScreen() override;
    bool inScreen() const override { return buffer_ != INVALID_HANDLE_VALUE; }
    void scrollRegion(const ScrollHint& hint, const VideoBuffer& target) override;
    void writeChanges(const VideoBuffer& target) override;
    void setCursor(CursorState cursor) override;
    void flush() override {}
    DisplaySize displaySize() override;
    std::string_view displayName() const override { return "console window"; }
    std::string sizeAdvice(DisplaySize /*size*/) const override {
        return "Its Properties, Layout, Window Size set it larger.";
    }
    void showNotice(std::span<const std::string> lines) override;
    void writePlain(std::string_view cp437Text) override;
    void writePlainBytes(std::string_view bytes) override;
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
    bool consoles() const;
    void sizeBuffer();
    DisplaySize measure() const;
    void startOver();
    bool frameReady();
    void writeUtf8(const std::string& text);

    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE out_ = INVALID_HANDLE_VALUE;
    HANDLE buffer_ = INVALID_HANDLE_VALUE;    // the session's own screen buffer
    HANDLE previous_ = INVALID_HANDLE_VALUE;  // the buffer that was active before
    DWORD inputMode_ = 0;
    DisplaySize size_;                 // the window's, as last measured
    bool resized_ = false;             // since the wait began
    bool noticeDrawn_ = false;         // the buffer shows notice_
    std::vector<std::string> notice_;  // the size notice's lines, as last drawn
    ScreenMirror mirror_;              // what the buffer holds
    bool cursorShown_ = true;
    CursorState cursorAt_{0, 0};
    ConsoleInputTranslator translator_;
    InputPort input_{*this};
};

}  // namespace rink
