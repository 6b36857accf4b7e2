#include "app/save_command.h"

#include <string>
#include <string_view>

#include "roster/save.h"
#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

// A hang-up or a kill in the middle would leave one file new and the other old.
bool writeWhole(EditorState& state) {
    const EndingSignalHold hold(*state.console.backend);
    return writeDatabase(state.db, state.files, *state.fileOps);
}

}  // namespace

// The message belongs on the status row even when a dialog has narrowed the
// window, and on black whatever background the caller had set.
void showStatusMessage(Console& console, std::string_view text) {
    std::string shown(text);
    shown.resize(static_cast<std::size_t>(kStatusMessageWidth), ' ');
    setTextColour(console, kWhite);
    const TextWindow window = console.window;
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    setBackground(console, kBlack);
    setCursor(console, kStatusMessageColumn, kStatusRow);
    writeText(console, shown);
    setBackground(console, background);
    console.window = window;
    setTextColour(console, kLightGrey);
    hideCursor(console);
}

void saveDatabase(EditorState& state) {
    state.flags.writeErrorShown = false;
    if (writeWhole(state)) {
        state.flags.modified = false;
        markSaved(state.history, state.db);
        return;
    }
    writeChar(state.console, kBell);
    showStatusMessage(state.console, "Write error!");
    state.flags.writeErrorShown = true;
}

}  // namespace rink
