#pragma once
// The editor's hold on its game (roster/game_lock.h): taken at start-up for
// the whole session. When another Rinkwright or a tool holds it, the user
// is told who and chooses between a read-only session and leaving. A
// read-only session edits in memory as usual but writes nothing, keeps no
// recovery file and leaves without the save question; its F1 takes the
// lock once the other has let it go, and then saves as any session does.
#include <string>

#include "app/editor_state.h"

namespace rink {

// Before anything is written: takes the lock, or finds who holds it and
// makes the session read-only.
void takeSessionLock(EditorState& state);

// Who holds the game, in one line: "KEY.DB and ATT.DB are open in another
// Rinkwright, process 4711, since 10:31".
std::string heldLine(const EditorState& state);

// Once the first screen stands, for a read-only session: says who holds
// the game and asks whether to go on read-only (true) or leave (false).
bool askReadOnly(EditorState& state);

// F1 of a read-only session. While the other holds the game, says so on
// the status row and returns false. Once he has let it go, takes the lock,
// finishes a save he left half done, sets his recovery file aside, and
// returns true: the session is an ordinary one from then on. `note` gets
// what became of his recovery file, for the line after the save.
bool takeLockForSave(EditorState& state, std::string& note);

}  // namespace rink
