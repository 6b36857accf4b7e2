#pragma once
// No edit lost when the session dies. While anything is unsaved, the
// recovery file (RINKWRT.REC) is kept ready: made ready for the handlers of
// an ending signal, a lost terminal or a closed console after each change,
// and written to the disk a moment after the last one, so that a kill, a
// crash or a power cut loses at most that moment. A save, an N in the QUIT
// dialog and an exit with nothing unsaved remove it. The next start offers
// it back when it belongs to the files as they are.
#include <cstdint>
#include <span>
#include <string_view>

#include "app/editor_state.h"
#include "console/popup.h"

namespace rink {

// A question in a window of `look`, under `lines`, after a bell: true for Y,
// false for N or any key of `alsoNo`; other keys answer nothing. Presses
// made over the window act on nothing.
bool askInWindow(EditorState& state, const PopupLook& look, std::span<const std::string_view> lines,
                 std::string_view question, std::string_view alsoNo);

// How long after the last change the recovery file is written.
inline constexpr int kRecoveryDelayMs = 2000;
// The longest a burst of input goes without the recovery bytes made anew.
inline constexpr int kBurstPreparationMs = 250;

// At start-up, once the files are loaded and the first screen is drawn:
// a recovery file of these files is offered (Y puts its changes back as
// unsaved edits); one of other files, or a damaged one, is reported.
void offerRecovery(EditorState& state);

// After every pass of the main loop: what is unsaved now is made ready, and
// written when its moment has come; nothing unsaved removes it.
void keepUnsavedChanges(EditorState& state);

// The idle work that keeps what is unsaved while anything else waits (a
// field, a walk, a dialog, the size notice), for the console's one wait.
IdleWork unsavedKeeping(EditorState& state);

// Milliseconds until the recovery file is due to be written, or -1 when
// nothing waits to be written; the main loop waits no longer than that.
int recoveryDueInMs(EditorState& state);

// The session's changes were saved or deliberately dropped: no recovery file
// is kept for them any more.
void dropRecovery(EditorState& state);

}  // namespace rink
