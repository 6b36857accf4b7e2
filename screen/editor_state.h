#pragma once
// Everything the editor keeps for the whole run, in one place that a test can
// set up fresh.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/mouse.h"
#include "roster/database.h"
#include "roster/file_ops.h"
#include "roster/load.h"
#include "roster/save.h"

namespace rink {

// Auto-repeat of the arrow column.
struct ArrowRepeat {
    int fire = 0;
    bool armed = false;
    int delayMs = 500;
    std::int64_t lastTime = 0;  // clock hundredths at arming or at the last step
};

// The line editor's own copy of the last polled pointer cell.
struct EditorSample {
    std::int16_t column = 1;
    std::int16_t row = 1;
};

struct EditorState {
    EditorState(Backend& backend, FileOps& ops) : console(backend), fileOps(&ops) {}

    Console console;
    RosterDatabase db;
    ViewState view;
    EditorFlags flags;
    PendingSwap swap;
    std::uint8_t commandKey = 0;
    MouseSample sample;
    EditorSample editorSample;
    ArrowRepeat repeat;
    std::string dataDir;
    DataFiles files;
    SaveSession saves;
    FileOps* fileOps;
};

}  // namespace rink
