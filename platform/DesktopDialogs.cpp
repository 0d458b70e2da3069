// File dialogs through zenity or kdialog, run as processes of their own.
#include "platform/DesktopDialogs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/Paths.h"

extern char** environ;

namespace platform {

namespace {

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

std::string FindOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    std::string found;
    ForEachPart(path, ":", [&](std::string_view folder) {
        // An empty entry is the working folder: a chooser from there is not trusted.
        if (folder.empty() || folder[0] != '/')
            return true;
        std::string candidate = std::string(folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) != 0)
            return true;
        found = std::move(candidate);
        return false;
    });
    return found;
}

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// "*.aif;*.aiff" as the space-separated list both choosers take.
std::string Patterns(const std::string& pattern)
{
    std::string out;
    ForEachPart(pattern, ";", [&out](std::string_view one) {
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        if (!one.empty())
            AppendPart(out, one, ' ');
        return true;
    });
    return out;
}

// Where the chooser starts: the initial file when there is one, else the start folder.
std::string StartPath(const FileDialogRequest& request)
{
    if (!request.initialFile.empty() && request.initialFile[0] == '/')
        return request.initialFile;
    std::string folder = request.startFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + request.initialFile;
}

void Log(const char* line)
{
    std::fprintf(stderr, "TESSARAN: %s\n", line);
}

// The chooser's answer: the first line it printed, an absolute path that fits the caller's
// buffer, with the default extension added to a saved name that has none. False otherwise.
bool TakeAnswer(const FileDialogRequest& request, std::string output, std::string& chosenPath)
{
    const size_t end = output.find('\n');
    if (end != std::string::npos)
        output.resize(end);
    if (output.empty() || output[0] != '/' || output.size() + 1 > request.fileBufferSize)
        return false;
    if (request.kind == FileDialogKind::Save && !request.defaultExtension.empty()) {
        const size_t slash = output.rfind('/');
        if (output.find('.', slash) == std::string::npos)
            output += "." + request.defaultExtension;
    }
    chosenPath = output;
    return true;
}

// A chooser process running beside the editor: its standard output is read without blocking
// and it is reaped with a non-blocking wait, both from the user-interface thread's polls.
class PendingChooser final : public IPendingFileDialog
{
public:
    PendingChooser(const FileDialogRequest& request, pid_t child, int output)
        : mRequest(request), mChild(child), mOutput(output)
    { }

    ~PendingChooser() override
    {
        if (!mReaped) {
            // Closed before it was answered: the chooser is ended and reaped (no zombie). It
            // is given a moment to leave on SIGTERM, then killed.
            kill(mChild, SIGTERM);
            for (int i = 0; i < 50 && !mReaped; ++i) {
                Reap(false);
                if (!mReaped)
                    usleep(2000);
            }
            if (!mReaped) {
                kill(mChild, SIGKILL);
                Reap(true);
            }
        }
        if (mOutput >= 0)
            close(mOutput);
    }

    State Poll(std::string& chosenPath) override
    {
        chosenPath.clear();
        if (mState == State::Waiting) {
            Drain();
            Reap(false);
            if (mReaped) {
                // What the chooser wrote before it left is in the pipe by now.
                Drain();
                mState = mSucceeded && TakeAnswer(mRequest, mText, mPath) ? State::Chosen
                                                                          : State::Cancelled;
            }
        }
        if (mState == State::Chosen)
            chosenPath = mPath;
        return mState;
    }

    State Wait(std::string& chosenPath) override
    {
        while (Poll(chosenPath) == State::Waiting) {
            // Sleeps until the chooser writes or closes its output, or a short while passes.
            pollfd one{mOutput, POLLIN, 0};
            if (mOutput < 0 || poll(&one, 1, 20) < 0)
                usleep(20000);
        }
        return Poll(chosenPath);
    }

private:
    void Drain()
    {
        if (mOutput < 0)
            return;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(mOutput, buffer, sizeof buffer);
            if (n > 0) {
                // More than any path: the rest is not kept.
                if (mText.size() < 65536)
                    mText.append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0) {
                close(mOutput);
                mOutput = -1;
            }
            return;
        }
    }

    void Reap(bool block)
    {
        if (mReaped)
            return;
        int status = 0;
        const pid_t r = waitpid(mChild, &status, block ? 0 : WNOHANG);
        if (r == mChild) {
            mReaped = true;
            mSucceeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else if (r < 0 && errno == ECHILD) {
            // The host reaps children itself (a SIGCHLD handler): the answer is what was printed.
            mReaped = true;
            mSucceeded = true;
        } else if (r < 0 && errno == EINTR && block) {
            Reap(true);
        }
    }

    FileDialogRequest mRequest;
    pid_t mChild;
    int mOutput;
    std::string mText;
    std::string mPath;
    State mState = State::Waiting;
    bool mReaped = false;
    bool mSucceeded = false;
};

