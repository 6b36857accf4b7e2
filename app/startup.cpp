#include "app/startup.h"
namespace rink {
int runEditor(EditorState&, int, const char* const*) { return 0; }
}  // namespace rink
