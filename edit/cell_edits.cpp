#include "edit/cell_edits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "edit/line_editor.h"
#include "screen/cursor.h"
#include "screen/frame.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {

namespace {

constexpr int kNumberWidth = 2;

struct PositionStep {
    std::uint8_t letter;
    std::uint8_t afterLeft;
    std::uint8_t afterRight;
};

// A left press steps D, C, R, L, G and round again; a right press the other way.
constexpr std::array<PositionStep, 5> kPositionCycle = {{
    {'D', 'C', 'G'},
    {'C', 'R', 'D'},
    {'R', 'L', 'C'},
    {'L', 'G', 'R'},
    {'G', 'D', 'L'},
}};

// What tells the two rating loops apart.
struct RatingLoop {
    bool skaters;
    int lastColumn;  // the click range and the column limit of horizontal advance
};
constexpr RatingLoop kSkaterLoop{true, kSkaterLastClickColumn};
constexpr RatingLoop kGoalieLoop{false, kGoalieLastClickColumn};

// The attribute record of player p of the current team, by his place.
RecordRef ratingRecordOf(const ViewState& v, int player) {
    if (isSkaterPlace(v, player)) {
        return {RecordTable::skater, skaterSlotOf(v, player)};
    }
    return {RecordTable::goalie, goalieSlotOf(v, player)};
}

std::uint8_t& handByte(TableEdit& s, int player) {
    const RecordRef r = ratingRecordOf(s.view, player);
    if (r.table == RecordTable::skater) {
        return s.db.skater(r.slot).bytes[kHandByte];
    }
    return s.db.goalie(r.slot).bytes[kHandByte];
}

RecordRef keyRecordOf(const ViewState& v, int player) {
    return {RecordTable::key, keySlotOf(v, player)};
}

// The main loop's press flags hold what the line editor's last poll saw.
void takePresses(const Walk& walk, const FieldResult& field) {
    walk.sample.leftPressed = field.pointer.leftPressed;
    walk.sample.rightPressed = field.pointer.rightPressed;
}

// Two digits as typed; a cancelled run's text is never stored, so its value does not matter.
int typedValue(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The divider of column 3 first, which a three-digit number covers.
void drawNumberCell(TableEdit& s, int row, int colour) {
    const KeyRecord& key = s.db.key(keySlotOf(s.view, playerOnRow(s.view, row)));
    const PointerHidden hidden(s.console);
    setCursor(s.console, kNumberColumn, row);
    setTextColour(s.console, kLightGrey);
    writeText(s.console, kEmptyRowText.substr(0, kNumberLastColumn + 1));
    setCursor(s.console, kNumberColumn, row);
    setTextColour(s.console, colour);
    writeJerseyNumber(s.console, key.bytes[kNumberByte]);
}

bool ownKind(const TableEdit& s, const RatingLoop& loop, int row) {
    return isSkaterPlace(s.view, playerOnRow(s.view, row)) == loop.skaters;
}

void drawRatingCell(TableEdit& s, const RatingLoop& loop, int k, int cellColumn, int row,
                    int colour) {
    const int player = playerOnRow(s.view, row);
    const PointerHidden hidden(s.console);
    setCursor(s.console, cellColumn, row);
    setTextColour(s.console, colour);
    if (loop.skaters) {
        drawSkaterCell(s.screen(), k, player);
    } else {
        drawGoalieCell(s.screen(), k, player - skaterCount(s.view.team));
    }
}

void storeRating(TableEdit& s, const RatingLoop& loop, int k, int row, int value) {
    const ViewState& v = s.view;
    const int player = playerOnRow(v, row);
    const auto raw = static_cast<std::uint8_t>(rawFromRating(value));
    Change change = openChange(s.db, keySlotOf(v, player), {ratingRecordOf(v, player)});
    if (loop.skaters) {
        s.db.skater(skaterSlotOf(v, player)).bytes[kSkaterColumns[k].byte] = raw;
    } else {
        s.db.goalie(goalieSlotOf(v, player)).bytes[kGoalieColumns[k].byte] = raw;
    }
    keepChange(s, std::move(change));
}

bool inClickRange(const RatingLoop& loop, int column) {
    return column >= kFirstRatingClickColumn && column <= loop.lastColumn;
}

WalkEnd editRatings(TableEdit& s, const Walk& walk, const RatingLoop& loop, int column, int row) {
    const AdvanceMode advance = walk.advance;
    // Also the goalie rows' empty columns 63..74: nothing to edit there.
    bool finished = !inClickRange(loop, column);
    std::uint8_t firstKey = walk.firstKey;
    WalkEnd last{column, row};
    bool clicked = false;
    while (!finished) {
        finished = true;
        last = {column, row, false};
        const int k = ratingColumnAt(column);
        const int cellColumn = ratingColumnStart(k);

        drawRatingCell(s, loop, k, cellColumn, row, kWhite);
        setCursor(s.console, cellColumn, row);
        const FieldResult field = editField(s.console, kNumberWidth, true, firstKey);
        firstKey = 0;  // the key of the pass is typed into the first cell only
        takePresses(walk, field);
        clicked = clicked || field.end == FieldEnd::clicked;
        bool cancelled = field.end != FieldEnd::accepted;
        if (!cancelled) {
            storeRating(s, loop, k, row, typedValue(field.text));
        }
        drawRatingCell(s, loop, k, cellColumn, row, kLightGrey);

        const MouseSample& at = field.pointer;
        if (at.leftPressed != 0 && inClickRange(loop, at.column)) {
            // A click on another rating moves the edit there; on a row of the
            // other kind it only ends the loop.
            cancelled = false;
            column = at.column;
            row = at.row;
            if (ownKind(s, loop, row)) {
                finished = false;
            }
        } else if (advance == AdvanceMode::horizontal) {
            column += kRatingCellStep;
        } else {
            ++row;
        }

        const bool advances = advance != AdvanceMode::none && column <= loop.lastColumn &&
                              row <= rowLayout(s.console.video).lastTableRow && !cancelled &&
                              ownKind(s, loop, row);
        finished = finished && !advances;
    }
    hideCursor(s.console);
    walk.sample.leftPressed = 0;
    last.clicked = clicked;
    return last;
}

}  // namespace

void cyclePosition(TableEdit& s, int row, PressOrder order) {
    const int player = playerOnRow(s.view, row);
    Change change = openChange(s.db, keySlotOf(s.view, player), {keyRecordOf(s.view, player)});
    KeyRecord& key = s.db.key(keySlotOf(s.view, player));
    std::uint8_t& letter = key.bytes[kPositionByte];
    const auto* step = std::find_if(kPositionCycle.begin(), kPositionCycle.end(),
                                    [&](const PositionStep& p) { return p.letter == letter; });
    if (step != kPositionCycle.end()) {
        letter = order == PressOrder::left ? step->afterLeft : step->afterRight;
    }
    keepChange(s, std::move(change));
    {
        const PointerHidden hidden(s.console);
        setCursor(s.console, kPositionColumn, row);
        writeGlyph(s.console, letter);
    }
    hideCursor(s.console);
}

void toggleHand(TableEdit& s, int row) {
    constexpr auto kRight = static_cast<std::uint8_t>(Hand::right);
    constexpr auto kLeft = static_cast<std::uint8_t>(Hand::left);
    {
        const PointerHidden hidden(s.console);
        const int player = playerOnRow(s.view, row);
        Change change =
            openChange(s.db, keySlotOf(s.view, player), {ratingRecordOf(s.view, player)});
        std::uint8_t& hand = handByte(s, player);
        if (hand == kRight || hand == kLeft) {
            hand = hand == kLeft ? kRight : kLeft;
            setCursor(s.console, kHandLetterColumn, row);
            writeChar(s.console, hand == kLeft ? 'L' : 'R');
        }
        keepChange(s, std::move(change));
    }
    hideCursor(s.console);
}

WalkEnd editJerseyNumbers(TableEdit& s, const Walk& walk, int row) {
    bool finished = true;
    bool cancelled = false;
    std::uint8_t firstKey = walk.firstKey;
    int lastRow = row;
    bool clicked = false;
    do {
        finished = true;
        lastRow = row;
        drawNumberCell(s, row, kWhite);
        setCursor(s.console, kNumberColumn, row);
        const FieldResult field = editField(s.console, kNumberWidth, true, firstKey);
        firstKey = 0;  // the key of the pass is typed into the first cell only
        takePresses(walk, field);
        clicked = clicked || field.end == FieldEnd::clicked;
        cancelled = field.end != FieldEnd::accepted;
        if (!cancelled) {
            const int player = playerOnRow(s.view, row);
            Change change =
                openChange(s.db, keySlotOf(s.view, player), {keyRecordOf(s.view, player)});
            s.db.key(keySlotOf(s.view, player)).bytes[kNumberByte] =
                static_cast<std::uint8_t>(typedValue(field.text));
            keepChange(s, std::move(change));
        }
        drawNumberCell(s, row, kLightGrey);
        hideCursor(s.console);

        const MouseSample& at = field.pointer;
        if (at.leftPressed != 0 && at.column >= kNumberColumn && at.column <= kNumberLastColumn) {
            // The digits typed so far were not stored; the clicked number is next.
            finished = false;
            cancelled = false;
            row = at.row;
        } else if (walk.advance == AdvanceMode::vertical) {
            ++row;
            finished = false;
        }
    } while (!finished && row <= rowLayout(s.console.video).lastTableRow && !cancelled);
    walk.sample.leftPressed = 0;
    return {kNumberColumn, lastRow, clicked};
}

WalkEnd editSkaterRatings(TableEdit& edit, const Walk& walk, int column, int row) {
    return editRatings(edit, walk, kSkaterLoop, column, row);
}

WalkEnd editGoalieRatings(TableEdit& edit, const Walk& walk, int column, int row) {
    return editRatings(edit, walk, kGoalieLoop, column, row);
}

void stepRating(TableEdit& s, int column, int row, int steps) {
    const int player = playerOnRow(s.view, row);
    const RatingLoop& loop = isSkaterPlace(s.view, player) ? kSkaterLoop : kGoalieLoop;
    if (!inClickRange(loop, column)) {
        return;
    }
    constexpr int kTopRaw = 15;  // 100, the top of the scale
    const int k = ratingColumnAt(column);
    const RecordRef r = ratingRecordOf(s.view, player);
    const std::size_t k0 = static_cast<std::size_t>(k);
    const int raw = r.table == RecordTable::skater
                        ? s.db.skater(r.slot).bytes[kSkaterColumns[k0].byte]
                        : s.db.goalie(r.slot).bytes[kGoalieColumns[k0].byte];
    const int next = raw + steps;
    if (raw > kTopRaw || next < 0 || next > kTopRaw) {
        return;
    }
    storeRating(s, loop, k, row, ratingFromRaw(next));
    drawRatingCell(s, loop, k, ratingColumnStart(k), row, kLightGrey);
    hideCursor(s.console);
}

namespace {

// The name as the table shows it: the first name, a space and the last name.
std::string shownName(const KeyRecord& key) {
    auto part = [&key](std::size_t at, std::size_t end) {
        std::string text;
        for (std::size_t b = at; b <= end && key.bytes[b] != 0; ++b) {
            text.push_back(static_cast<char>(key.bytes[b]));
        }
        return text;
    };
    const std::string last = part(kLastNameByte, kLastNameEnd);
    return part(kFirstNameByte, kFirstNameEnd) + (last.empty() ? "" : " " + last);
}

MouseSample runNameEdit(TableEdit& s, std::uint8_t firstKey, bool keepName) {
    const ViewState& v = s.view;
    const int row = screenRowOf(v, v.selected);
    {
        // The whole field blank: typing replaces the name, so no letter of it
        // may stay on screen beyond what is typed.
        const PointerHidden hidden(s.console);
        setCursor(s.console, kNameColumn, row);
        setTextColour(s.console, kWhite);
        writeText(s.console, std::string(kNameWidth, ' '));
    }
    setCursor(s.console, kNameColumn, row);

    const std::string start = keepName ? shownName(s.db.key(keySlotOf(v, v.selected))) : "";
    const FieldResult field = editField(s.console, kNameWidth, false, firstKey, start);
    if (field.end == FieldEnd::accepted) {
        Change change = openChange(s.db, keySlotOf(v, v.selected), {keyRecordOf(v, v.selected)});
        storeName(s.db.key(keySlotOf(v, v.selected)), field.text);
        keepChange(s, std::move(change));
    }
    // The whole row again, so that no tail of a longer name stays on the
    // dividers and ratings; then the highlight.
    setTextColour(s.console, kLightGrey);
    {
        const PointerHidden hidden(s.console);
        drawTableRow(s.screen(), row);
    }
    highlightSelected(s.screen());

    return field.pointer;
}

}  // namespace

MouseSample editName(TableEdit& s, std::uint8_t firstKey) {
    return runNameEdit(s, firstKey, false);
}

MouseSample editNameInPlace(TableEdit& s) {
    return runNameEdit(s, 0, true);
}

void storeName(KeyRecord& key, std::string_view text) {
    // Each part is cut to what its field holds, so a name never reaches into
    // the other part or the bytes from 34 on; the redraw shows what was kept.
    constexpr std::size_t kFirstNameRoom = kFirstNameEnd - kFirstNameByte;  // 15
    constexpr std::size_t kLastNameRoom = kLastNameEnd - kLastNameByte;     // 14

    const std::size_t space = text.find(' ');
    const std::string_view first = text.substr(0, space);
    const std::string_view last =
        space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);

    auto put = [&key](std::string_view part, std::size_t at, std::size_t room) {
        part = part.substr(0, room);
        std::copy(part.begin(), part.end(), key.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        key.bytes[at + part.size()] = 0;
    };
    put(first, kFirstNameByte, kFirstNameRoom);
    put(last, kLastNameByte, kLastNameRoom);
}

}  // namespace rink
