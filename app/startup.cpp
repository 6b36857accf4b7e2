#include "app/startup.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/recovery.h"
#include "app/save_command.h"
#include "app/screen_rows.h"
#include "app/session_lock.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/mouse.h"
#include "console/popup.h"
#include "roster/file_names.h"
#include "roster/game_lock.h"
#include "roster/generations.h"
#include "roster/journal.h"
#include "roster/load.h"
#include "screen/cursor.h"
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

// The options, then the keys, the mouse actions and the marks, as the keys
// window lists them.
void writeOptionsAndKeys(Console& console) {
    constexpr std::size_t kHelpWidth = 79;
    lineEnd(console);
    writeLine(console, "Options:");
    for (const std::string& line : optionListLines(kHelpWidth)) {
        writeLine(console, line);
    }
    for (const std::string& line : keyListLines(kHelpWidth)) {
        writeLine(console, line);
    }
}

std::string dataDirFrom(const std::vector<std::string_view>& operands) {
    if (operands.empty()) {
        return {};
    }
    std::string dir(operands.front());
#ifdef _WIN32
    // Either separator ends a directory; a bare drive ("D:") means its root,
    // not the drive's current directory.
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) {
        dir += '\\';
    }
#else
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
#endif
    return dir;
}

// What recovery did or found, in one line that start-up prints, the first
// screen shows on the status row and the exit prints again; empty when
// there is nothing to say.
std::string recoveryLine(Recovery recovery, const std::string& dataDir, FileOps& ops) {
    switch (recovery) {
        case Recovery::none:
        case Recovery::discarded:
        case Recovery::failed:
        case Recovery::askTorn:
        case Recovery::askIdentity:
            break;
        case Recovery::finished:
            return "An interrupted save was finished: ATT.DB and KEY.DB are as saved.";
        case Recovery::rolledBack:
            return "The failed save was undone: ATT.DB and KEY.DB are as before it.";
        case Recovery::kept:
            return "ATT.DB and KEY.DB were kept as they are; RINKWRT.JNL was removed.";
        case Recovery::foreign:
            return "RINKWRT.JNL does not match ATT.DB and KEY.DB; it is left as it is.";
        case Recovery::notRemoved:
            return "RINKWRT.JNL could not be removed; ATT.DB and KEY.DB hold its save.";
        case Recovery::notAFile:
            return "RINKWRT.JNL is not a file; saves here cannot keep a journal.";
        case Recovery::damaged: {
            const std::string generation = newestGenerationName(dataDir, ops);
            // One line that fits the status row: the full story is in the manual.
            return "RINKWRT.JNL damaged, kept: pair may be torn; " +
                   (generation.empty() ? std::string("no generation to restore")
                                       : "restore " + generation);
        }
    }
    return {};
}

constexpr PopupLook kJournalWindow{4, 8, 77, 15, 15, 4, "INTERRUPTED SAVE"};  // white on red

// A question about the journal, asked before the files are loaded, on a
// screen of its own: the key among `keys` (upper case) that was typed, or
// Esc, which leaves everything as it is.
std::uint8_t askAboutJournal(Console& console, const std::vector<std::string_view>& lines,
                             std::string_view keys) {
    flushPlainText(console);
    beginFullScreen(console);
    clearScreen(console);
    std::uint8_t answer = kEscKey;
    {
        const OpenPopup popup(console, kJournalWindow);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            writeText(console, lines[i]);
            lineEnd(console);
        }
        writeChar(console, kBell);
        writeText(console, lines.back());
        hideCursor(console);
        for (;;) {
            std::uint8_t code = readKey(console);
            if (code >= 'a' && code <= 'z') {
                code = static_cast<std::uint8_t>(code - 'a' + 'A');
            }
            if (code == kEscKey || keys.find(static_cast<char>(code)) != std::string_view::npos) {
                answer = code;
                break;
            }
        }
    }
    endFullScreen(console);
    return answer;
}

// Recovery, with the questions it leaves to the user. Esc at a question
// leaves the files and the journal as they are and the editor unstarted
// (nullopt).
std::optional<Recovery> recoverAsking(Console& console, const std::string& dataDir, FileOps& ops) {
    const Recovery recovery = recoverInterruptedSave(dataDir, ops);
    RecoveryChoice choice = RecoveryChoice::automatic;
    if (recovery == Recovery::askTorn) {
        const std::uint8_t key =
            askAboutJournal(console,
                            {" A save failed and its old bytes could not be put back:",
                             " ATT.DB and KEY.DB are half saved. RINKWRT.JNL holds both pairs.",
                             " B keeps the pair from before that save, S the pair it was",
                             " saving, Esc leaves all as it is.", " Which pair? (B/S/Esc) "},
                            "BS");
        if (key == kEscKey) {
            return std::nullopt;
        }
        choice = key == 'B' ? RecoveryChoice::rollBack : RecoveryChoice::finish;
    } else if (recovery == Recovery::askIdentity) {
        const std::uint8_t key =
            askAboutJournal(console,
                            {" RINKWRT.JNL holds a save that was cut short, but ATT.DB or",
                             " KEY.DB is another file since (copied in?). Y finishes that save",
                             " over them, N keeps the files as they are and removes the",
                             " journal, Esc leaves all as it is.", " Finish the save? (Y/N/Esc) "},
                            "YN");
        if (key == kEscKey) {
            return std::nullopt;
        }
        choice = key == 'Y' ? RecoveryChoice::finish : RecoveryChoice::keep;
    } else {
        return recovery;
    }
    return recoverInterruptedSave(dataDir, ops, choice);
}

