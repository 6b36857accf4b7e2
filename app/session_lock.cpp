#include "app/session_lock.h"

#include <ctime>
#include <string_view>
#include <vector>

#include "app/recovery.h"
#include "app/save_command.h"
#include "console/popup.h"
#include "roster/journal.h"
#include "roster/recovery_file.h"
#include "screen/frame.h"
#include "screen/layout.h"

namespace rink {
namespace {

constexpr PopupLook kLockedWindow{3, 8, 78, 15, 15, 1, "IN USE"};  // white on blue
// "KEY.DB and ATT.DB are open in another Rinkwright," on a line of its own.
constexpr std::size_t kLockedWidth = 50;

// The text in lines of at most `width`, broken at blanks, each after a blank.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(" " + line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word.substr(0, width));
    }
    if (!line.empty()) {
        lines.push_back(" " + line);
    }
    return lines;
}

std::string whoHolds(const LockHolder& holder) {
    return holder.process != 0 ? "process " + std::to_string(holder.process) : "another program";
}

}  // namespace

void takeSessionLock(EditorState& state) {
    LockHolder self{std::string(kEditorProgram), state.processes->processId(), systemHostName(),
                    static_cast<std::int64_t>(std::time(nullptr))};
    state.lock = GameLock(*state.fileOps, state.dataDir, std::move(self));
    state.readOnly = state.lock.state() == LockState::held;
    state.unsaved.keepNone = state.readOnly;
}

std::string heldLine(const EditorState& state) {
    return heldText(state.lock.holder(), systemHostName(),
                    static_cast<std::int64_t>(std::time(nullptr)));
}

bool askReadOnly(EditorState& state) {
    std::vector<std::string> lines = wrapped(heldLine(state) + ".", kLockedWidth);
    lines.emplace_back(" Read-only, every edit works here, but nothing can be saved");
    lines.emplace_back(" while the other holds them. N leaves.");
    const std::vector<std::string_view> shown(lines.begin(), lines.end());
    return askInWindow(state, kLockedWindow, shown, " Open read-only? (Y/N)", "\x1b");
}

bool takeLockForSave(EditorState& state, std::string& note) {
    if (!state.lock.tryAgain()) {
        setTextColour(state.console, kWhite);
        writeChar(state.console, kBell);
        showStatusMessage(state, "Read-only: cannot save while " + whoHolds(state.lock.holder()) +
                                     " holds the game");
        return false;
    }
    // The other has ended; how, no one knows: a save he left half done is
    // finished as a start-up would, and the usual change check of the save
    // then sees what he wrote.
    const Recovery recovery = recoverInterruptedSave(state.dataDir, *state.fileOps);
    // A journal that needs the user's choice (or cannot be finished) is for
    // a start-up to ask about: no save goes over files it may have torn.
    const bool asks = recovery == Recovery::askTorn || recovery == Recovery::askIdentity ||
                      recovery == Recovery::damaged;
    if (recovery == Recovery::failed || asks) {
        state.lock.release();
        setTextColour(state.console, kWhite);
        writeChar(state.console, kBell);
        showStatusMessage(state,
                          asks ? "Read-only: RINKWRT.JNL needs a choice; start again to make it"
                               : "Read-only: RINKWRT.JNL holds a save that cannot be finished");
        return false;
    }
    state.readOnly = false;
    state.unsaved.keepNone = false;
    // His unsaved changes, if he left any, are of the files before this
    // save: kept aside, and the name is this session's from now on.
    if (state.fileOps->exists(recoveryPath(state.dataDir, *state.fileOps))) {
        const std::string where = setAsideRecoveryFile(state.dataDir, *state.fileOps);
        state.unsaved.keepNone = where.empty();
        note = where.empty() ? "RINKWRT.REC of the other stays; none kept here"
                             : "the other's RINKWRT.REC is now " + where;
    }
    drawHeaderAndStatus(screenOf(state));
    return true;
}

}  // namespace rink
