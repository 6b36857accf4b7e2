#include "app/save_command.h"

#include <string>

#include "app/recovery.h"
#include "console/last_words.h"
#include "roster/save.h"
#include "screen/layout.h"
#include "screen/status_row.h"

namespace rink {

namespace {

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
        case SaveResult::directoryMoved:
            return std::string(kDirectoryMovedText);
        case SaveResult::writeFailed:
            // The old bytes could not be put back: the user must know.
            if (saves.pairTorn) {
                return "Write error! ATT.DB and KEY.DB are half saved; F1 tries again";
            }
            break;
        case SaveResult::saved:
            break;
    }
    return "Write error!";
}

// The exit's line for the last save's "Write error!": what the status row
// had no room for.
std::string writeFailureLine(const FileOps& ops) {
    const std::string reason = ops.failureReason();
    return "Write error! The changes could not be saved" +
           (reason.empty() ? std::string() : ": " + reason) + ".";
}

// A hang-up or a terminating signal in the middle would leave the journal
// to finish at the next start; held, the save ends first.
SaveResult writeWhole(EditorState& state) {
    const EndingSignalHold hold(*state.signals);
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
    state.messageColumn = drawStatusMessage(state.console, text, state.messageColumn);
    state.flags.statusMessageShown = true;
}

SaveResult saveDatabase(EditorState& state) {
    // A save starts with no message of its own on the status row.
    state.flags.statusMessageShown = false;
    const SaveResult result = writeWhole(state);
    state.writeFailure =
        result == SaveResult::writeFailed ? writeFailureLine(*state.fileOps) : std::string();
    if (result == SaveResult::saved) {
        state.flags.modified = false;
        markSaved(state.history, state.db);
        dropRecovery(state);
        return result;
    }
    setTextColour(state.console, kWhite);
    writeChar(state.console, kBell);
    showStatusMessage(state, failureText(result, state.saves));
    return result;
}

}  // namespace rink