// A start-up line on the row above the status row (the goalies' column
// titles), white on black as a status message, until the first key redraws
// that row. The pointer never reaches it.
void drawLineAbove(Console& console, std::string_view text) {
    constexpr std::size_t kLongest = kModeIndicatorColumn - 1;
    const std::string shown(text.substr(0, kLongest));
    const int background = (console.attribute >> 4) & 7;
    setWindow(console, 1, 1, kScreenColumns, kScreenRows);
    setTextColour(console, kWhite);
    setBackground(console, kBlack);
    setCursor(console, std::min(56, kModeIndicatorColumn - static_cast<int>(shown.size())),
              rowLayout(console.video).goalieHeaderRow);
    writeText(console, shown);
    setBackground(console, background);
    setTextColour(console, kLightGrey);
    hideCursor(console);
}

// The lines of a failed start-up stay on the user's terminal.
int failStartup(Console& console) {
    flushPlainText(console);
    return 1;
}

// Two names for one of the files, differing only in case: the editor would
// not know which of them the game reads.
std::string twinsFailure(EditorState& state) {
    for (const std::string_view name : {"ATT.DB", "KEY.DB"}) {
        const std::vector<std::string> twins = caseTwins(state.dataDir, name, *state.fileOps);
        if (!twins.empty()) {
            return caseTwinsText(twins, name);
        }
    }
    return "File ATT.DB not found";  // gone again since the load looked
}

// A start that fails holds the game no longer.
int failStartup(EditorState& state) {
    state.lock.release();
    return failStartup(state.console);
}

// The usual questions of a command-line program, and the options. The exit
// status when the run ends here.
std::optional<int> takeCommandLine(EditorState& state, int argc, const char* const* argv,
                                   std::string_view program) {
    Console& console = state.console;
    // They are answered before any driver or file is touched; a directory
    // of that name is given as ./--help.
    const CommandLine line = commandLineOf(argc, argv);
    if (line.help || line.version) {
        writeUsage(console, program);
        if (line.help) {
            writeOptionsAndKeys(console);
        }
        flushPlainText(console);
        return console.plain->plainTextLost() ? 1 : 0;
    }
    if (line.badKeep) {
        writeFailure(console, "--keep needs a number from 1 to 9999");
        return failStartup(console);
    }
    state.dataDir = dataDirFrom(line.operands);
    state.saves.makeBackups = !line.noBackup;
    state.saves.keep = line.keep;
    return std::nullopt;
}

// The screen and the mouse the session needs; the exit status when one is missing.
std::optional<int> checkDevices(Console& console) {
    if (const std::string refusal = console.display->displayRefusal(); !refusal.empty()) {
        writeFailure(console, refusal);
        return failStartup(console);
    }
    if (mouseReset(console) == 0) {
        writeFailure(console, "Mouse driver not installed.");
        return failStartup(console);
    }
    return std::nullopt;
}

// The game's lock, a save cut short seen to, and the files loaded; the exit
// status when the start fails. `recovered` is the journal's line, if any.
std::optional<int> lockRecoverAndLoad(EditorState& state, std::string_view program,
                                      std::string& recovered) {
    Console& console = state.console;
    // The game's lock comes before anything of the session is read or
    // written, so that no other writer's save can be half done under the
    // load: a journal beside a lock another holds is his save under way,
    // for him to finish. Where no file of the game is, no lock file is made:
    // the start fails anyway.
    FileOps& ops = *state.fileOps;
    if (gameFilesIn(state.dataDir, ops)) {
        takeSessionLock(state);
    }
    // A save that an interruption cut short is finished before the files
    // are loaded, so the editor never shows (or saves back) a half-written pair.
    // A reader leaves the journal to the holder of the game.
    std::optional<Recovery> asked = Recovery::none;
    if (!state.readOnly) {
        asked = recoverAsking(console, state.dataDir, ops);
    }
    if (!asked) {
        writeFailure(console, "RINKWRT.JNL and the files are left as they are");
        return failStartup(state);
    }
    const Recovery recovery = *asked;
    if (recovery == Recovery::failed) {
        writeFailure(console, "RINKWRT.JNL holds an interrupted save that could not be finished");
        return failStartup(state);
    }
    recovered = recoveryLine(recovery, state.dataDir, *state.fileOps);
    if (!recovered.empty()) {
        writeLine(console, recovered);
        flushPlainText(console);  // stays on the terminal under the full screen
    }
    switch (loadDatabase(state.db, state.files, state.dataDir, *state.fileOps)) {
        case LoadResult::loaded:
            break;
        case LoadResult::attNotFound:
            writeFailure(console, "File ATT.DB not found");
            writeUsage(console, program);
            return failStartup(state);
        case LoadResult::attCorrupted:
            writeFailure(console, "File ATT.DB is corrupted");
            return failStartup(state);
        case LoadResult::keyNotFound:
            writeFailure(console, "File KEY.DB not found");
            writeUsage(console, program);
            return failStartup(state);
        case LoadResult::keyCorrupted:
            writeFailure(console, "File KEY.DB is corrupted");
            return failStartup(state);
        case LoadResult::attTwice:
        case LoadResult::keyTwice:
            writeFailure(console, twinsFailure(state));
            return failStartup(state);
    }
    return std::nullopt;
}

