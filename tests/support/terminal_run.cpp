#include "support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/exec_program.h"

namespace rink::test {

TerminalRun runOnTerminal(const std::vector<std::string>& args, const std::string& when,
                          const std::string& input, std::chrono::milliseconds limit) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return {};
    }
    const std::string slaveName = ptsname(master);
    const winsize size{25, 80, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(master);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execProgram(args);
    }
    TerminalRun run;
    bool typed = input.empty();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break;  // EIO: the program and its terminal are gone
            }
            run.output.append(buffer, static_cast<std::size_t>(n));
        }
        if (!typed && run.output.find(when) != std::string::npos) {
            typed = write(master, input.data(), input.size()) == static_cast<ssize_t>(input.size());
        }
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        // Still running: a hang, or output that never ended. Give it the
        // rest of a short grace to exit, then kill it.
        const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= grace) {
                run.timedOut = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    close(master);
    if (run.timedOut) {
        return run;
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::erase(run.output, '\r');
    return run;
}

}  // namespace rink::test
