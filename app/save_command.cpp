#include "app/save_command.h"

#include "roster/save.h"
#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

constexpr int kWriteErrorColumn = 56;  // "Write error!" covers columns 56..67

// A hang-up or a kill in the middle would leave one file new and the other old.
bool writeWhole(EditorState& state) {
    const EndingSignalHold hold(*state.console.backend);
    return writeDatabase(state.db, state.files, *state.fileOps);
}

}  // namespace

void saveDatabase(EditorState& state) {
    state.flags.writeErrorShown = false;
    if (writeWhole(state)) {
        state.flags.modified = false;
        return;
    }
    Console& console = state.console;
    setTextColour(console, kWhite);
    writeChar(console, kBell);
    // The message belongs on the status row even when a dialog has narrowed
    // the window, and on black whatever background the caller had set.
    const TextWindow window = console.window;
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    setBackground(console, kBlack);
    setCursor(console, kWriteErrorColumn, kStatusRow);
    writeText(console, "Write error!");
    setBackground(console, background);
    console.window = window;
    state.flags.writeErrorShown = true;
    setTextColour(console, kLightGrey);
    hideCursor(console);
}

}  // namespace rink