// The session on the full screen, until the user leaves; the exit status
// when a reader declines to start.
std::optional<int> runFullScreen(EditorState& state, const std::string& recovered) {
    Console& console = state.console;
    // The full-screen session starts only now, so that the start-up lines
    // never flash by and a failure stays readable on the normal screen.
    beginFullScreen(console);
    drawFirstScreen(state);
    {
        // Every wait from here on keeps the unsaved edits, whichever mode waits.
        const IdleWorkSet keeping(console, unsavedKeeping(state));
        if (state.readOnly) {
            if (!askReadOnly(state)) {
                mouseHide(console);
                endFullScreen(console);
                clearScreen(console);
                printBanner(console);
                writeFailure(console, heldLine(state));
                return failStartup(state);
            }
        } else {
            if (!recovered.empty()) {
                showStatusMessage(state, recovered);
            }
            // The recovery file may have a line of its own for the status
            // row; the journal's then moves a row up, so that both stand
            // until the first key (which redraws both rows). The recovery
            // file is the lock holder's alone.
            const bool journalLineShown = state.flags.statusMessageShown;
            state.flags.statusMessageShown = false;
            offerRecovery(state);
            if (journalLineShown && state.flags.statusMessageShown) {
                drawLineAbove(console, recovered);
            }
            state.flags.statusMessageShown = state.flags.statusMessageShown || journalLineShown;
        }
        mainLoop(state);
    }
    return std::nullopt;
}

// A save that failed and could not be undone: what the files are, and the way out.
void writeTornPairLines(EditorState& state) {
    Console& console = state.console;
    FileOps& ops = *state.fileOps;
    const std::string dir = state.dataDir.empty() ? std::string(".") : state.dataDir;
    writeLine(console,
              "Write error! ATT.DB and KEY.DB are half saved: the old bytes could not be put");
    // Without the mark (a disk that took no new file either) the next
    // start finishes the save; without a journal (a directory that
    // takes none) only a generation is left to go back to.
    if (ops.exists(resolveDataFile(state.dataDir, kTornMarkName, ops))) {
        writeSystemText(console,
                        "back. The next start asks which pair to keep (or run: "
                        "rinkwrt-csv recover " +
                            dir + " --undo).");
    } else if (ops.exists(journalPath(state.dataDir, ops))) {
        writeSystemText(console,
                        "back. The next start finishes the save (or run: "
                        "rinkwrt-csv recover " +
                            dir + " --undo for the pair before it).");
    } else {
        writeSystemText(console, "back, and no journal holds them: run rinkwrt-csv restore " + dir +
                                     " for the newest generation.");
    }
    lineEnd(console);
}

// The lines left on the terminal after the session.
int writeClosingLines(EditorState& state, const std::string& recovered) {
    Console& console = state.console;
    mouseHide(console);
    endFullScreen(console);
    clearScreen(console);
    printBanner(console);
    // Said again where it stays: the full screen covered the first time.
    if (!recovered.empty()) {
        writeLine(console, recovered);
    }
    if (state.saves.pairTorn) {
        writeTornPairLines(state);
    } else if (!state.writeFailure.empty()) {
        writeLine(console, state.writeFailure);
    }
    writeLine(console, "No bubbles.");
    flushPlainText(console);
    return 0;
}

}  // namespace

void drawFirstScreen(EditorState& state) {
    state.view = ViewState{};
    state.flags.statusMessageShown = false;
    state.repeat = ArrowRepeat{};
    // What was loaded is what `modified` compares with until the first save.
    state.history = History{};
    markSaved(state.history, state.db);
    fitScreenRows(state);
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

    if (const std::optional<int> ended = takeCommandLine(state, argc, argv, program)) {
        return *ended;
    }
    if (const std::optional<int> ended = checkDevices(console)) {
        return *ended;
    }
    state.view.top = 1;
    state.swap = PendingSwap{};
    std::string recovered;
    if (const std::optional<int> ended = lockRecoverAndLoad(state, program, recovered)) {
        return *ended;
    }
    if (const std::optional<int> ended = runFullScreen(state, recovered)) {
        return *ended;
    }
    return writeClosingLines(state, recovered);
}

}  // namespace rink
