// File dialogs through zenity or kdialog.
#include "platform/DesktopDialogs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    std::string list(path);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        // An empty entry is the working folder: a chooser from there is not trusted.
        if (!folder.empty() && folder[0] == '/') {
            std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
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
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(';', start);
        if (end == std::string::npos)
            end = pattern.size();
        std::string one = pattern.substr(start, end - start);
        while (!one.empty() && one.front() == ' ')
            one.erase(one.begin());
        if (!one.empty()) {
            if (!out.empty())
                out += ' ';
            out += one;
        }
        start = end + 1;
    }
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

// Runs the chooser and gathers what it writes to its standard output. False when it could not
// be started or did not exit with status 0.
bool RunChooser(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    chosenPath.clear();
    if (!HasDisplay()) {
        Log("no display for a file dialog; the dialog counts as cancelled");
        return false;
    }
    const std::string chooser = FindChooser();
    if (chooser.empty()) {
        Log("no file chooser (zenity or kdialog) on PATH; the dialog counts as cancelled");
        return false;
    }
    std::string output;
    if (!RunChooser(ChooserArguments(chooser, request), output))
        return false;
    // The chooser prints the path and a line end; only the first line counts.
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

DesktopFileDialogs& DesktopDialogs()
{
    static DesktopFileDialogs provider;
    return provider;
}

} // namespace platform
