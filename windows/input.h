#pragma once
// Console input records turned into the keyboard and mouse events of the text
// screen: DOS key codes and mouse cells counted from 1.
#include <windows.h>

#include <vector>

#include "console/backend.h"

namespace rink {

// Keeps what one record needs from the ones before it: the buttons held.
class ConsoleInputTranslator {
public:
    // The events of one record, in the order the hand made them; none for a
    // record that means nothing to the editor (a key release, a bare Shift,
    // focus and menu records, a character outside code page 437).
    std::vector<InputEvent> translate(const INPUT_RECORD& record);

private:
    std::vector<InputEvent> mouse(const MOUSE_EVENT_RECORD& m);

    DWORD buttons_ = 0;
};

}  // namespace rink
