// File dialogs through zenity or kdialog, run as processes of their own.
#include "platform/DesktopDialogs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The most of a chooser's own words (its standard error) that a reason quotes.
constexpr size_t kQuotedErrorSize = 300;

// The chooser's standard error as a reason quotes it: without surrounding blanks, control
// characters as spaces, at most kQuotedErrorSize bytes (cut between characters, "..." added).
std::string QuotedError(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    std::string quoted = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    for (char& c : quoted)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n')
            c = ' ';
    if (quoted.size() > kQuotedErrorSize) {
        size_t cut = kQuotedErrorSize;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(quoted[cut]) & 0xC0) == 0x80)
            --cut;
        quoted.resize(cut);
        quoted += "...";
    }
    return quoted;
}

// Appends what can be read now from a non-blocking pipe (up to `limit` bytes kept); closes it
// and sets it to -1 at its end.
void DrainPipe(int& fd, std::string& text, size_t limit)
{
    if (fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (text.size() < limit)
                text.append(buffer, std::min(size_t(n), limit - text.size()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            close(fd);
            fd = -1;
        }
        return;
    }
}

// A chooser process running beside the editor: its standard output and standard error are read
// without blocking and it is reaped with a non-blocking wait, all from the user-interface
// thread's polls. Exit status 0 with a path is the choice and 1 the user's cancel; any other end
// (another status, a signal) is a chooser that could not do its work: the dialog is then
// unavailable, with the chooser's own words as the reason.
class PendingChooser final : public IPendingFileDialog
{
public:
    PendingChooser(const FileDialogRequest& request, std::string chooser, pid_t child, int output,
                   int errors)
        : mRequest(request), mChooser(std::move(chooser)), mChild(child), mOutput(output),
          mErrors(errors)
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
        if (mErrors >= 0)
            close(mErrors);
    }

    State Poll(std::string& chosenPath) override
    {
        chosenPath.clear();
        if (mState == State::Waiting) {
            Drain();
            Reap(false);
            if (mReaped) {
                // What the chooser wrote before it left is in the pipes by now.
                Drain();
                mState = Outcome();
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

    std::string Reason() const override { return mReason; }

private:
    void Drain()
    {
        // More than any path, or any message worth quoting: the rest is not kept.
        DrainPipe(mOutput, mText, 65536);
        DrainPipe(mErrors, mErrorText, 4096);
    }

    // How the reaped chooser's dialog ended.
    State Outcome()
    {
        if (mExitStatus == 0 || mExitStatus == kStatusUnknown)
            return TakeAnswer(mRequest, mText, mPath) ? State::Chosen : State::Cancelled;
        // Both choosers answer the user's cancel (Escape, the window closed) with status 1.
        if (mExitStatus == 1)
            return State::Cancelled;
        char how[64];
        if (mExitStatus > 0)
            std::snprintf(how, sizeof how, "stopped with exit status %d", mExitStatus);
        else
            std::snprintf(how, sizeof how, "was ended by signal %d", -mExitStatus);
        char line[160];
        std::snprintf(line, sizeof line, "the file chooser %s; the dialog counts as cancelled",
                      how);
        Log(line);
        const std::string said = QuotedError(mErrorText);
        mReason = "The file dialog " + mChooser + " " + how +
                  (said.empty() ? std::string(" without a word.") : ": " + said);
        return State::Unavailable;
    }

    void Reap(bool block)
    {
        if (mReaped)
            return;
        int status = 0;
        const pid_t r = waitpid(mChild, &status, block ? 0 : WNOHANG);
        if (r == mChild) {
            mReaped = true;
            mExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        } else if (r < 0 && errno == ECHILD) {
            // The host reaps children itself (a SIGCHLD handler): the answer is what was printed.
            mReaped = true;
            mExitStatus = kStatusUnknown;
        } else if (r < 0 && errno == EINTR && block) {
            Reap(true);
        }
    }

    // The exit status when the host reaped the chooser before us.
    static constexpr int kStatusUnknown = 1000;

    FileDialogRequest mRequest;
    std::string mChooser;
    pid_t mChild;
    int mOutput;
    int mErrors;
    std::string mText;
    std::string mErrorText;
    std::string mPath;
    std::string mReason;
    State mState = State::Waiting;
    bool mReaped = false;
    int mExitStatus = 0; // the status it exited with, or minus the signal that ended it
};

// A pipe whose read end (first) does not block and whose write end (second) does, as a plain
// standard output does; both are closed in every other child the process starts. False on
// failure, with errno set.
bool ChooserPipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) & ~O_NONBLOCK);
    return true;
}

// Starts the chooser with its standard output and standard error on pipes of which the read
// ends are returned. 0, or the error number when it could not be started.
int StartChooser(const std::vector<std::string>& arguments, pid_t& child, int& output, int& errors)
{
    int outputEnds[2];
    int errorEnds[2];
    if (!ChooserPipe(outputEnds))
        return errno;
    if (!ChooserPipe(errorEnds)) {
        const int error = errno;
        close(outputEnds[0]);
        close(outputEnds[1]);
        return error;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errorEnds[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outputEnds[1]);
    close(errorEnds[1]);
    if (started != 0) {
        close(outputEnds[0]);
        close(errorEnds[0]);
        return started;
    }
    output = outputEnds[0];
    errors = errorEnds[0];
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
    int errors = -1;
    if (const int error = StartChooser(ChooserArguments(chooser, request), child, output, errors);
        error != 0) {
        Log("the file chooser could not be started; the dialog counts as cancelled");
        return AnsweredFileDialog::CannotShow(
            "The file dialog " + chooser + " could not be started: " + std::strerror(error) + ".");
    }
    return std::make_unique<PendingChooser>(request, chooser, child, output, errors);
}

DesktopFileDialogs& DesktopDialogs()
{
    static DesktopFileDialogs provider;
    return provider;
}

} // namespace platform
