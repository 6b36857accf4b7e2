#include "app/main_loop.h"
namespace rink {
void mainLoop(EditorState&) {}
std::uint8_t readCommandKey(EditorState&) { return 0; }
void cancelSwap(EditorState&) {}
}  // namespace rink
