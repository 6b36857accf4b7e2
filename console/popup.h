#pragma once
// Framed, titled windows with a drop shadow that restore what they covered.
#include <cstdint>
#include <memory>
#include <string>

#include "console/console.h"

namespace rink {

struct PopupWindow {
    std::uint8_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::uint8_t colour = 0;
    std::string title;
    std::unique_ptr<std::uint8_t[]> saveBuffer;  // 4001 bytes while open
    TextWindow savedWindow;
    std::uint8_t savedAttr = 0;
};

void popupInit(Console& console, PopupWindow& window, int x1, int y1, int x2, int y2,
               int foreground, int background, std::string_view title);
void popupOpen(Console& console, PopupWindow& window);
void popupClose(Console& console, PopupWindow& window);

}  // namespace rink
