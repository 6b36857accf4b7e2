#include "edit/cell_edits.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "edit/line_editor.h"
#include "screen/cursor.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {

namespace {

constexpr int kNumberWidth = 2;
constexpr int kNameWidth = 23;
constexpr int kHandLetterColumn = 31;
constexpr int kFirstRatingColumn = 33;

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
constexpr RatingLoop kSkaterLoop{true, 74};
constexpr RatingLoop kGoalieLoop{false, 62};

std::uint8_t& handByte(EditorState& state, int player) {
    const ViewState& v = state.view;
    if (isSkaterPlace(v, player)) {
        return state.db.skater(skaterSlotOf(v, player)).bytes[kHandByte];
    }
    return state.db.goalie(goalieSlotOf(v, player)).bytes[kHandByte];
}

// Two digits as typed; a cancelled run's text is never stored, so its value does not matter.
int typedValue(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void drawNumberCell(EditorState& state, int row, int colour) {
    const KeyRecord& key = state.db.key(keySlotOf(state.view, playerOnRow(state.view, row)));
    mouseHide(state.console);
    setCursor(state.console, 1, row);
    setTextColour(state.console, colour);
    writeJerseyNumber(state.console, key.bytes[kNumberByte]);
    mouseShow(state.console);
}

bool ownKind(const EditorState& state, const RatingLoop& loop, int row) {
    return isSkaterPlace(state.view, playerOnRow(state.view, row)) == loop.skaters;
}

void drawRatingCell(EditorState& state, const RatingLoop& loop, int k, int cellColumn, int row,
                    int colour) {
    const int player = playerOnRow(state.view, row);
    mouseHide(state.console);
    setCursor(state.console, cellColumn, row);
    setTextColour(state.console, colour);
    if (loop.skaters) {
        drawSkaterCell(state, k, player);
    } else {
        drawGoalieCell(state, k, player - skaterCount(state.view.team));
    }
    mouseShow(state.console);
}

void storeRating(EditorState& state, const RatingLoop& loop, int k, int row, int value) {
    const ViewState& v = state.view;
    const int player = playerOnRow(v, row);
    const auto raw = static_cast<std::uint8_t>(rawFromRating(value));
    if (loop.skaters) {
        state.db.skater(skaterSlotOf(v, player)).bytes[kSkaterColumns[k].byte] = raw;
    } else {
        state.db.goalie(goalieSlotOf(v, player)).bytes[kGoalieColumns[k].byte] = raw;
    }
    state.flags.modified = true;
}

void editRatings(EditorState& state, const RatingLoop& loop, int column, int row) {
    EditorFlags& flags = state.flags;
    // Also the goalie rows' empty columns 63..74: nothing to edit there.
    bool finished = column < kFirstRatingColumn || column > loop.lastColumn;
    while (!finished) {
        finished = true;
        const int k = (column - kFirstRatingColumn) / 3 + 2;
        const int cellColumn = ratingColumnStart(k);

        drawRatingCell(state, loop, k, cellColumn, row, kWhite);
        setCursor(state.console, cellColumn, row);
        const int value = typedValue(editField(state, kNumberWidth, true));
        if (!flags.cancelled) {
            storeRating(state, loop, k, row, value);
        }
        drawRatingCell(state, loop, k, cellColumn, row, kLightGrey);

        const MouseSample& sample = state.sample;
        const EditorSample& at = state.editorSample;
        if (sample.leftPressed != 0 && at.column >= kFirstRatingColumn &&
            at.column <= loop.lastColumn) {
            // A click on another rating moves the edit there; on a row of the
            // other kind it only ends the loop.
            flags.cancelled = false;
            column = at.column;
            row = at.row;
            if (ownKind(state, loop, row)) {
                finished = false;
            }
        } else if (flags.advanceMode == 1) {
            column += 3;
        } else {
            ++row;
        }

        const bool advances = flags.advanceMode != 0 && column <= loop.lastColumn &&
                              row <= kLastTableRow && !flags.cancelled && ownKind(state, loop, row);
        finished = finished && !advances;
    }
    hideCursor(state.console);
    state.sample.leftPressed = 0;
}

}  // namespace

void cyclePosition(EditorState& state, int row, PressOrder order) {
    state.flags.modified = true;
    KeyRecord& key = state.db.key(keySlotOf(state.view, playerOnRow(state.view, row)));
    std::uint8_t& letter = key.bytes[kPositionByte];
    const auto* step = std::find_if(kPositionCycle.begin(), kPositionCycle.end(),
                                    [&](const PositionStep& s) { return s.letter == letter; });
    if (step != kPositionCycle.end()) {
        letter = order == PressOrder::left ? step->afterLeft : step->afterRight;
    }
    mouseHide(state.console);
    setCursor(state.console, kPositionColumn, row);
    writeGlyph(state.console, letter);
    mouseShow(state.console);
    hideCursor(state.console);
}

void toggleHand(EditorState& state, int row) {
    mouseHide(state.console);
    std::uint8_t& hand = handByte(state, playerOnRow(state.view, row));
    if (hand == 0 || hand == 1) {
        hand = hand == 1 ? 0 : 1;
        setCursor(state.console, kHandLetterColumn, row);
        writeChar(state.console, hand == 1 ? 'L' : 'R');
    }
    state.flags.modified = true;
    mouseShow(state.console);
    hideCursor(state.console);
}

void editJerseyNumbers(EditorState& state, int row) {
    EditorFlags& flags = state.flags;
    bool finished = true;
    do {
        finished = true;
        drawNumberCell(state, row, kWhite);
        setCursor(state.console, 1, row);
        const int value = typedValue(editField(state, kNumberWidth, true));
        if (!flags.cancelled) {
            state.db.key(keySlotOf(state.view, playerOnRow(state.view, row))).bytes[kNumberByte] =
                static_cast<std::uint8_t>(value);
            flags.modified = true;
        }
        drawNumberCell(state, row, kLightGrey);
        hideCursor(state.console);

        const EditorSample& at = state.editorSample;
        if (state.sample.leftPressed != 0 && (at.column == 1 || at.column == 2)) {
            // The digits typed so far were not stored; the clicked number is next.
            finished = false;
            flags.cancelled = false;
            row = at.row;
        } else if (flags.advanceMode == 2) {
            ++row;
            finished = false;
        }
    } while (!finished && row <= kLastTableRow && !flags.cancelled);
    state.sample.leftPressed = 0;
}

void editSkaterRatings(EditorState& state, int column, int row) {
    editRatings(state, kSkaterLoop, column, row);
}

void editGoalieRatings(EditorState& state, int column, int row) {
    editRatings(state, kGoalieLoop, column, row);
}

void editName(EditorState& state) {
    const ViewState& v = state.view;
    const int row = screenRowOf(v, v.selected);
    mouseHide(state.console);
    setCursor(state.console, kNameColumn, row);
    setTextColour(state.console, kWhite);
    writeChar(state.console, ' ');
    mouseShow(state.console);
    setCursor(state.console, kNameColumn, row);

    const std::string text = editField(state, kNameWidth, false);
    if (!state.flags.cancelled) {
        storeName(state.db.key(keySlotOf(v, v.selected)), text);
        state.flags.modified = true;
    }
    highlightSelected(state);

    // The rest of the main loop's pass acts on where the edit's last poll found the pointer.
    state.commandKey = 0;
    state.sample.column = state.editorSample.column;
    state.sample.row = state.editorSample.row;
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
