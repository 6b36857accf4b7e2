#pragma once
// The editor through its own start-up on a directory, as its command line
// names it, then the script's keys.
#include <string>

#include "app/editor_state.h"
#include "app/startup.h"
#include "support/scripted_backend.h"

namespace rink::test {

// The editor's exit code, or -1 when the script ran out with it still running.
inline int startEditorOn(EditorState& state, const std::string& dir) {
    const char* argv[] = {"rinkwrt", dir.c_str(), nullptr};
    try {
        return runEditor(state, 2, argv);
    } catch (const ScriptEnded&) {
        return -1;
    }
}

// A new name for the first player: the letters, then Enter.
inline void renameFirstPlayer(ScriptedBackend& backend) {
    backend.keys("Zed").key(13);
}

}  // namespace rink::test
