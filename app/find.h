#pragma once
// Finding a player by a part of his name, across all teams.
#include <string_view>

#include "app/editor_state.h"
#include "roster/database.h"

namespace rink {

// The next player after key slot `from` (1..630), round through every team
// and back to `from` itself, whose shown name (first name, a blank, last
// name) holds `text`, ignoring the case of letters; 0 when none does.
int nextMatch(const RosterDatabase& db, int from, std::string_view text);

// Ctrl-F: the FIND window with one line to type into. Enter shows the next
// match; with none, the bell and a message, and the window stays. Esc, Enter
// on an empty line or a click closes it.
void findDialog(EditorState& state);
// Ctrl-G: the next match of the last search, without the window; the bell
// when there is none or nothing has been searched yet.
void findNext(EditorState& state);

}  // namespace rink
