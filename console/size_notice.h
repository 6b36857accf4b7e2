#pragma once
// What every backend shows and lets through while the display is smaller
// than the screen: one policy for all of them. The backends only measure
// their display and draw the notice's lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace rink {

struct Console;

// True when a screen of `rows` rows (25, or the compact 24) fits on the display.
bool screenFits(DisplaySize size, int rows);

// The notice for a display of `size` called `display` ("terminal"): what is
// needed, what there is, and the way out with the backend's `advice` on
// making the display larger under it, or the question a dialog asks behind
// it. Needed is 80 x 24, the compact screen; on a display with room for
// that, the full screen stands only while a field or a window opened on it
// is open, and the notice says that Esc closes it. Each line fits the
// display's width (words are wrapped); when the rows are too few, the way
// out comes first, and the advice, whole or not at all, last.
std::vector<std::string> sizeNoticeLines(std::string_view display, DisplaySize size,
                                         std::string_view question, std::string_view advice = {});

// Nothing acts behind the notice that the user cannot see: only F10 and
// Ctrl-Q, which acts as F10, get through, the answers of the question asked
// in the notice (`answers`, a list of key codes), Esc where the notice says
// that it closes what is open (`escCloses`), and releases, so that no
// button stays held.
bool passesSizeNotice(const InputEvent& event, std::string_view answers, bool escCloses = false);

// True while the notice stands in place of the screen.
bool sizeNoticeShown(const Console& console);

// Looks at the display's size once more: the notice comes or goes, and a
// button held when it came is let go (the held arrows stop repeating).
void followDisplaySize(Console& console);

// While it lives, the notice asks `question` (the dialog's own, which cannot
// be seen behind it) and lets the key codes of `answers` through. Nests.
class NoticeQuestion {
public:
    NoticeQuestion(Console& console, std::string_view question, std::string_view answers);
    ~NoticeQuestion();
    NoticeQuestion(const NoticeQuestion&) = delete;
    NoticeQuestion& operator=(const NoticeQuestion&) = delete;

private:
    Console& console_;
    std::string previousQuestion_;
    std::string previousAnswers_;
};

}  // namespace rink
