#include "app/league_check_dialog.h"

#include <cstddef>
#include <string>
#include <vector>

#include "app/list_popup.h"
#include "app/main_loop.h"
#include "app/save_command.h"
#include "roster/league_check.h"
#include "screen/layout.h"

namespace rink {

namespace {

// White on brown, beside the other windows' colours. The table rows and the
// pointer's columns hold it, so that each line can be clicked.
constexpr PopupLook kCheckWindow{1, kFirstTableRow, 80, kLastTableRow, 15, 6, "CHECK"};
constexpr std::size_t kPlayerWidth = 31;  // then a blank and what is odd

std::string asStored(const std::string& bytes) {
    return bytes;
}

std::string listLine(const RosterDatabase& db, const Finding& f) {
    std::string line = " " + findingPlayer(db, f, asStored);
    line.resize(kPlayerWidth + 1, ' ');
    return line + ' ' + findingWhat(db, f, asStored);
}

}  // namespace

void leagueCheckDialog(EditorState& state) {
    const std::vector<Finding> findings = checkLeague(state.db);
    if (findings.empty()) {
        showStatusMessage(state, "League check: nothing found");
        return;
    }
    ListPopup list{kCheckWindow, {}, 0, {}, {}};
    for (const Finding& f : findings) {
        list.lines.push_back(listLine(state.db, f));
    }
    const std::string hint = " " + std::to_string(findings.size()) +
                             (findings.size() == 1 ? " finding" : " findings") +
                             ". Enter or a click: go there; Esc: close";
    list.hint = hint;
    const auto chosen = chooseFromList(state.console, state.sample, list);
    if (chosen) {
        showPlayer(state, findings[*chosen].keySlot, false);
    }
}

}  // namespace rink
