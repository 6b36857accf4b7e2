#include "app/find.h"

#include <algorithm>
#include <string>

#include "app/main_loop.h"
#include "console/key_codes.h"
#include "console/mouse.h"
#include "console/popup.h"
#include "edit/line_editor.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

// White on cyan, beside the red QUIT and the magenta HELP window.
constexpr PopupLook kFindWindow{26, 10, 53, 14, 15, 3, "FIND"};
constexpr int kFieldColumn = kFindWindow.x1 + 2;
constexpr int kFieldRow = kFindWindow.y1 + 1;
constexpr int kMessageColumn = kFindWindow.x1 + 1;
constexpr int kMessageRow = kFieldRow + 1;
constexpr int kMessageWidth = kFindWindow.x2 - kFindWindow.x1 - 2;  // the inside's width
constexpr std::string_view kHint = " Enter finds, Esc closes";
constexpr std::string_view kNoMatch = " No player matches.";

char lowerCase(std::uint8_t ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
}

// A name part up to its NUL, or to the end of the record.
void appendPart(std::string& to, const KeyRecord& key, std::size_t first) {
    for (std::size_t i = first; i < key.bytes.size() && key.bytes[i] != 0; ++i) {
        to.push_back(lowerCase(key.bytes[i]));
    }
}

std::string shownName(const KeyRecord& key) {
    std::string name;
    appendPart(name, key, kFirstNameByte);
    name.push_back(' ');
    appendPart(name, key, kLastNameByte);
    return name;
}

void writeMessage(Console& console, std::string_view text) {
    setCursor(console, kMessageColumn, kMessageRow);
    std::string line(text);
    line.resize(static_cast<std::size_t>(kMessageWidth), ' ');
    writeText(console, line);
}

// The selected player's key slot.
int selectedSlot(const EditorState& state) {
    return keySlotOf(state.view, state.view.selected);
}

// Shows the next match of `text`, or rings the bell; true when found.
bool showNextMatch(EditorState& state, std::string_view text) {
    const int slot = nextMatch(state.db, selectedSlot(state), text);
    if (slot == 0) {
        writeChar(state.console, kBell);
        return false;
    }
    showPlayer(state, slot, false);
    return true;
}

// The window's own loop; the slot of the match, or 0 when it was closed.
int askForName(EditorState& state) {
    Console& console = state.console;
    const OpenPopup popup(console, kFindWindow);
    writeMessage(console, kHint);
    for (;;) {
        setCursor(console, kFieldColumn, kFieldRow);
        writeText(console, std::string(static_cast<std::size_t>(kNameWidth), ' '));
        setCursor(console, kFieldColumn, kFieldRow);
        const FieldResult field = editField(console, kNameWidth, false, 0);
        if (field.end != FieldEnd::accepted) {
            return 0;
        }
        const int slot = nextMatch(state.db, selectedSlot(state), field.text);
        if (slot != 0) {
            state.lastSearch = field.text;
            return slot;
        }
        writeChar(console, kBell);
        writeMessage(console, kNoMatch);
    }
}

}  // namespace

int nextMatch(const RosterDatabase& db, int from, std::string_view text) {
    std::string wanted;
    for (char ch : text) {
        wanted.push_back(lowerCase(static_cast<std::uint8_t>(ch)));
    }
    if (wanted.empty()) {
        return 0;
    }
    for (int step = 1; step <= kTeamPlayers; ++step) {
        const int slot = (from - 1 + step) % kTeamPlayers + 1;
        if (shownName(db.key(slot)).find(wanted) != std::string::npos) {
            return slot;
        }
    }
    return 0;
}

void findDialog(EditorState& state) {
    Console& console = state.console;
    int slot = 0;
    {
        const PointerHidden hidden(console);
        slot = askForName(state);  // the window is closed before the table changes
        hideCursor(console);
    }
    // The click that closed the window, or any made over it, does nothing more.
    mousePoll(console, state.sample);
    if (slot != 0) {
        showPlayer(state, slot, false);
    }
}

void findNext(EditorState& state) {
    if (state.lastSearch.empty()) {
        writeChar(state.console, kBell);
        return;
    }
    showNextMatch(state, state.lastSearch);
}

}  // namespace rink
