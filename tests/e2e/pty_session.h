#pragma once
// A program in a pseudo-terminal, watched through a terminal emulator: what
// the program writes is fed to the emulator, and keys and mouse actions are
// produced by the emulator itself, so that the bytes that reach the program
// follow the modes the program switched on, as with a real terminal.
#include <sys/types.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rink::e2e {

inline VTermKey functionKey(int n) {
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n);
}

struct SessionOptions {
    std::string program;
    std::vector<std::string> args;
    int rows = 25;
    int columns = 80;
    std::string workingDirectory;  // empty: the test's own
    // Set in the program's environment on top of TERM=xterm-256color and LANG=C.UTF-8.
    std::vector<std::pair<std::string, std::string>> environment;
    // The emulator answers the program's requests (mode requests and the
    // like), as a terminal does; false for a terminal that answers none.
    bool answersRequests = true;
};

// One cell of the emulator's screen, colours as text-screen palette numbers.
struct ScreenCell {
    std::string text;     // UTF-8; a blank for an empty cell
    int foreground = -1;  // 0..15, -1 for the terminal's default
    int background = -1;  // 0..7 (8..15 if bright), -1 for the terminal's default
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

struct EmulatorCursor {
    int column = 1;  // 1-based
    int row = 1;
    bool visible = true;
};

struct ExitStatus {
    bool exited = false;  // ended by exit(); otherwise by `signal`
    int code = -1;
    int signal = 0;
};

// What `stty -a` says of a new pseudo-terminal of that size: the settings
// every session starts with.
std::string freshLineSettings(int rows, int columns);

class PtySession {
public:
    explicit PtySession(const SessionOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Output. pump feeds whatever arrives within timeoutMs to the emulator.
    void pump(int timeoutMs);
    // Pumps until `done` holds; false if it still does not after timeoutMs.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
    bool waitForText(int row, std::string_view text, int timeoutMs = 20000);
    // Pumps until nothing has arrived for quietMs (or limitMs has passed).
    void waitForQuiet(int quietMs = 300, int limitMs = 5000);
    std::uint64_t bytesReceived() const { return bytes_; }
    // Everything the program has written, for a look when a test fails.
    const std::string& transcript() const { return transcript_; }

    // Input, through the emulator.
    void pressKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void typeChar(char32_t ch, VTermModifier mod = VTERM_MOD_NONE);
    void typeText(std::string_view ascii);
    void mouseMove(int column, int row);         // 1-based cell
    void mouseButton(int button, bool pressed);  // 1 left, 3 right
    // Bytes straight into the program's input, past the emulator's keyboard:
    // what a broken or hostile terminal could send.
    void sendRawInput(std::string_view bytes);
    // A large input, written as the program takes it while what it writes
    // meanwhile is read, so that neither side waits for the other.
    void paste(std::string_view bytes);
    // Text pasted into the terminal: marked as a paste when the program has
    // switched bracketed paste on, as it is otherwise.
    void pasteText(std::string_view text);
    // The bytes the emulator would send for a key now, not sent.
    std::string bytesForKey(VTermKey key);

    // The emulator's screen; columns and rows from 1.
    ScreenCell cell(int column, int row) const;
    // foreground + 16 * background + 128 for blink; -1 where a default colour shows.
    int attributeAt(int column, int row) const;
    std::string rowText(int row) const;
    // Lines that scrolled off the top of the main screen, then the visible rows.
    std::string screenText() const;
    EmulatorCursor cursor() const;
    bool altScreen() const { return altScreen_; }
    // The last setting of a private mode (ESC [ ? n h or l) the program sent,
    // nothing if it never touched it. The emulator keeps some modes to
    // itself (it answers presses even with mouse reporting off).
    std::optional<bool> privateMode(int mode) const;
    int mouseMode() const { return mouseMode_; }  // VTERM_PROP_MOUSE_*
    // Every window title the program has set, in order.
    const std::vector<std::string>& titles() const { return titles_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    void resize(int rows, int columns);
    // What `stty -a` says of the program's terminal now.
    std::string lineSettings() const;
    // Bytes written to the terminal by someone else: a shell while the
    // program is stopped.
    void writeAsAnotherProgram(std::string_view bytes);

    // The process.
    pid_t pid() const { return pid_; }
    void sendSignal(int sig);
    // The terminal goes away, as when its window is closed; nothing is read
    // from it after this.
    void hangUp();
    // Waits for the program to end, pumping its last output; exited false and
    // code -1 if it is still running after timeoutMs.
    ExitStatus waitForExit(int timeoutMs = 20000);
    // The same without reading anything from the terminal meanwhile, as a
    // terminal that has stalled; what the program wrote stays unread.
    ExitStatus waitForExitUnread(int timeoutMs);
    // User plus system CPU time the running program has used, in milliseconds.
    double cpuMs() const;

private:
    static int onTermProp(VTermProp prop, VTermValue* value, void* user);
    static int onPushLine(int cols, const VTermScreenCell* cells, void* user);
    void sendEmulatorOutput();
    std::string takeEmulatorOutput();
    bool readAvailable();
    bool reap();  // true once the program has ended and its status is known

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus exit_;
    bool eof_ = false;
    bool answersRequests_ = true;
    std::uint64_t bytes_ = 0;
    std::string transcript_;
    int rows_;
    int columns_;
    bool altScreen_ = false;
    bool cursorVisible_ = true;
    int mouseMode_ = VTERM_PROP_MOUSE_NONE;
    std::vector<std::string> scrolledOff_;
    std::vector<std::string> titles_;
};

}  // namespace rink::e2e
