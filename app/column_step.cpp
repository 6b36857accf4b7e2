#include "app/column_step.h"

#include <string>
#include <utility>
#include <vector>

#include "app/cell_cursor.h"
#include "app/save_command.h"
#include "edit/table_edit.h"
#include "roster/teams.h"
#include "screen/cursor.h"
#include "screen/table.h"

namespace rink {

namespace {

constexpr int kTopRaw = 15;  // 100, the top of the scale

template <std::size_t N>
bool stepped(Record<N>& record, const RatingColumn& column, int steps) {
    std::uint8_t& byte = record.bytes[column.byte];
    const int next = byte + steps;
    if (byte > kTopRaw || next < 0 || next > kTopRaw) {
        return false;
    }
    byte = static_cast<std::uint8_t>(next);
    return true;
}

}  // namespace

void stepWholeColumn(EditorState& state, int steps) {
    const ViewState& view = state.view;
    if (!state.cursor.on || state.cursor.cell < kFirstRatingCell) {
        return;
    }
    const int k = state.cursor.cell - kRatingCellOffset;
    const bool skaters = isSkaterPlace(view, view.selected);
    if (k > (skaters ? kSkaterColumnCount : kGoalieColumnCount)) {
        return;
    }
    const auto k0 = static_cast<std::size_t>(k);
    const int first = skaters ? 1 : skaterCount(view.team) + 1;
    const int last = skaters ? skaterCount(view.team) : playerCount(view.team);
    std::vector<RecordRef> records;
    for (int p = first; p <= last; ++p) {
        records.push_back(skaters ? RecordRef{RecordTable::skater, skaterSlotOf(view, p)}
                                  : RecordRef{RecordTable::goalie, goalieSlotOf(view, p)});
    }
    Change change = openChange(state.db, keySlotOf(view, view.selected), records);
    int changed = 0;
    for (const RecordRef& r : records) {
        const bool one = skaters ? stepped(state.db.skater(r.slot), kSkaterColumns[k0], steps)
                                 : stepped(state.db.goalie(r.slot), kGoalieColumns[k0], steps);
        changed += one ? 1 : 0;
    }
    const std::string_view code = skaters ? kSkaterColumns[k0].code : kGoalieColumns[k0].code;
    if (changed > 0) {
        TableEdit edit = tableEditOf(state);
        keepChange(edit, std::move(change));
        drawTable(screenOf(state), view.keyBase + view.top);
        highlightSelected(screenOf(state));
        hideCursor(state.console);
    }
    showStatusMessage(state, std::string(code) + (steps > 0 ? " +5: " : " -5: ") +
                                 std::to_string(changed) +
                                 (changed == 1 ? " player changed" : " players changed"));
}

void stepColumnUp(EditorState& state) {
    stepWholeColumn(state, 1);
}

void stepColumnDown(EditorState& state) {
    stepWholeColumn(state, -1);
}

}  // namespace rink
