#include "screen/cursor.h"

#include "screen/layout.h"

namespace rink {
void setCursor(Console& console, int column, int row) {
    gotoCell(console, column, row);
}
void hideCursor(Console& console) {
    setCursor(console, kHiddenCursorColumn, console.video.rows);
}
}  // namespace rink
