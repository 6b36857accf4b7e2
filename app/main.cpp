#include <memory>

#include "app/startup.h"
#include "roster/file_ops.h"
#include "terminal/backend.h"

int main(int argc, char** argv) {
    rink::TerminalBackend backend;
    auto state = std::make_unique<rink::EditorState>(backend, rink::posixFileOps());
    return rink::runEditor(*state, argc, argv);
}