// Starts the chooser with its standard output on a pipe of which the read end is returned
// non-blocking (and closed in every other child the process starts). 0, or the error number
// when it could not be started.
int StartChooser(const std::vector<std::string>& arguments, pid_t& child, int& output)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return errno;
    // The chooser's end blocks as a plain standard output does.
    fcntl(pipeEnds[1], F_SETFL, fcntl(pipeEnds[1], F_GETFL) & ~O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return started;
    }
    output = pipeEnds[0];
    return 0;
}

} // namespace

std::string DesktopFileDialogs::FindChooser()
{
    std::string chooser = FindOnPath("zenity");
    if (chooser.empty())
        chooser = FindOnPath("kdialog");
    return chooser;
}

std::vector<std::string> DesktopFileDialogs::ChooserArguments(const std::string& chooser,
                                                              const FileDialogRequest& request)
{
    const bool save = request.kind == FileDialogKind::Save;
    std::vector<std::string> args{chooser};
    if (EndsWith(chooser, "/kdialog") || chooser == "kdialog") {
        args.push_back("--title");
        args.push_back(request.title);
        args.push_back(save ? "--getsavefilename" : "--getopenfilename");
        args.push_back(StartPath(request));
        std::string filters;
        for (const FileFilter& f : request.filters) {
            if (!filters.empty())
                filters += '\n';
            filters += Patterns(f.pattern) + "|" + f.description;
        }
        if (!filters.empty())
            args.push_back(filters);
        return args;
    }
    args.push_back("--file-selection");
    args.push_back("--title=" + request.title);
    if (save) {
        args.push_back("--save");
        if (request.overwritePrompt)
            args.push_back("--confirm-overwrite");
    }
    const std::string start = StartPath(request);
    if (!start.empty())
        args.push_back("--filename=" + start);
    for (const FileFilter& f : request.filters)
        args.push_back("--file-filter=" + f.description + " | " + Patterns(f.pattern));
    return args;
}

bool DesktopFileDialogs::Show(const FileDialogRequest& request, std::string& chosenPath)
{
    return Begin(request)->Wait(chosenPath) == IPendingFileDialog::State::Chosen;
}

std::unique_ptr<IPendingFileDialog> DesktopFileDialogs::Begin(const FileDialogRequest& request)
{
    if (!HasDisplay()) {
        Log("no display for a file dialog; the dialog counts as cancelled");
        return AnsweredFileDialog::CannotShow(
            "A file dialog needs a desktop display, and there is none: neither DISPLAY nor "
            "WAYLAND_DISPLAY is set.");
    }
    const std::string chooser = FindChooser();
    if (chooser.empty()) {
        Log("no file chooser (zenity or kdialog) on PATH; the dialog counts as cancelled");
        return AnsweredFileDialog::CannotShow(
            "A file dialog needs zenity or kdialog, and neither was found on the PATH. Install "
            "one of them (the zenity package, say) to choose files.");
    }
    pid_t child = 0;
    int output = -1;
    if (const int error = StartChooser(ChooserArguments(chooser, request), child, output);
        error != 0) {
        Log("the file chooser could not be started; the dialog counts as cancelled");
        return AnsweredFileDialog::CannotShow(
            "The file dialog " + chooser + " could not be started: " + std::strerror(error) + ".");
    }
    return std::make_unique<PendingChooser>(request, child, output);
}

DesktopFileDialogs& DesktopDialogs()
{
    static DesktopFileDialogs provider;
    return provider;
}

} // namespace platform
