#include "app/save_command.h"

#include <algorithm>
#include <string>

#include "app/recovery.h"
#include "console/last_words.h"
#include "roster/save.h"
#include "screen/cursor.h"
#include "screen/frame.h"
#include "screen/layout.h"

namespace rink {

namespace {

constexpr int kMessageColumn = 56;  // "Write error!" covers columns 56..67
// Shorter messages, "Saved", are padded to the "]" of the F10 legend in
// column 68, so that no part of the legend item they cover is left beside
// them. Every message ends before the advance-mode indicator; one longer than
// the space from column 56 covers the legend to its left, which the next key
// draws again.
constexpr std::size_t kMessageWidth = 12;
constexpr std::size_t kPaddedWidth = 13;
constexpr std::size_t kLongestMessage = kModeIndicatorColumn - 1;

std::string changedText(const ChangedFiles& changed) {
    const std::string files = changed.att && changed.key ? "ATT.DB and KEY.DB"
                              : changed.att              ? "ATT.DB"
                                                         : "KEY.DB";
    if (!changed.writable) {
        return "File changed: " + files + " on disk; F1 will not write over this";
    }
    return "File changed: " + files + " on disk. F1 again writes over " +
           (changed.att && changed.key ? "them" : "it");
}

std::string failureText(SaveResult result, const SaveSession& saves) {
    switch (result) {
        case SaveResult::changedOnDisk:
            return changedText(saves.changed);
        case SaveResult::backupFailed:
            return "Backup error!";
        case SaveResult::journalRefused:
            return "Journal error: none can be made here. F1 again saves without it";
        case SaveResult::journalFailed:
            return "Journal error: RINKWRT.JNL could not be written; nothing saved";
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
    const SaveResult result = writeDatabase(state.db, state.files, state.saves, *state.fileOps);
    // Still under the hold: a signal let through right after a save must not
    // keep the changes it saved as unsaved ones.
    if (result == SaveResult::saved && !state.unsaved.keepNone) {
        clearLastWords();
    }
    return result;
}

}  // namespace

void showStatusMessage(EditorState& state, std::string_view text) {
    Console& console = state.console;
    std::string shown(text.substr(0, kLongestMessage));
    if (shown.size() < kMessageWidth) {
        shown.resize(kPaddedWidth, ' ');
    }
    const int column =
        std::min(kMessageColumn, kModeIndicatorColumn - static_cast<int>(shown.size()));
    // The message belongs on the status row even when a dialog has narrowed
    // the window, and on black whatever background the caller had set.
    const TextWindow window = console.window;
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    // A longer message before this one may still cover the legend there.
    if (state.messageColumn > 0 && state.messageColumn < column) {
        setTextColour(console, kLightGrey);
        setBackground(console, kBlue);
        setCursor(console, state.messageColumn, kStatusRow);
        const auto from = static_cast<std::size_t>(state.messageColumn - 1);
        writeText(console, kStatusText.substr(from, kLongestMessage - from));
    }
    state.messageColumn = column;
    setTextColour(console, kWhite);
    setBackground(console, kBlack);
    setCursor(console, column, kStatusRow);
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
        dropRecovery(state);
        return;
    }
    setTextColour(state.console, kWhite);
    writeChar(state.console, kBell);
    showStatusMessage(state, failureText(result, state.saves));
}

}  // namespace rink
