#pragma once
// Every key, mouse action and status-row mark of the editor, in one table:
// the keys window, --help, the README and the manual all list these, and
// each command of the main loop (app/main_loop.cpp) names the entry that
// lists it, held to its key and alias when it is built.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rink {

struct KeyLine {
    std::string_view keys;
    std::string_view action;
};

inline constexpr std::array<KeyLine, 15> kKeysLines{{
    {"F1 or ;", "save both files; \"Saved\" shows on the status row until the next key"},
    {"F2 or <",
     "mark the selected player for a swap; on another player of the same kind, exchange the two"},
    {"Esc", "cancel a pending swap; with none pending, take the cell cursor off"},
    {"F3 or =", "advance mode: none, horizontal (H), vertical (V)"},
    {"F4 or >", "help: the rating codes"},
    {"F5 or ?", "this list of the keys, the mouse actions and the marks"},
    {"F7",
     "the team list: each team's number, name, skaters, goalies and strength; letters jump to a "
     "team, Enter or a click shows it, Esc closes"},
    {"F12",
     "league check: a jersey number worn twice in a team, a position letter on the wrong kind "
     "of row, a rating off the scale, a name the editor cannot type; Enter or a click goes to the "
     "player, Esc closes"},
    {"F10 or Ctrl-Q",
     "leave (asks \"Save changes? (Y/N/C)\" when there are unsaved changes; Esc answers as C)"},
    {"Ctrl-Z, Ctrl-Y",
     "undo, redo the last change (a number, a position, a hand, one rating, a name, a swap), as "
     "far back as the session goes"},
    {"Ctrl-F", "find a player by a part of his name, in every team; Ctrl-G finds the next one"},
    {"Up, Down", "scroll the table by one row (with the cell cursor: move it up, down)"},
    {"PgUp, PgDn", "previous, next team"},
    {"a letter",
     "start typing a new name for the selected player (first name, one space, last name; Enter "
     "stores it)"},
    {"Tab, Shift-Tab",
     "put the cell cursor on the selected player's row, on his number or his last rating"},
}};
inline constexpr std::array<KeyLine, 12> kCellCursorLines{{
    {"Left, Right", "the cell to the left, right: number, position, name, hand, then the ratings"},
    {"Tab, Shift-Tab", "the same as Right, Left"},
    {"Home, End", "the row's first, last cell"},
    {"Up, Down", "the player above, below; the table scrolls at its top and bottom row"},
    {"PgUp, PgDn", "previous, next team, in the same column"},
    {"a digit",
     "on a number or a rating, start its edit with that digit, as a click and the digit"},
    {"Enter",
     "on a number or a rating, start its edit; on the name, open it with the name in it to mend "
     "it"},
    {"Space", "on a position, step it forward as a left click; on a hand, switch L and R"},
    {"Backspace", "on a position, step it back as a right click"},
    {"+, -", "on a rating, one step of the scale (5) up, down, from 25 to 100"},
    {"F8, F9",
     "on a rating, step that rating of every player of his kind in the team down, up by 5, each "
     "within 25..100; one undo takes it back"},
    {"Esc, a click", "take the cell cursor off"},
}};
inline constexpr std::array<KeyLine, 5> kFieldsLines{{
    {"Left, Right, Home, End", "move in the field; Home and End go to the text's start and end"},
    {"Ins", "switch between overwrite and insert"},
    {"Backspace, Del", "remove a character"},
    {"Enter or Ctrl-J", "store a name; on an empty field, cancel"},
    {"Esc, a click", "cancel the field"},
}};
inline constexpr std::array<KeyLine, 9> kMouseLines{{
    {"name (columns 6..28), left", "select the player"},
    {"number (columns 1..2), left", "type a jersey number (two digits: 07)"},
    {"position (column 4), left / right", "step D, C, R, L, G forward / back"},
    {"hand (SH, GH), left", "switch between L and R"},
    {"a rating, left",
     "type the rating (two digits, 00 is 100); with an advance mode the edit goes on"},
    {"triangles (column 75), left, held", "previous, next team"},
    {"triangles (column 75), right", "the team list, as F7"},
    {"arrows (column 75), left, held", "scroll the table"},
    {"wheel", "scroll the table by one row a notch"},
}};
inline constexpr std::array<KeyLine, 4> kMarksLines{{
    {"H, V", "column 70: the advance mode, horizontal or vertical"},
    {"P", "column 72: a player is marked for a swap"},
    {"*", "column 73: there are unsaved changes"},
    {"[READ-ONLY]", "over [F1 - SAVE]: another holds the game, nothing can be saved"},
}};

struct KeySection {
    std::string_view title;
    const KeyLine* lines;
    std::size_t count;
};

inline constexpr std::array<KeySection, 5> kKeySections{{
    {"Keys", kKeysLines.data(), kKeysLines.size()},
    {"Cell cursor", kCellCursorLines.data(), kCellCursorLines.size()},
    {"Fields", kFieldsLines.data(), kFieldsLines.size()},
    {"Mouse", kMouseLines.data(), kMouseLines.size()},
    {"Marks", kMarksLines.data(), kMarksLines.size()},
}};

// The table as lines of at most `width` characters: before each section an
// empty line and its title, then each entry with its action wrapped.
std::vector<std::string> keyListLines(std::size_t width);

// Entries as one section of that list lists them, without its title.
std::vector<std::string> entryLines(const KeyLine* lines, std::size_t count, std::size_t width);

}  // namespace rink
