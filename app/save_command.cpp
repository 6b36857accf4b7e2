#include "app/save_command.h"
namespace rink {
void saveDatabase(EditorState&) {}
}  // namespace rink
