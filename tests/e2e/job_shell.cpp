// What a shell with job control does for a foreground job, and no more: the
// program runs in a process group of its own that owns the terminal, so that
// a stop signal stops it (a session's first process group is never stopped),
// and the shell waits through its stops until it ends.
//
//   rinkwrt_job_shell PIDFILE PROGRAM [ARGS...]
//
// The program's process id goes to PIDFILE; the shell ends with the
// program's exit code, or 128 + the signal that ended it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PIDFILE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    // Handing the terminal to another group is a background write of the
    // terminal's settings.
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t child = ::fork();
    if (child < 0) {
        return 126;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    ::setpgid(child, child);
    ::tcsetpgrp(STDIN_FILENO, child);
    const std::string pidFile = argv[1];
    const std::string written = pidFile + ".new";
    if (FILE* f = std::fopen(written.c_str(), "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(child));
        std::fclose(f);
        std::rename(written.c_str(), pidFile.c_str());
    }
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WUNTRACED) < 0) {
            return 126;
        }
        if (WIFEXITED(status)) {
            return WEXITSTATUS(status);
        }
        if (WIFSIGNALED(status)) {
            return 128 + WTERMSIG(status);
        }
    }
}
