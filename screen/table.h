#pragma once
// The player rows (21, or 20 on the compact screen): identity cells, rating cells, one-line scrolls
// and the highlight of the selected player.
#include <string>

#include "screen/roster_screen.h"

namespace rink {

// The two-character text of raw byte b in rating column k.
std::string ratingText(int k, int raw);

// A jersey number right-aligned in two cells (three from 100 on).
void writeJerseyNumber(Console& console, int number);
void drawPlayerName(Console& console, const KeyRecord& key);
void drawPlayerIdentity(Console& console, const KeyRecord& key);
void drawSkaterCell(const TableScreen& screen, int k, int skater);
void drawGoalieCell(const TableScreen& screen, int k, int goalie);
// The table's rows from key index `keyIndex` (keyBase + top), each cleared and
// drawn whole, then the header and status rows.
void drawTable(const RosterScreen& screen, int keyIndex);
// One table row afresh: the empty grid first, then the identity and the
// ratings of the player who stands there.
void drawTableRow(const TableScreen& screen, int row);
void scrollViewForward(const TableScreen& screen);
void scrollViewBack(const TableScreen& screen);
void highlightSelected(const TableScreen& screen);

}  // namespace rink
