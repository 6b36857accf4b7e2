#pragma once
// A pop-up list to choose one line from: the keys move a bar, Enter or a
// click on a line chooses it, Esc closes the window without a choice.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/mouse.h"
#include "console/popup.h"

namespace rink {

struct ListPopup {
    PopupLook look;
    std::vector<std::string> lines;  // code page 437 bytes, each cut to the inside
    std::size_t current = 0;         // the line the bar starts on
    std::string_view hint;           // the last row of the inside
    // Typed letters (and the blanks between them), from the first since the
    // last other key: the line to move to, if any.
    std::function<std::optional<std::size_t>(std::string_view typed)> jump;
};

// The chosen line, or none for Esc (or, behind the size notice, F10 or
// Ctrl-Q, which are left for the main loop to read). The window restores
// what it covered, and the presses made over it are read into `sample`
// and act on nothing more.
std::optional<std::size_t> chooseFromList(Console& console, MouseSample& sample,
                                          const ListPopup& list);

}  // namespace rink
