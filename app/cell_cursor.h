#pragma once
// The keyboard's way over the table: a cursor on one cell of the selected
// player's row, which edits its cell through the same edits as a click.
#include "app/editor_state.h"

namespace rink {

// The attribute of the cursor's cell; no other cell of the screen has it.
inline constexpr std::uint8_t kCellCursorAttr = 0x30;  // black on cyan
// The name's cell, where a typed letter puts the cursor.
inline constexpr int kCellCursorNameCell = 2;
inline constexpr int kFirstRatingCell = 4;   // SP, rating column 2
inline constexpr int kRatingCellOffset = 2;  // cell of rating column k: k + 2

// Acts on the pass's key when it is one of the cursor's: Tab and Shift-Tab
// put the cursor on; while it is on, the keys that move and edit. A key it
// takes is cleared from the CommandKey, so the rest of the pass ignores it.
void runCellCursorKey(EditorState& state);
// Takes the cursor off and gives its row back as the table draws it.
void leaveCellCursor(EditorState& state);
// Draws the cursor where it now stands, after giving back the row it left.
void paintCellCursor(EditorState& state);
// The cell of `keySlot`'s records that differs from `before`, for the cursor
// to stand on after an undo or redo; the cursor's player is already his.
void moveCellCursorToChange(EditorState& state, const RosterDatabase& before, int keySlot);

}  // namespace rink
