#include "screen/cursor.h"
namespace rink {
void setCursor(Console& console, int column, int row) {
    gotoCell(console, column, row);
}
void hideCursor(Console& console) {
    setCursor(console, 81, 25);
}
}  // namespace rink
