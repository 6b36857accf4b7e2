#pragma once
// The league check in the editor: the rows that the game or the editor will
// treat oddly, in a window; Enter or a click on one shows that player.
#include "app/editor_state.h"

namespace rink {

void leagueCheckDialog(EditorState& state);

}  // namespace rink
