#include "app/dialogs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_table.h"
#include "app/save_command.h"
#include "console/key_codes.h"
#include "console/mouse.h"
#include "console/popup.h"
#include "console/size_notice.h"
#include "screen/cursor.h"
#include "screen/rating_texts.h"

namespace rink {

namespace {

constexpr PopupLook kQuitWindow{25, 10, 50, 13, 15, 4, "QUIT"};  // white on red
constexpr PopupLook kHelpWindow{10, 5, 58, 20, 15, 5, "HELP"};   // white on magenta
// Nearly the whole screen: inside columns 3..77, rows 2..22.
constexpr PopupLook kKeysWindow{2, 1, 79, 24, 15, 1, "KEYS"};  // white on blue
constexpr std::size_t kKeysWidth = 73;      // a blank, then the line, short of the edge
constexpr std::size_t kKeysPageLines = 20;  // and a last row that says what a key does

constexpr std::string_view kQuitPrompt = " Save changes? (Y/N/C)";
// The keys that answer it behind the size notice, where nothing else gets through.
constexpr std::string_view kQuitAnswers = "YyNnCc\x1b";

// The rating columns' codes and meanings (screen/rating_texts.h), no more
// lines than the inside has rows, so that it never scrolls, and none as wide.
constexpr const auto& kHelpLines = kHelpLineTexts;
static_assert(kHelpLines.size() <= static_cast<std::size_t>(kHelpWindow.y2 - kHelpWindow.y1 - 2) &&
              longestHelpLine() < static_cast<std::size_t>(kHelpWindow.x2 - kHelpWindow.x1 - 2));

std::uint8_t upperCase(std::uint8_t code) {
    return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

void discardWaitingKeys(Console& console) {
    while (keyAvailable(console)) {
        readKey(console);
    }
}

// Behind the size notice a window closes on F10 or Ctrl-Q, which stay for
// the main loop to leave with, or on Esc where the notice offers it, which
// closes the window alone.
void takeEscape(Console& console) {
    const std::uint8_t code = readKey(console);
    if (code != kEscKey) {
        unreadKey(console, code);
    }
}

// The quit question and its answer.
QuitChoice askQuit(EditorState& state) {
    Console& console = state.console;
    const OpenPopup popup(console, kQuitWindow);
    // On a display too small for the screen the notice asks in its place.
    const NoticeQuestion asked(console, kQuitPrompt, kQuitAnswers);
    writeChar(console, kBell);
    writeText(console, kQuitPrompt);
    hideCursor(console);

    // Every code counts, the second of an extended key too.
    for (;;) {
        const std::uint8_t code = upperCase(readKey(console));
        if (code == 'Y') {
            // A failed save keeps the editor running, so the changes are not lost.
            return saveDatabase(state) == SaveResult::saved ? QuitChoice::leave : QuitChoice::stay;
        }
        // Esc answers as C does: it leaves a window everywhere else.
        if (code == 'C' || code == kEscKey) {
            return QuitChoice::stay;
        }
        if (code == 'N') {
            return QuitChoice::leave;
        }
    }
}

void showHelp(Console& console) {
    // Keys typed ahead must not close the window the moment it opens.
    discardWaitingKeys(console);
    const OpenPopup popup(console, kHelpWindow);
    for (std::size_t i = 0; i < kHelpLines.size(); ++i) {
        writeText(console, kHelpLines[i]);
        if (i + 1 < kHelpLines.size()) {
            lineEnd(console);
        }
    }
    hideCursor(console);

    // Clicks wake the wait but do not close the window; only a key does.
    while (!keyAvailable(console)) {
        waitForInput(console, -1);
    }
    // The closing key with both codes, and whatever came after it; behind the
    // size notice only Esc, F10 or Ctrl-Q can have closed it.
    if (!sizeNoticeShown(console)) {
        discardWaitingKeys(console);
    } else {
        takeEscape(console);
    }
}

// The key table a page at a time: any key shows the next page, and after the
// last closes the window; Esc closes it at once.
void showKeys(Console& console) {
    discardWaitingKeys(console);
    std::vector<std::string> lines = keyListLines(kKeysWidth);
    lines.erase(lines.begin());  // the empty line before the first title
    const OpenPopup popup(console, kKeysWindow);
    for (std::size_t first = 0; first < lines.size(); first += kKeysPageLines) {
        clearWindow(console);
        const std::size_t end = std::min(lines.size(), first + kKeysPageLines);
        for (std::size_t i = first; i < end; ++i) {
            writeText(console, " " + lines[i]);
            lineEnd(console);
        }
        setCursor(console, kKeysWindow.x1 + 1, kKeysWindow.y2 - 2);
        writeText(console, end < lines.size() ? " Any key: more; Esc: close" : " Any key: close");
        hideCursor(console);
        while (!keyAvailable(console)) {
            waitForInput(console, -1);
        }
        if (sizeNoticeShown(console)) {
            takeEscape(console);
            return;
        }
        const std::uint8_t code = readKey(console);
        discardWaitingKeys(console);
        if (code == kEscKey) {
            return;
        }
    }
}

// A dialog with the pointer hidden while its window is open; afterwards the
// presses made over the window are swallowed, so that none acts on the table.
template <typename Dialog>
void runDialog(EditorState& state, Dialog dialog) {
    {
        const PointerHidden hidden(state.console);
        dialog();  // the window closes when the dialog returns
        hideCursor(state.console);
    }
    mousePoll(state.console, state.sample);
}

}  // namespace

QuitChoice quitDialog(EditorState& state) {
    QuitChoice choice = QuitChoice::stay;
    runDialog(state, [&] { choice = askQuit(state); });
    return choice;
}

void helpDialog(EditorState& state) {
    runDialog(state, [&] { showHelp(state.console); });
}

void keysDialog(EditorState& state) {
    runDialog(state, [&] { showKeys(state.console); });
}

}  // namespace rink
