#include "app/save_command.h"

#include "roster/save.h"
#include "screen/cursor.h"

namespace rink {

void saveDatabase(EditorState& state) {
    state.flags.writeErrorShown = false;
    if (writeDatabase(state.db, state.files, *state.fileOps)) {
        state.flags.modified = false;
        return;
    }
    Console& console = state.console;
    setTextColour(console, 15);
    writeChar(console, 7);
    // The message belongs on the status row even when a dialog has narrowed
    // the window, and on black whatever background the caller had set.
    const TextWindow window = console.window;
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    setBackground(console, 0);
    setCursor(console, 56, 25);
    writeText(console, "Write error!");
    setBackground(console, background);
    console.window = window;
    state.flags.writeErrorShown = true;
    setTextColour(console, 7);
    hideCursor(console);
}

}  // namespace rink
