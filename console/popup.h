#pragma once
// Framed, titled windows with a drop shadow that restore what they covered.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// A pop-up open for the guard's life: filled and opened at once, closed on
// every way out of the scope that opened it.
// Where a window stands and how it looks: the outer rectangle with its
// shadow, the colours of the box and the title in its top border.
struct PopupLook {
    int x1, y1, x2, y2;
    int foreground, background;
    std::string_view title;
};

class OpenPopup {
public:
    OpenPopup(Console& console, const PopupLook& look) : console_(console) {
        popupInit(console_, window_, look.x1, look.y1, look.x2, look.y2, look.foreground,
                  look.background, look.title);
        popupOpen(console_, window_);
    }
    ~OpenPopup() { popupClose(console_, window_); }
    OpenPopup(const OpenPopup&) = delete;
    OpenPopup& operator=(const OpenPopup&) = delete;

    const PopupWindow& window() const { return window_; }

private:
    Console& console_;
    PopupWindow window_;
};

}  // namespace rink
