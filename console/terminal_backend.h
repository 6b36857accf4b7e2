#pragma once
// The real terminal, through ncursesw: the 80 x 25 screen at the top left of
// the alternate screen, keys as DOS codes, xterm mouse reports with drags.
#include <signal.h>

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>

#include "console/backend.h"
#include "console/terminal_colours.h"
#include "console/terminal_sequences.h"
#include "console/video_buffer.h"

struct screen;  // the terminal library's SCREEN

namespace rink {

class TerminalBackend : public Backend {
public:
    TerminalBackend() = default;
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    bool mousePresent() override;
    void beginScreen() override;
    void endScreen() override;
    bool inScreen() const override { return screen_ != nullptr; }
    void present(const VideoBuffer& video, CursorState cursor,
                 std::span<const ScrollHint> scrolls) override;
    void writePlain(std::string_view cp437Text) override;
    void bell() override;
    bool readInput(InputEvent& event) override;
    void waitForInput(int timeoutMs) override;
    std::int64_t monotonicMs() override;

private:
    // What a cell of the terminal holds: character byte and attribute byte,
    // or kUnknownCell where it must be drawn before anything is assumed.
    static constexpr std::uint16_t kUnknownCell = 0xFFFF;
    using ShownCells = std::array<std::uint16_t, kScreenColumns * kScreenRows>;

    void setUpColours();
    void switchOnMouse();
    void sendRaw(const char* bytes);
    void drainInput();
    void takeCode(const TerminalCode& code);
    void queueMouseEvents();
    bool fitsScreen() const;
    void repaint();
    void scrollShown(const ScrollHint& hint);
    void drawChangedCells();
    void drawCell(int column, int row);
    void placeCursor(bool afterRefresh);
    void showSizeNotice();

    struct screen* screen_ = nullptr;
    ColourDepth depth_ = ColourDepth::none;
    bool xtermMouse_ = false;
    bool tooSmall_ = false;
    int cursorVisibility_ = -1;  // as last set, -1 unknown
    VideoBuffer target_{};       // the screen the console last handed over
    CursorState cursor_{kScreenColumns + 1, kScreenRows};
    ShownCells shown_{};
    std::deque<InputEvent> queue_;
    UnknownSequenceFilter sequenceFilter_;
    sigset_t outsideMask_{};  // signal mask before the session
    sigset_t waitMask_{};     // the mask while waiting: lets a resize interrupt the wait
};

}  // namespace rink
