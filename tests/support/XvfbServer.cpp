// Starting and stopping the tests' Xvfb server.
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// Passed to posix_spawnp so Xvfb inherits this process's environment.
extern char** environ;

namespace XvfbServer {
namespace {

// One server per process: the function-local static in Display starts it on first use, and its
// destructor stops it at exit.
struct Server
{
    pid_t pid = -1;
    std::string display;
    std::string why;

    Server() { Start(); }
    ~Server()
    {
        // SIGTERM is followed by a wait, so the exited server is reaped.
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }

    void Start()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            why = "no pipe";
            return;
        }
        // -displayfd takes the write end's descriptor number. Xvfb picks a free display itself and
        // reports its number on that descriptor.
        const std::string fd = std::to_string(pipeFds[1]);
        std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child closes the read end and has its standard streams on /dev/null, so the server's
        // output stays out of the test log.
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that read returns 0 once the child has exited or
        // closed its copy.
        close(pipeFds[1]);
        if (spawned != 0) {
            pid = -1;
            close(pipeFds[0]);
            why = "Xvfb is not installed (the package xvfb)";
            return;
        }
        // The server writes its display number and a newline once it accepts connections.
        std::string number;
        pollfd p{pipeFds[0], POLLIN, 0};
        // Up to 20 polls of 500 ms each, about 10 seconds. A timeout retries, while end of file or
        // a read error stops waiting.
        for (int waited = 0; waited < 20; ++waited) {
            if (poll(&p, 1, 500) <= 0)
                continue;
            char buffer[32];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
        close(pipeFds[0]);
        // Trailing line endings are stripped, so "12\n" becomes "12" and later the display ":12".
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
            number.pop_back();
        // An empty or non-numeric report counts as failure; the server is stopped and reaped so no
        // stray process remains.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            why = "Xvfb did not report a display";
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            pid = -1;
            return;
        }
        display = ":" + number;
        // Setting DISPLAY lets later X clients in this process reach the server.
        setenv("DISPLAY", display.c_str(), 1);
    }
};

} // namespace

const std::string& Display(std::string* why)
{
    // The static is initialised once, even under concurrent first calls. On failure the display is
    // empty and why holds the reason; on success why is empty.
    static Server server;
    if (why != nullptr)
        *why = server.why;
    return server.display;
}

} // namespace XvfbServer
