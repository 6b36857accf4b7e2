#include <memory>

#include "app/startup.h"
#include "roster/file_ops.h"
#ifdef _WIN32
#include "windows/backend.h"
#include "windows/command_line.h"
#else
#include "terminal/backend.h"
#endif

int main(int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // Paths are kept as UTF-8; the system's narrow arguments would have lost
    // what the ANSI code page cannot hold.
    const std::vector<std::string> args = rink::utf8CommandLine();
    const std::vector<const char*> utf8Argv = rink::argvOf(args);
    argc = static_cast<int>(args.size());
    const char* const* arguments = utf8Argv.data();
    rink::WindowsBackend backend;
#else
    const char* const* arguments = argv;
    rink::TerminalBackend backend;
#endif
    auto state = std::make_unique<rink::EditorState>(backend, rink::systemFileOps());
    return rink::runEditor(*state, argc, arguments);
}
