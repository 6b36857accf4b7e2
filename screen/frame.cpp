#include "screen/frame.h"

#include <cstddef>

#include "console/mouse.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/layout.h"
#include "screen/rating_texts.h"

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

// The header rows carry the rating columns' codes (screen/rating_texts.h).
constexpr std::string_view kHeaderLayout = kSkaterHeaderStandIns.view();
constexpr std::string_view kSeparatorLayout =
    "--+-+-----------------------+--+--+--+--+--+--+--+--+--+--+--+--+--+--+--";
constexpr std::string_view kEmptyRowLayout =
    "  | |                       |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  ";
constexpr std::string_view kGoalieHeaderLayout = kGoalieHeaderStandIns.view();
static_assert(kHeaderLayout.size() == kRowTextLength && kSeparatorLayout.size() == kRowTextLength &&
              kEmptyRowLayout.size() == kRowTextLength &&
              kGoalieHeaderLayout.size() == kRowTextLength);

constexpr RowText kHeaderBytes = boxDrawn(kHeaderLayout);
constexpr RowText kSeparatorBytes = boxDrawn(kSeparatorLayout);
constexpr RowText kEmptyRowBytes = boxDrawn(kEmptyRowLayout);
constexpr RowText kGoalieHeaderBytes = boxDrawn(kGoalieHeaderLayout);

constexpr std::string_view view(const RowText& row) {
    return {row.data(), row.size()};
}

constexpr int kTitleColumn = 11;

}  // namespace

const std::string_view kHeaderText = view(kHeaderBytes);
const std::string_view kSeparatorText = view(kSeparatorBytes);
const std::string_view kEmptyRowText = view(kEmptyRowBytes);
const std::string_view kGoalieHeaderText = view(kGoalieHeaderBytes);

void drawHeaderAndStatus(const RosterScreen& screen) {
    Console& console = screen.console;
    const PointerHidden hidden(console);
    setBackground(console, kBlue);

    setCursor(console, 1, 1);
    writeText(console, kHeaderText);
    lineEnd(console);

    setCursor(console, 1, rowLayout(console.video).goalieHeaderRow);
    writeText(console, kGoalieHeaderText);
    lineEnd(console);
    drawStatusRow(console, screen.status);

    for (const ArrowButton& arrow : kArrowButtons) {
        setCursor(console, kArrowColumn, arrow.row);
        writeChar(console, arrow.glyph);
    }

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

void drawScreenFrame(const RosterScreen& screen) {
    Console& console = screen.console;
    drawHeaderAndStatus(screen);
    setCursor(console, 1, 2);
    writeText(console, kSeparatorText);
    lineEnd(console);
    for (int i = 0; i < rowLayout(console.video).tableRows; ++i) {
        writeText(console, kEmptyRowText);
        lineEnd(console);
    }
    hideCursor(console);
}

}  // namespace rink
