#include "app/dialogs.h"
namespace rink {
void quitDialog(EditorState&) {}
void helpDialog(EditorState&) {}
}  // namespace rink
