#pragma once
// The last row (25, or 24 on the compact screen): the function-key legend,
// the marks beside it (H or V, P, *) and the messages that stand over it
// until the next key. What the row shows is decided by the caller; this only
// draws it.
#include <string_view>

#include "console/console.h"

namespace rink {

// The 73-character legend.
extern const std::string_view kStatusText;

struct StatusMarks {
    char advance = ' ';        // column 70: 'H' or 'V', a blank for none
    bool swapPending = false;  // column 72: 'P'
    bool modified = false;     // column 73: '*'
    // Another holds the game: "[READ-ONLY]" stands over "[F1 - SAVE]".
    bool readOnly = false;
};

// The legend from column 1 and the marks, on the blue background, which it
// leaves set.
void drawStatusRow(Console& console, const StatusMarks& marks);
// The unsaved-changes mark alone, after a command that may have changed `modified`.
void drawUnsavedIndicator(Console& console, bool modified);
// The swap mark alone: 'P' in the standing colours when a player is marked,
// a blue blank when the mark is taken back.
void drawSwapIndicator(Console& console, bool pending);
// A message from column 56 on (a longer one ends before the marks), white on
// black, whatever window and colours the caller had set. `previousColumn` is
// where the message before it began (0 for none): a longer one that began
// further left has the legend under it given back. Returns where this one begins.
int drawStatusMessage(Console& console, std::string_view text, int previousColumn);

}  // namespace rink
