#include "terminal/painter.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cp437/cp437.h"
#include "terminal/description.h"
#include "terminal/fallback_glyphs.h"

namespace rink {

namespace {

// A capability with its parameters filled in and its padding taken out; empty if the
// terminal lacks it.
std::string filled(const std::string& capability, long p1 = 0, long p2 = 0) {
    if (capability.empty()) {
        return {};
    }
    const char* text = tiparm(capability.c_str(), p1, p2);
    return text == nullptr ? std::string() : withoutPadding(text);
}

constexpr std::uint8_t kBlank = 0x20;

}  // namespace

void TerminalPainter::begin(const TermCaps& caps, bool newlineKeepsColumn) {
    caps_ = caps;
    const ColourDepth depth = caps.depth;
    depth_ = depth;
    newlineKeepsColumn_ = newlineKeepsColumn;
    backgroundErase_ = caps.backColourErase;
    // Named margins are used only once the terminal has said that it knows
    // the mode: many terminals that take a description naming them do not,
    // and would scroll the arrow column with the table.
    marginsNamed_ = !filled(caps.smglr, 0, 0).empty() && !filled(caps.mgc).empty();
    margins_ = false;
    // Without UTF-8 the lines come from the alternate set, which some
    // terminals must be told of first.
    lineDrawing_ = !caps.utf8 && !caps.smacs.empty() && !caps.rmacs.empty();
    if (lineDrawing_) {
        out_ += filled(caps_.enacs);
    }
    ansiColours_ = filled(caps_.setaf, 1) == "\033[31m" && filled(caps_.setab, 1) == "\033[41m" &&
                   (depth != ColourDepth::sixteen || filled(caps_.setaf, 9) == "\033[91m");
    cursorVisible_ = kUnknown;
    forget();
}

// The terminal may also have kept a scroll region of ours (a resize does not
// reset it everywhere), so the full region is set again.
void TerminalPainter::forget() {
    shown_.forget();
    out_ += regionReset();
    regionTop_ = 1;
    regionBottom_ = lines_;
    marginRight_ = kScreenColumns;
    alternateSet_ = kUnknown;
    penAttribute_ = kUnknown;
    column_ = kUnknown;
    row_ = kUnknown;
}

void TerminalPainter::setTerminalRows(int rows) {
    lines_ = rows;
}

void TerminalPainter::forgetAll() {
    forget();
    cursorVisible_ = kUnknown;
}

// Bright colours as 90..97 where the terminal has 16, bold otherwise; every
// flag that goes off needs the reset, so the change then names everything.
std::string TerminalPainter::sgrFor(std::uint8_t attribute) const {
    const TerminalStyle wanted = terminalStyle(attribute, depth_);
    const bool fromKnown = penAttribute_ != kUnknown;
    const TerminalStyle now =
        fromKnown ? terminalStyle(static_cast<std::uint8_t>(penAttribute_), depth_) : wanted;
    const bool reset = !fromKnown || (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
                       (now.reverse && !wanted.reverse) ||
                       (depth_ == ColourDepth::none && attribute != penAttribute_);
    if (ansiColours_) {
        std::string params = reset ? "0" : "";
        const auto add = [&params](int n) {
            if (!params.empty()) {
                params += ';';
            }
            params += std::to_string(n);
        };
        if (wanted.bold && (reset || !now.bold)) {
            add(1);
        }
        if (wanted.blink && (reset || !now.blink)) {
            add(5);
        }
        if (wanted.reverse && (reset || !now.reverse)) {
            add(7);
        }
        if (depth_ != ColourDepth::none) {
            if (reset || wanted.foreground != now.foreground) {
                add(wanted.foreground >= 8 ? 90 + wanted.foreground - 8 : 30 + wanted.foreground);
            }
            if (reset || wanted.background != now.background) {
                add(40 + wanted.background);
            }
        }
        return params.empty() ? std::string() : "\033[" + params + "m";
    }
    std::string out;
    if (reset) {
        out += filled(caps_.sgr0);
    }
    if (wanted.bold && (reset || !now.bold)) {
        out += filled(caps_.bold);
    }
    if (wanted.blink && (reset || !now.blink)) {
        out += filled(caps_.blink);
    }
    if (wanted.reverse && (reset || !now.reverse)) {
        out += filled(caps_.rev);
    }
    if (depth_ != ColourDepth::none) {
        if (reset || wanted.foreground != now.foreground) {
            out += filled(caps_.setaf, wanted.foreground);
        }
        if (reset || wanted.background != now.background) {
            out += filled(caps_.setab, wanted.background);
        }
    }
    return out;
}

void TerminalPainter::usePen(std::uint8_t attribute) {
    if (penAttribute_ != attribute) {
        out_ += sgrFor(attribute);
        penAttribute_ = attribute;
        // A reset through the description's sgr0 may leave the alternate set too.
        if (!ansiColours_) {
            alternateSet_ = kUnknown;
        }
    }
}

void TerminalPainter::useAlternateSet(bool on) {
    if (!lineDrawing_ || alternateSet_ == (on ? 1 : 0)) {
        return;
    }
    out_ += filled(on ? caps_.smacs : caps_.rmacs);
    alternateSet_ = on ? 1 : 0;
}

// The shortest of the moves the description offers from where the cursor is.
void TerminalPainter::moveTo(int column, int row) {
    if (column == column_ && row == row_) {
        return;
    }
    out_ += moveBytes(column, row);
    column_ = column;
    row_ = row;
}

std::string TerminalPainter::moveBytes(int column, int row) const {
    std::string best = filled(caps_.cup, row - 1, column - 1);
    const auto consider = [&best](const std::string& candidate, bool usable) {
        if (usable && !candidate.empty() && candidate.size() < best.size()) {
            best = candidate;
        }
    };
    const bool known = column_ != kUnknown && row_ != kUnknown;
    // A line down from the region's last row would scroll it (or not move).
    const bool down = known && row == row_ + 1 && newlineKeepsColumn_ && row_ != regionBottom_;
    if (known && row == row_) {
        consider(filled(caps_.hpa, column - 1), true);
        consider(filled(caps_.cuf, column - column_), column > column_);
        consider(filled(caps_.cub1), column == column_ - 1);
        consider("\r", column == 1);
    }
    if (known && column == column_) {
        consider(filled(caps_.vpa, row - 1), true);
        consider(filled(caps_.cud1), down);
    }
    if (down) {
        const std::string line = filled(caps_.cud1);
        consider(filled(caps_.cub1) + line, column == column_ - 1 && line == "\n");
        consider("\r" + line, column == 1 && line == "\n");
    }
    if (known) {
        consider(filled(caps_.vpa, row - 1) + filled(caps_.hpa, column - 1), row != row_);
    }
    return best;
}

// Left and right margins of columns 1..right, for a scroll that moves only
// those columns; setting them homes the cursor.
void TerminalPainter::narrowMargins(int right) {
    if (marginRight_ == right) {
        return;
    }
    out_ += filled(caps_.smglr, 0, right - 1);
    marginRight_ = right;
    column_ = kUnknown;
    row_ = kUnknown;
}

// Full width again, before anything is written or erased beyond the right
// margin (a write there would wrap at the margin).
void TerminalPainter::widenMargins() {
    if (marginRight_ == kScreenColumns) {
        return;
    }
    out_ += filled(caps_.mgc);
    marginRight_ = kScreenColumns;
    column_ = kUnknown;
    row_ = kUnknown;
}

// Every code, controls included, goes out as its glyph; without UTF-8 as a
// line of the alternate set or the nearest ASCII character.
TerminalPainter::Glyph TerminalPainter::glyphOf(const VideoBuffer& target, int column,
                                                int row) const {
    const std::uint8_t code = target.charAt(column, row);
    Glyph glyph;
    if (caps_.utf8) {
        appendUtf8(glyph.text, kCp437ToUnicode[code]);
        return glyph;
    }
    const char line = kCp437ToVt100Line[code];
    const char sent = line != 0 && lineDrawing_ ? caps_.acs[static_cast<unsigned char>(line)] : 0;
    if (sent != 0) {
        glyph.text.push_back(sent);
        glyph.alternate = true;
    } else {
        glyph.text.push_back(kCp437ToAscii[code]);
    }
    return glyph;
}

void TerminalPainter::putCell(int column, int row, const VideoBuffer& target) {
    if (column > marginRight_) {
        widenMargins();
    }
    moveTo(column, row);
    usePen(target.attrAt(column, row));
    const Glyph glyph = glyphOf(target, column, row);
    useAlternateSet(glyph.alternate);
    out_ += glyph.text;
    shown_.record(target, column, row);
    // After the last column (or the right margin) the cursor waits to wrap;
    // only an absolute move is sure.
    column_ = column < marginRight_ ? column + 1 : kUnknown;
    if (column_ == kUnknown) {
        row_ = kUnknown;
    }
}

// Blanks from `column` to the end of the row in one erase, where the erase
// paints them in the pen's colours and they are worth it.
bool TerminalPainter::eraseRestOfRow(int column, int row, const VideoBuffer& target) {
    constexpr int kWorthErasing = 4;
    if (!backgroundErase_ || kScreenColumns - column + 1 < kWorthErasing) {
        return false;
    }
    const std::uint8_t attribute = target.attrAt(column, row);
    for (int c = column; c <= kScreenColumns; ++c) {
        if (target.charAt(c, row) != kBlank || target.attrAt(c, row) != attribute) {
            return false;
        }
    }
    const TerminalStyle style = terminalStyle(attribute, depth_);
    const std::string erase = filled(caps_.el);
    if (erase.empty() || style.reverse || style.blink || style.bold) {
        return false;
    }
    widenMargins();
    moveTo(column, row);
    usePen(attribute);
    out_ += erase;
    shown_.recordSpan(target, row, column, kScreenColumns);
    return true;
}

// A run of unchanged cells in the pen's colours is written again where that
// costs fewer bytes than the move over it (a glyph may take up to three).
void TerminalPainter::rewriteShortGap(int column, int row, const VideoBuffer& target) {
    if (row != row_ || column_ == kUnknown || column <= column_) {
        return;
    }
    const std::size_t move = moveBytes(column, row).size();
    std::string gap;
    for (int c = column_; c < column; ++c) {
        const Glyph glyph = glyphOf(target, c, row);
        if (!shown_.matches(target, c, row) || target.attrAt(c, row) != penAttribute_ ||
            (lineDrawing_ && (glyph.alternate ? 1 : 0) != alternateSet_)) {
            return;
        }
        gap += glyph.text;
        if (gap.size() >= move) {
            return;
        }
    }
    out_ += gap;
    column_ = column;
}

// A row's changed runs from the shared record; a gap between two runs is
// rewritten or moved over, whichever costs fewer bytes.
void TerminalPainter::drawRow(int row, const VideoBuffer& target) {
    const RowRuns changed = shown_.changedRuns(target, row);
    for (const CellRun& run : changed.runs()) {
        for (int column = run.first; column <= run.last; ++column) {
            if (column > marginRight_) {
                widenMargins();
            }
            if (eraseRestOfRow(column, row, target)) {
                return;
            }
            rewriteShortGap(column, row, target);
            putCell(column, row, target);
        }
    }
}

void TerminalPainter::draw(const VideoBuffer& target) {
    for (int row = 1; row <= target.rows; ++row) {
        drawRow(row, target);
    }
}

void TerminalPainter::setRegion(int top, int bottom) {
    if (top == regionTop_ && bottom == regionBottom_) {
        return;
    }
    out_ += filled(caps_.csr, top - 1, bottom - 1);
    regionTop_ = top;
    regionBottom_ = bottom;
    // Setting the region homes the cursor.
    column_ = kUnknown;
    row_ = kUnknown;
}

// The terminal scrolls whole lines of a region. Where it has left and right
// margins and the rectangle starts at column 1, the margins keep the scroll
// to the rectangle's columns; otherwise the rows move at full width, and the
// cells beside the rectangle that moved with them differ from the target
// afterwards and the cell comparison puts them back. Region and margins stay
// set until another is needed: every write moves the cursor itself and no
// write ever wraps, so nothing else scrolls.
void TerminalPainter::scroll(const ScrollHint& hint, const VideoBuffer& target) {
    const int top = std::clamp(hint.y1, 1, kScreenRows);
    const int bottom = std::clamp(hint.y2, 1, kScreenRows);
    const int height = bottom - top + 1;
    const int lines = hint.lines;
    const bool up = lines > 0;
    const int count = std::abs(lines);
    const std::string many = filled(up ? caps_.indn : caps_.rin, count);
    const std::string one = filled(up ? caps_.ind : caps_.ri);
    if (height <= 1 || lines == 0 || count >= height || filled(caps_.csr, 0, 0).empty() ||
        (many.empty() && one.empty())) {
        shown_.forgetRows(top, bottom);
        return;
    }
    const bool narrow = margins_ && hint.x1 == 1 && hint.x2 >= 1 && hint.x2 < kScreenColumns;
    const int width = narrow ? hint.x2 : kScreenColumns;
    const int opened = up ? bottom : top;  // a row the scroll fills with blanks
    if (backgroundErase_) {
        usePen(target.attrAt(width, opened));
    }
    setRegion(top, bottom);
    if (narrow) {
        narrowMargins(width);
    } else {
        widenMargins();
    }
    if (!many.empty()) {
        out_ += many;
    } else {
        moveTo(1, up ? bottom : top);
        for (int i = 0; i < count; ++i) {
            out_ += one;
        }
    }
    const std::optional<ShownCell> blank =
        backgroundErase_ && penAttribute_ != kUnknown
            ? std::optional(ShownCell{kBlank, static_cast<std::uint8_t>(penAttribute_)})
            : std::nullopt;
    shown_.move({1, top, width, bottom, lines}, blank);
}

void TerminalPainter::placeCursor(int column, int row) {
    if (column > marginRight_) {
        widenMargins();
    }
    moveTo(column, row);
}

void TerminalPainter::showCursor(bool visible) {
    const int wanted = visible ? 1 : 0;
    if (wanted != cursorVisible_) {
        out_ += filled(visible ? caps_.cnorm : caps_.civis);
        cursorVisible_ = wanted;
    }
}

void TerminalPainter::notice(const char* text) {
    leave();
    out_ += filled(caps_.clear);
    out_ += text;
    forget();
    showCursor(false);
}

void TerminalPainter::bell() {
    out_ += filled(caps_.bel);
    flush();
}

void TerminalPainter::confirmMargins(bool known) {
    if (!known) {
        widenMargins();
    }
    margins_ = known && marginsNamed_;
}

std::string TerminalPainter::regionReset() const {
    return filled(caps_.csr, 0, lines_ - 1) + (marginsNamed_ ? filled(caps_.mgc) : std::string());
}

void TerminalPainter::leave() {
    useAlternateSet(false);
    forget();
    out_ += filled(caps_.sgr0);
}

void TerminalPainter::clearScreen() {
    out_ += filled(caps_.clear);
    forget();
}

std::string TerminalPainter::takeOutput() {
    std::string out;
    out.swap(out_);
    return out;
}

void TerminalPainter::flush() {
    std::size_t done = 0;
    while (done < out_.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    out_.clear();
}

}  // namespace rink
