#include "app/save_command.h"

#include <string>

#include "roster/save.h"
#include "screen/cursor.h"
#include "screen/layout.h"

namespace rink {

namespace {

constexpr int kMessageColumn = 56;  // "Write error!" covers columns 56..67
// Shorter messages are padded to this width so that no part of the key
// legend they cover is left beside them; the longest ends before the
// advance-mode indicator.
constexpr std::size_t kMessageWidth = 12;
constexpr std::size_t kLongestMessage = kModeIndicatorColumn - kMessageColumn;

std::string_view failureText(SaveResult result) {
    switch (result) {
        case SaveResult::changedOnDisk:
            return "File changed!";
        case SaveResult::backupFailed:
            return "Backup error!";
        case SaveResult::saved:
        case SaveResult::writeFailed:
            break;
    }
    return "Write error!";
}

// A hang-up or a terminating signal in the middle would leave the journal
// to finish at the next start; held, the save ends first.
SaveResult writeWhole(EditorState& state) {
    const EndingSignalHold hold(*state.console.backend);
    return writeDatabase(state.db, state.files, state.saves, *state.fileOps);
}

}  // namespace

void showStatusMessage(EditorState& state, std::string_view text) {
    Console& console = state.console;
    std::string shown(text.substr(0, kLongestMessage));
    if (shown.size() < kMessageWidth) {
        shown.resize(kMessageWidth, ' ');
    }
    setTextColour(console, kWhite);
    // The message belongs on the status row even when a dialog has narrowed
    // the window, and on black whatever background the caller had set.
    const TextWindow window = console.window;
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    setBackground(console, kBlack);
    setCursor(console, kMessageColumn, kStatusRow);
    writeText(console, shown);
    setBackground(console, background);
    console.window = window;
    state.flags.writeErrorShown = true;
    setTextColour(console, kLightGrey);
    hideCursor(console);
}

void saveDatabase(EditorState& state) {
    state.flags.writeErrorShown = false;
    const SaveResult result = writeWhole(state);
    if (result == SaveResult::saved) {
        state.flags.modified = false;
        markSaved(state.history, state.db);
        return;
    }
    setTextColour(state.console, kWhite);
    writeChar(state.console, kBell);
    showStatusMessage(state, failureText(result));
}

}  // namespace rink
