#include "screen/frame.h"

#include <cstddef>

#include "console/mouse.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

constexpr std::size_t kRowTextLength = 73;
using RowText = std::array<char, kRowTextLength>;

// The grid rows are written here with ASCII stand-ins for the box-drawing
// characters so that they read like the screen; this turns them into bytes.
struct BoxGlyph {
    char standIn;
    std::uint8_t code;
};
constexpr std::array<BoxGlyph, 4> kBoxGlyphs = {{
    {'|', 179},  // vertical line
    {'-', 196},  // horizontal line
    {'^', 193},  // up tee
    {'+', 197},  // cross
}};

constexpr RowText boxDrawn(std::string_view layout) {
    RowText row{};
    for (std::size_t i = 0; i < kRowTextLength; ++i) {
        char ch = layout[i];
        for (const BoxGlyph& glyph : kBoxGlyphs) {
            if (ch == glyph.standIn) {
                ch = static_cast<char>(glyph.code);
            }
        }
        row[i] = ch;
    }
    return row;
}

constexpr RowText plain(std::string_view text) {
    RowText row{};
    for (std::size_t i = 0; i < kRowTextLength; ++i) {
        row[i] = text[i];
    }
    return row;
}

constexpr std::string_view kHeaderLayout =
    " #|P|Name                   |SH|SP|AG|WT|PW|CH|HA|AC|PA|OA|DA|AR|EN|BI|FO";
constexpr std::string_view kSeparatorLayout =
    "--+-+-----------------------+--+--+--+--+--+--+--+--+--+--+--+--+--+--+--";
constexpr std::string_view kEmptyRowLayout =
    "  | |                       |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  ";
constexpr std::string_view kGoalieHeaderLayout =
    "--^-^-----------------------^GH^GL^GR^SL^SR^PC^SP^AG^WT^OA^DA^--^--^--^--";
constexpr std::string_view kStatusLayout =
    " [F1 - SAVE]  [F2 - SWAP]  [F3 - ADVANCE]  [F4 - HELP]  [F10 - EXIT]     ";
static_assert(kHeaderLayout.size() == kRowTextLength && kSeparatorLayout.size() == kRowTextLength &&
              kEmptyRowLayout.size() == kRowTextLength &&
              kGoalieHeaderLayout.size() == kRowTextLength &&
              kStatusLayout.size() == kRowTextLength);

constexpr RowText kHeaderBytes = boxDrawn(kHeaderLayout);
constexpr RowText kSeparatorBytes = boxDrawn(kSeparatorLayout);
constexpr RowText kEmptyRowBytes = boxDrawn(kEmptyRowLayout);
constexpr RowText kGoalieHeaderBytes = boxDrawn(kGoalieHeaderLayout);
// The legend has hyphens of its own, so it is taken as it stands.
constexpr RowText kStatusBytes = plain(kStatusLayout);

constexpr std::string_view view(const RowText& row) {
    return {row.data(), row.size()};
}

constexpr int kTitleColumn = 11;

// The advance-mode indicator by mode; no advance blanks both indicator cells.
constexpr char modeLetter(AdvanceMode mode) {
    return mode == AdvanceMode::horizontal ? 'H' : 'V';
}

constexpr char kUnsavedLetter = '*';

// An indicator letter is a small dark box in the blue status line.
void writeIndicator(Console& console, int column, char letter) {
    setBackground(console, kBlack);
    setCursor(console, column, kStatusRow);
    writeChar(console, static_cast<std::uint8_t>(letter));
    setBackground(console, kBlue);
}

// On a blue background, which it leaves set.
void writeUnsavedIndicator(Console& console, bool modified) {
    if (modified) {
        writeIndicator(console, kUnsavedIndicatorColumn, kUnsavedLetter);
    } else {
        setCursor(console, kUnsavedIndicatorColumn, kStatusRow);
        writeChar(console, ' ');
    }
}

}  // namespace

const std::string_view kHeaderText = view(kHeaderBytes);
const std::string_view kSeparatorText = view(kSeparatorBytes);
const std::string_view kEmptyRowText = view(kEmptyRowBytes);
const std::string_view kGoalieHeaderText = view(kGoalieHeaderBytes);
const std::string_view kStatusText = view(kStatusBytes);

void drawHeaderAndStatus(const RosterScreen& screen) {
    Console& console = screen.console;
    const PointerHidden hidden(console);
    setBackground(console, kBlue);

    setCursor(console, 1, 1);
    writeText(console, kHeaderText);
    lineEnd(console);

    setCursor(console, 1, kGoalieHeaderRow);
    writeText(console, kGoalieHeaderText);
    lineEnd(console);
    // Row 25 is never ended: a line end there would scroll the screen.
    writeText(console, kStatusText);

    for (const ArrowButton& arrow : kArrowButtons) {
        setCursor(console, kArrowColumn, arrow.row);
        writeChar(console, arrow.glyph);
    }

    const AdvanceMode mode = screen.flags.advanceMode;
    if (mode == AdvanceMode::none) {
        setCursor(console, kModeIndicatorColumn, kStatusRow);
        writeText(console, "   ");
    } else {
        writeIndicator(console, kModeIndicatorColumn, modeLetter(mode));
    }
    // After the mode indicator, whose blanks without advance reach this cell too.
    if (swapPending(screen.swap)) {
        writeIndicator(console, kSwapIndicatorColumn, 'P');
    }
    writeUnsavedIndicator(console, screen.flags.modified);

    setCursor(console, kTitleColumn, 1);
    writeChar(console, '(');
    writeText(console, teamName(screen.view.team));
    writeChar(console, ')');
    while (console.cursor.column <= kNameEndColumn) {
        writeChar(console, ' ');
    }

    setBackground(console, kBlack);
    hideCursor(console);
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

void drawScreenFrame(const RosterScreen& screen) {
    Console& console = screen.console;
    drawHeaderAndStatus(screen);
    setCursor(console, 1, 2);
    writeText(console, kSeparatorText);
    lineEnd(console);
    for (int i = 0; i < kTableRows; ++i) {
        writeText(console, kEmptyRowText);
        lineEnd(console);
    }
    hideCursor(console);
}

}  // namespace rink
