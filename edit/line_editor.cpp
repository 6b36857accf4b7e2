#include "edit/line_editor.h"
namespace rink {
std::string editField(EditorState&, int, bool) { return {}; }
}  // namespace rink
