#pragma once
// Looks up the terminal description that $TERM names, without starting a
// screen and without writing anything to the terminal.

namespace rink {

// True when the description has a mouse-report key ("kmous").
bool terminalDescriptionHasMouse();

}  // namespace rink
