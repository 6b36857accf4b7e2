#pragma once
// The roster screen as a fresh start would draw it for the same database,
// view, flags and pending swap: what any sequence of commands must leave.
#include <string>

#include "app/editor_state.h"
#include "screen/frame.h"
#include "screen/layout.h"
#include "screen/table.h"
#include "support/scripted_backend.h"

namespace rink::test {

// The first cell (column, row) of the screen's rows (25, or 24 on the
// compact screen), columns 1..75, where `shown` differs from a fresh draw of
// `state`; empty when none does.
inline std::string differenceFromFreshDraw(const EditorState& state, const VideoBuffer& shown) {
    ScriptedBackend backend;
    Console console(backend);
    setScreenRows(console, state.console.video.rows);
    const RosterScreen fresh{{console, state.db, state.view}, statusMarksOf(state)};
    drawScreenFrame(fresh);
    drawTable(fresh, state.view.keyBase + state.view.top);
    highlightSelected(fresh);
    for (int row = 1; row <= console.video.rows; ++row) {
        for (int column = 1; column <= kArrowColumn; ++column) {
            if (shown.charAt(column, row) != console.video.charAt(column, row) ||
                shown.attrAt(column, row) != console.video.attrAt(column, row)) {
                return "column " + std::to_string(column) + " row " + std::to_string(row);
            }
        }
    }
    return {};
}

}  // namespace rink::test
