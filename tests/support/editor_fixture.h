#pragma once
// An editor on the scripted backend with the demo database in memory and the
// first screen drawn, ready for a script of keys, mouse events and clock steps.
#include <memory>
#include <string>

#include "app/editor_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "roster/file_ops.h"
#include "screen/layout.h"
#include "support/demo_fixture.h"
#include "support/scripted_backend.h"

namespace rink::test {

struct EditorFixture {
    // On a display of `display` from the start (80 x 24 for the compact screen).
    explicit EditorFixture(unsigned seed = 1, DisplaySize display = {})
        : state(std::make_unique<EditorState>(backend, systemFileOps())) {
        backend.startAt(display);
        loadDemoInto(state->db, seed);
        mouseReset(state->console);
        mouseSetRange(state->console, kPointerXMin, kPointerXMax, kPointerYMin, kPointerYMax);
        beginFullScreen(state->console);
        drawFirstScreen(*state);
    }

    // Runs the main loop until it ends or the script runs out.
    // True when the loop itself ended (F10).
    bool run() {
        try {
            mainLoop(*state);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }

    Console& console() { return state->console; }
    const VideoBuffer& video() const { return state->console.video; }
    // The characters of columns c1..c2 of a row, as code-page-437 bytes.
    std::string text(int row, int c1 = 1, int c2 = 80) const { return text(row, c1, c2, video()); }
    // The same of another screen, such as the one last presented.
    static std::string text(int row, int c1, int c2, const VideoBuffer& from) {
        std::string s;
        for (int c = c1; c <= c2; ++c) {
            s.push_back(static_cast<char>(from.charAt(c, row)));
        }
        return s;
    }
    std::uint8_t attr(int column, int row) const { return video().attrAt(column, row); }

    ScriptedBackend backend;
    std::unique_ptr<EditorState> state;
};

}  // namespace rink::test
