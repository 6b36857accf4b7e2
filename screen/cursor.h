#pragma once
#include "console/console.h"

namespace rink {

// Places the hardware cursor at an absolute cell; column 81 of the last row
// parks it off screen.
void setCursor(Console& console, int column, int row);
// Every drawing step ends here, so the cursor shows only while a field is typed.
void hideCursor(Console& console);

}  // namespace rink
