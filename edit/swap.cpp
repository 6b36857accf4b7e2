#include "edit/swap.h"
namespace rink {
void markPlayer(EditorState&) {}
void completeSwap(EditorState&) {}
}  // namespace rink
