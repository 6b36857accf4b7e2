#include "app/startup.h"

#include <string>

#include "app/main_loop.h"
#include "console/console.h"
#include "console/mouse.h"
#include "roster/load.h"
#include "screen/frame.h"
#include "screen/layout.h"
#include "screen/table.h"

namespace rink {
namespace {

void clearScreen(Console& console) {
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    clearWindow(console);
}

void writeLine(Console& console, std::string_view text) {
    writeText(console, text);
    lineEnd(console);
}

void printBanner(Console& console) {
    writeLine(console, "Rinkwright v2.00");
    writeLine(console, "Roster editor for the player database files ATT.DB and KEY.DB.");
}

// A start-up failure: one line that ends with the bell.
void writeFailure(Console& console, std::string_view text) {
    writeText(console, text);
    writeChar(console, kBell);
    lineEnd(console);
}

void writeUsage(Console& console, std::string_view program) {
    lineEnd(console);
    writeText(console, "Usage:    ");
    writeSystemText(console, program);
    writeLine(console, " [path]");
    writeLine(console, "Examples: RINKWRT D:\\HOCKEY, RINKWRT D:\\HOCKEY\\DREAM.LP");
}

std::string dataDirFrom(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) {
        return {};
    }
    std::string dir = argv[1];
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// The lines of a failed start-up stay on the user's terminal.
int failStartup(Console& console) {
    flushPlainText(console);
    return 1;
}

}  // namespace

void drawFirstScreen(EditorState& state) {
    state.view = ViewState{};
    state.flags.writeErrorShown = false;
    state.repeat = ArrowRepeat{};
    drawScreenFrame(screenOf(state));
    drawTable(screenOf(state), state.view.keyBase + 1);
    mouseShow(state.console);
    highlightSelected(screenOf(state));
}

int runEditor(EditorState& state, int argc, const char* const* argv) {
    Console& console = state.console;
    const std::string_view program = argc > 0 && argv[0] != nullptr ? argv[0] : "";

    state.flags.modified = false;
    clearScreen(console);
    printBanner(console);
    setTextColour(console, 7);
    state.flags.advanceMode = AdvanceMode::none;

    // The usual questions of a command-line program are answered before any
    // driver or file is touched; a directory of that name is given as ./--help.
    const std::string_view first = argc > 1 && argv[1] != nullptr ? argv[1] : "";
    if (first == "--help" || first == "--version") {
        writeUsage(console, program);
        flushPlainText(console);
        return console.backend->plainTextLost() ? 1 : 0;
    }
    state.dataDir = dataDirFrom(argc, argv);

    if (mouseReset(console) == 0) {
        writeFailure(console, "Mouse driver not installed.");
        return failStartup(console);
    }
    mouseSetRange(console, kPointerXMin, kPointerXMax, kPointerYMin, kPointerYMax);
    state.view.top = 1;
    state.swap = PendingSwap{};

    switch (loadDatabase(state.db, state.files, state.dataDir, *state.fileOps)) {
        case LoadResult::loaded:
            break;
        case LoadResult::attNotFound:
            writeFailure(console, "File ATT.DB not found");
            writeUsage(console, program);
            return failStartup(console);
        case LoadResult::attCorrupted:
            writeFailure(console, "File ATT.DB is corrupted");
            return failStartup(console);
        case LoadResult::keyNotFound:
            writeFailure(console, "File KEY.DB not found");
            writeUsage(console, program);
            return failStartup(console);
        case LoadResult::keyCorrupted:
            writeFailure(console, "File KEY.DB is corrupted");
            return failStartup(console);
    }

    // The full-screen session starts only now, so that the start-up lines
    // never flash by and a failure stays readable on the normal screen.
    beginFullScreen(console);
    drawFirstScreen(state);
    mainLoop(state);

    mouseHide(console);
    endFullScreen(console);
    clearScreen(console);
    printBanner(console);
    writeLine(console, "No bubbles.");
    flushPlainText(console);
    return 0;
}

}  // namespace rink
