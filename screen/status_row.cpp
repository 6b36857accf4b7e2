#include "screen/status_row.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

constexpr std::string_view kStatusLayout =
    " [F1 - SAVE]  [F2 - SWAP]  [F3 - ADVANCE]  [F4 - HELP]  [F10 - EXIT]     ";
static_assert(kStatusLayout.size() == kLastGridColumn);

// Over "[F1 - SAVE]", which it is as long as.
constexpr std::string_view kReadOnlyText = "[READ-ONLY]";
constexpr int kReadOnlyColumn = 2;
static_assert(kStatusLayout.substr(kReadOnlyColumn - 1, kReadOnlyText.size()) == "[F1 - SAVE]");

constexpr char kUnsavedLetter = '*';
constexpr char kSwapLetter = 'P';

constexpr int kMessageColumn = 56;  // "Write error!" covers columns 56..67
// Shorter messages, "Saved", are padded to the "]" of the F10 legend in
// column 68, so that no part of the legend item they cover is left beside
// them. Every message ends before the advance-mode indicator; one longer than
// the space from column 56 covers the legend to its left, which the next key
// draws again.
constexpr std::size_t kMessageWidth = 12;
constexpr std::size_t kPaddedWidth = 13;
constexpr std::size_t kLongestMessage = kModeIndicatorColumn - 1;

// The last row: 25, or 24 on the compact screen.
int statusRow(const Console& console) {
    return rowLayout(console.video).statusRow;
}

// A mark is a small dark box in the blue status line.
void writeIndicator(Console& console, int column, char letter) {
    setBackground(console, kBlack);
    setCursor(console, column, statusRow(console));
    writeChar(console, static_cast<std::uint8_t>(letter));
    setBackground(console, kBlue);
}

// On a blue background, which it leaves set.
void writeUnsavedIndicator(Console& console, bool modified) {
    if (modified) {
        writeIndicator(console, kUnsavedIndicatorColumn, kUnsavedLetter);
    } else {
        setCursor(console, kUnsavedIndicatorColumn, statusRow(console));
        writeChar(console, ' ');
    }
}

}  // namespace

// The legend has hyphens of its own, so it is taken as it stands.
const std::string_view kStatusText = kStatusLayout;

void drawStatusRow(Console& console, const StatusMarks& marks) {
    setBackground(console, kBlue);
    setCursor(console, 1, statusRow(console));
    // The last row is never ended: a line end there would scroll the screen.
    writeText(console, kStatusText);
    if (marks.readOnly) {
        setCursor(console, kReadOnlyColumn, kStatusRow);
        writeText(console, kReadOnlyText);
    }

    // No advance blanks both indicator cells.
    if (marks.advance == ' ') {
        setCursor(console, kModeIndicatorColumn, statusRow(console));
        writeText(console, "   ");
    } else {
        writeIndicator(console, kModeIndicatorColumn, marks.advance);
    }
    // After the mode indicator, whose blanks without advance reach this cell too.
    if (marks.swapPending) {
        writeIndicator(console, kSwapIndicatorColumn, kSwapLetter);
    }
    writeUnsavedIndicator(console, marks.modified);
}

void drawUnsavedIndicator(Console& console, bool modified) {
    const std::uint8_t attribute = console.attribute;
    // In the status row's colours whatever a cell edit had set.
    setTextColour(console, kLightGrey);
    setBackground(console, kBlue);
    writeUnsavedIndicator(console, modified);
    console.attribute = attribute;
    hideCursor(console);
}

void drawSwapIndicator(Console& console, bool pending) {
    setCursor(console, kSwapIndicatorColumn, statusRow(console));
    if (pending) {
        setTextColour(console, kLightGrey);
        setBackground(console, kBlack);
        writeChar(console, static_cast<std::uint8_t>(kSwapLetter));
        hideCursor(console);
        return;
    }
    setBackground(console, kBlue);
    writeChar(console, ' ');
    hideCursor(console);
    setBackground(console, kBlack);
}

int drawStatusMessage(Console& console, std::string_view text, int previousColumn) {
    std::string shown(text.substr(0, kLongestMessage));
    if (shown.size() < kMessageWidth) {
        shown.resize(kPaddedWidth, ' ');
    }
    const int column =
        std::min(kMessageColumn, kModeIndicatorColumn - static_cast<int>(shown.size()));
    // The message belongs on the status row even when a dialog has narrowed
    // the window, and on black whatever background the caller had set.
    const TextWindow window = console.window;
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    // A longer message before this one may still cover the legend there.
    if (previousColumn > 0 && previousColumn < column) {
        setTextColour(console, kLightGrey);
        setBackground(console, kBlue);
        setCursor(console, previousColumn, statusRow(console));
        const auto from = static_cast<std::size_t>(previousColumn - 1);
        writeText(console, kStatusText.substr(from, kLongestMessage - from));
    }
    setTextColour(console, kWhite);
    setBackground(console, kBlack);
    setCursor(console, column, statusRow(console));
    writeText(console, shown);
    setBackground(console, background);
    console.window = window;
    setTextColour(console, kLightGrey);
    hideCursor(console);
    return column;
}

}  // namespace rink
