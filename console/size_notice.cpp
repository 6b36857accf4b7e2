#include "console/size_notice.h"

#include <algorithm>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/mouse.h"
#include "console/video_buffer.h"

namespace rink {

namespace {

constexpr std::string_view kWayOut = "Make it larger, or press F10 to leave.";
// A display with room for the compact screen, behind a field or a window
// opened on the full one.
constexpr std::string_view kWhileOpen = " while a field or a window is open.";
constexpr std::string_view kEscWayOut = "Esc closes it, or press F10 to leave.";

// `text` in lines of at most `width` characters, broken between words; a
// word longer than a line is cut.
void wrapInto(std::vector<std::string>& lines, std::string_view text, int width) {
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        while (word.size() > limit) {
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            lines.emplace_back(word.substr(0, limit));
            word.remove_prefix(limit);
        }
        if (word.empty()) {
            continue;
        }
        if (!line.empty() && line.size() + 1 + word.size() > limit) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) {
            line.push_back(' ');
        }
        line.append(word);
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

bool isLeaveKey(const InputEvent& event) {
    return event.kind == InputEvent::Kind::key &&
           ((event.code == kExtendedKey && event.scan == kF10Scan) || event.code == kCtrlQ);
}

}  // namespace

bool screenFits(DisplaySize size, int rows) {
    return size.columns >= kScreenColumns && size.rows >= rows;
}

std::vector<std::string> sizeNoticeLines(std::string_view display, DisplaySize size,
                                         std::string_view question, std::string_view advice) {
    const bool compactFits = screenRowsFor(size) != 0;
    const std::string needed = "Rinkwright needs a " + std::string(display) + " of at least " +
                               std::to_string(kScreenColumns) + " x " +
                               std::to_string(compactFits ? kScreenRows : kCompactScreenRows) +
                               std::string(compactFits ? kWhileOpen : std::string_view("."));
    const std::string shown =
        "This one is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + ".";
    const std::string_view asked = trimmed(question);
    std::vector<std::string> lines;
    wrapInto(lines, needed, size.columns);
    wrapInto(lines, shown, size.columns);
    std::vector<std::string> last;
    wrapInto(last, !asked.empty() ? asked : compactFits ? kEscWayOut : kWayOut, size.columns);
    // Under the way out, how to make the display larger; a question stands
    // alone, and a display that is large enough needs none.
    std::vector<std::string> after;
    if (asked.empty() && !compactFits) {
        wrapInto(after, advice, size.columns);
    }
    // Too few rows: what the user can do now matters most, the advice least.
    const auto rows = static_cast<std::size_t>(std::max(size.rows, 1));
    const std::size_t room = rows > last.size() ? rows - last.size() : 0;
    lines.resize(std::min(lines.size(), room));
    lines.insert(lines.end(), last.begin(), last.end());
    lines.resize(std::min(lines.size(), rows));
    const std::size_t left = rows - lines.size();
    if (after.size() <= left) {
        lines.insert(lines.end(), after.begin(), after.end());
    }
    return lines;
}

bool passesSizeNotice(const InputEvent& event, std::string_view answers, bool escCloses) {
    if (event.kind == InputEvent::Kind::mouseRelease || isLeaveKey(event)) {
        return true;
    }
    if (escCloses && event.kind == InputEvent::Kind::key && event.code == kEscKey) {
        return true;
    }
    return event.kind == InputEvent::Kind::key && event.code != kExtendedKey &&
           answers.find(static_cast<char>(event.code)) != std::string_view::npos;
}

bool sizeNoticeShown(const Console& console) {
    return console.notice.shown;
}

void followDisplaySize(Console& console) {
    const DisplaySize size = console.display->displaySize();
    const bool shown = console.display->inScreen() && !screenFits(size, console.video.rows);
    console.notice.escCloses = shown && screenRowsFor(size) != 0;
    if (shown && !console.notice.shown) {
        // A button held now would be let go where nobody sees it: the arrows
        // would go on repeating behind the notice.
        for (const int button : {0, 1}) {
            if (console.mouse.buttonDown[button]) {
                InputEvent release;
                release.kind = InputEvent::Kind::mouseRelease;
                release.button = static_cast<std::uint8_t>(button);
                release.column = console.mouse.column;
                release.row = console.mouse.row;
                applyMouseEvent(console, release);
            }
        }
    }
    console.notice.shown = shown;
}

NoticeQuestion::NoticeQuestion(Console& console, std::string_view question,
                               std::string_view answers)
    : console_(console),
      previousQuestion_(console.notice.question),
      previousAnswers_(console.notice.answers) {
    console_.notice.question = question;
    console_.notice.answers = answers;
}

NoticeQuestion::~NoticeQuestion() {
    console_.notice.question = previousQuestion_;
    console_.notice.answers = previousAnswers_;
}

}  // namespace rink
