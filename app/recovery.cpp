#include "app/recovery.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/save_command.h"
#include "console/last_words.h"
#include "console/mouse.h"
#include "console/popup.h"
#include "edit/history.h"
#include "roster/file_names.h"
#include "roster/generations.h"
#include "roster/recovery_file.h"
#include "roster/save.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/frame.h"
#include "screen/table.h"

namespace rink {
namespace {

constexpr PopupLook kRecoveryWindow{12, 9, 68, 14, 15, 1, "RECOVER"};  // white on blue

// The players whose records differ between the two databases.
std::uint32_t playersChanged(const RosterDatabase& a, const RosterDatabase& b) {
    std::uint32_t n = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const int key = keyBaseOf(t) + p;
            const bool skater = p <= skaterCount(t);
            const bool ratings =
                skater ? a.skater(skaterBaseOf(t) + p).bytes != b.skater(skaterBaseOf(t) + p).bytes
                       : a.goalie(goalieBaseOf(t) + p - skaterCount(t)).bytes !=
                             b.goalie(goalieBaseOf(t) + p - skaterCount(t)).bytes;
            n += a.key(key).bytes != b.key(key).bytes || ratings ? 1 : 0;
        }
    }
    return n;
}

std::string directoryOf(const std::string& dataDir) {
    return dataDir.size() > 1 ? dataDir.substr(0, dataDir.size() - 1) : dataDir;
}

// The recovery file's changes, put back as unsaved edits: each changed
// record of a player as a change of its own, so that undo takes them back
// one by one and `modified` follows them as it follows typed edits.
void putBack(EditorState& state, const RecoveryFile& file) {
    RosterDatabase recovered = state.db;
    putWritten(recovered, file.att, file.key);
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const int keySlot = keyBaseOf(t) + p;
            const bool skater = p <= skaterCount(t);
            const int ratingSlot =
                skater ? skaterBaseOf(t) + p : goalieBaseOf(t) + p - skaterCount(t);
            for (const RecordRef record :
                 {RecordRef{RecordTable::key, keySlot},
                  RecordRef{skater ? RecordTable::skater : RecordTable::goalie, ratingSlot}}) {
                Change change = openChange(state.db, keySlot, {record});
                switch (record.table) {
                    case RecordTable::key:
                        state.db.key(keySlot).bytes = recovered.key(keySlot).bytes;
                        break;
                    case RecordTable::skater:
                        state.db.skater(ratingSlot) = recovered.skater(ratingSlot);
                        break;
                    case RecordTable::goalie:
                        state.db.goalie(ratingSlot) = recovered.goalie(ratingSlot);
                        break;
                }
                recordChange(state.history, state.db, std::move(change));
            }
        }
    }
    state.flags.modified = differsFromSaved(state.history, state.db);
    drawTable(screenOf(state), state.view.keyBase + state.view.top);
    highlightSelected(screenOf(state));
    drawUnsavedIndicator(state.console, state.flags.modified);
    // From now on it is this session's own file.
    state.unsaved.onDisk = true;
}

bool startsWith(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part) {
    return bytes.size() >= part.size() && std::equal(part.begin(), part.end(), bytes.begin());
}

// A recovery file that cannot be applied goes into RINKBAK, said in one
// line; only when it cannot be moved does this session keep none, and says so.
void setAside(EditorState& state, std::string_view what) {
    const std::string where = setAsideRecoveryFile(state.dataDir, *state.fileOps);
    if (where.empty()) {
        state.unsaved.keepNone = true;
        showStatusMessage(state, std::string(what) + "; left as is, none kept here.");
        return;
    }
    showStatusMessage(state, std::string(what) + "; moved to " + where + ".");
}

}  // namespace

bool askInWindow(EditorState& state, const PopupLook& look, std::span<const std::string_view> lines,
                 std::string_view question, std::string_view alsoNo) {
    Console& console = state.console;
    const PointerHidden hidden(console);
    bool yes = false;
    {
        const OpenPopup popup(console, look);
        for (const std::string_view line : lines) {
            writeText(console, line);
            lineEnd(console);
        }
        writeChar(console, kBell);
        writeText(console, question);
        hideCursor(console);
        for (;;) {
            const std::uint8_t code = readKey(console);
            if (code == 'Y' || code == 'y') {
                yes = true;
                break;
            }
            if (code == 'N' || code == 'n' || alsoNo.find(static_cast<char>(code)) != alsoNo.npos) {
                break;
            }
        }
    }
    hideCursor(console);
    mousePoll(console, state.sample);  // presses over the window act on nothing
    return yes;
}

