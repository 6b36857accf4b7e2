#include "console/popup.h"
namespace rink {
void popupInit(Console&, PopupWindow&, int, int, int, int, int, int, std::string_view) {}
void popupOpen(Console&, PopupWindow&) {}
void popupClose(Console&, PopupWindow&) {}
}  // namespace rink