void offerRecovery(EditorState& state) {
    RecoveryFile file;
    switch (readRecoveryFile(state.dataDir, *state.fileOps, file)) {
        case RecoveryRead::none:
            return;
        case RecoveryRead::damaged:
            // A whole one is renamed into place, so this one was damaged since.
            removeRecoveryFile(state.dataDir, *state.fileOps);
            showStatusMessage(state, "RINKWRT.REC was damaged and could not be offered; removed.");
            return;
        case RecoveryRead::valid:
            break;
    }
    // Holding the game's lock, this session is the only one here: the file
    // is a session's that ended. One it cannot apply is set aside, never
    // left in the way of this session's own.
    if (file.att.size() != kTeamBlocksBytes || file.key.size() != kKeyFileBytes ||
        file.baseAtt != state.files.att.onDisk || file.baseKey != state.files.key.onDisk) {
        const bool saved = startsWith(state.files.att.onDisk, file.att) &&
                           startsWith(state.files.key.onDisk, file.key);
        setAside(state, saved ? "RINKWRT.REC was saved already"
                              : "RINKWRT.REC holds changes of other files");
        return;
    }
    const std::string when = " on " + timeText(file.time, "an unknown time") + ": " +
                             std::to_string(file.playersChanged) +
                             (file.playersChanged == 1 ? " player changed." : " players changed.");
    if (askInWindow(
            state, kRecoveryWindow,
            std::array<std::string_view, 2>{" Unsaved changes of a session that ended", when},
            " Put them back? (Y/N)", {})) {
        putBack(state, file);
        return;
    }
    if (askInWindow(state, kRecoveryWindow,
                    std::array<std::string_view, 2>{" The unsaved changes will be lost for good.",
                                                    " N keeps them for the next start."},
                    " Discard them? (Y/N)", {})) {
        removeRecoveryFile(state.dataDir, *state.fileOps);
        return;
    }
    state.unsaved.keptForLater = true;
}

namespace {

// What is unsaved now made ready, and written when its moment has come;
// nothing unsaved removes it. The caller has taken the input that arrived.
void keepReady(EditorState& state) {
    UnsavedKeeper& keeper = state.unsaved;
    if (keeper.keepNone) {
        return;
    }
    if (!state.flags.modified) {
        if (keeper.haveReady || keeper.onDisk) {
            dropRecovery(state);
        }
        return;
    }
    if (keeper.keptForLater) {
        // Before this session's own takes the name, the last words included.
        keeper.keptForLater = false;
        setAside(state, "RINKWRT.REC kept for the next start");
        if (keeper.keepNone) {
            return;
        }
    }
    const std::int64_t now = state.console.clock->monotonicMs();
    // Each preparation encodes both files whole: while input keeps coming
    // (a long paste, a held key) it is made at most every
    // kBurstPreparationMs, and once the input stops.
    const bool inBurst = !state.console.keys.empty() && keeper.haveReady &&
                         now - keeper.preparedMs < kBurstPreparationMs;
    // A pass that changed nothing costs nothing here: the history's count
    // says so, without a look at the database.
    if (!inBurst && (!keeper.haveReady || keeper.readyChanges != state.history.changeCount)) {
        keeper.preparedMs = now;
        keeper.readyChanges = state.history.changeCount;
        keeper.haveReady = true;
        RecoveryFile file;
        file.processId = state.processes->processId();
        file.time = static_cast<std::int64_t>(std::time(nullptr));
        file.playersChanged = playersChanged(state.history.saved, state.db);
        file.baseAtt = state.files.att.onDisk;
        file.baseKey = state.files.key.onDisk;
        file.att = attWritten(state.db);
        file.key = keyWritten(state.db);
        keeper.bytes = encodeRecovery(file);
        setLastWordsHome(state.files.directoryKnown, state.files.directory.device,
                         state.files.directory.inode);
        setLastWords(directoryOf(state.dataDir), recoveryPartPath(state.dataDir, *state.fileOps),
                     recoveryPath(state.dataDir, *state.fileOps), keeper.bytes);
        keeper.dueMs = now + kRecoveryDelayMs;
    }
    if (keeper.dueMs >= 0 && now >= keeper.dueMs) {
        keeper.dueMs = -1;
        if (!sameDirectoryAsLoaded(state.files, *state.fileOps)) {
            keeper.refusedUntold = true;
            return;
        }
        // A disk that takes no file loses the protection, not the session.
        keeper.onDisk =
            writeRecoveryFile(state.dataDir, keeper.bytes, *state.fileOps) || keeper.onDisk;
    }
}

// The idle work of every wait: a field, a walk, a dialog or the size notice
// keeps what is unsaved as the main loop's pass does, and the wait ends when
// the file is due.
int keepWhileWaiting(void* context) {
    EditorState& state = *static_cast<EditorState*>(context);
    keepReady(state);
    // A session that keeps none has nothing due, whatever was pending.
    return state.unsaved.keepNone ? -1 : recoveryDueInMs(state);
}

}  // namespace

void keepUnsavedChanges(EditorState& state) {
    pumpInput(state.console);
    keepReady(state);
    if (std::exchange(state.unsaved.refusedUntold, false)) {
        showStatusMessage(state, kDirectoryMovedText);
    }
}

IdleWork unsavedKeeping(EditorState& state) {
    return {keepWhileWaiting, &state};
}

int recoveryDueInMs(EditorState& state) {
    if (state.unsaved.dueMs < 0) {
        return -1;
    }
    const std::int64_t left = state.unsaved.dueMs - state.console.clock->monotonicMs();
    return left <= 0 ? 0 : static_cast<int>(left);
}

void dropRecovery(EditorState& state) {
    UnsavedKeeper& keeper = state.unsaved;
    if (keeper.keepNone) {
        return;
    }
    clearLastWords();
    // Another directory's RINKWRT.REC is never this session's to remove.
    if (keeper.onDisk && sameDirectoryAsLoaded(state.files, *state.fileOps)) {
        removeRecoveryFile(state.dataDir, *state.fileOps);
    }
    keeper.haveReady = false;
    keeper.bytes.clear();
    keeper.dueMs = -1;
    keeper.onDisk = false;
}

}  // namespace rink
