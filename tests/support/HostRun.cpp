// Child processes for tests: posix_spawn with both output pipes drained through poll, so that a
// chatty child never blocks on a full pipe.
#include "HostRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "support/BuiltData.h"
#include "support/XvfbServer.h"

extern char** environ;

namespace {

// Builds the child's environment and arguments, spawns it with stdout and stderr on pipes, drains
// both to end of file, then reaps it; exitCode stays -1 when nothing was started, with the reason
// in err.
HostRunResult SpawnCapturing(const std::vector<std::string>& argv,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             const uint64_t* fileSizeLimit)
{
    HostRunResult result;
    if (argv.empty()) {
        result.err = "no program";
        return result;
    }
    // Environment: the test's own, with the given variables replaced or added.
    std::map<std::string, std::string> vars;
    // Entries without '=' are dropped; the map keeps one value per name, so a variable from env
    // replaces the inherited one and the later of two given entries wins.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [name, value] : env) {
        vars[name] = value;
    }
    // envStrings and args must outlive the spawn because envp and argp point into their buffers;
    // args is a copy since a const string's data() gives no char*.
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars) {
        envStrings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char*> argp;
    for (auto& s : args) {
        argp.push_back(s.data());
    }
    argp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps these descriptors out of the child; the dup2 actions below give it fresh
    // descriptors 1 and 2, which do not carry the flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    rlimit limitBefore{};
    bool limited = false;
    // The reset is needed because an ignored signal stays ignored across exec, as it is under
    // ScopedFileSizeLimit.
    if (fileSizeLimit != nullptr) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // The child takes the limit with it from the start; this process gives it back at once.
        if (getrlimit(RLIMIT_FSIZE, &limitBefore) == 0) {
            rlimit child = limitBefore;
            child.rlim_cur = static_cast<rlim_t>(*fileSizeLimit);
            limited = setrlimit(RLIMIT_FSIZE, &child) == 0;
        }
    }
    pid_t pid = 0;
    // A bare name is looked up in PATH.
    const bool bare = args[0].find('/') == std::string::npos;
    const int spawned =
        bare ? posix_spawnp(&pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data())
             : posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data());
    // Restored right after the spawn whether or not it succeeded: the child took its copy of the
    // limit when it was created.
    if (limited)
        setrlimit(RLIMIT_FSIZE, &limitBefore);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends are closed so reads see end of file once the child closes its own;
    // otherwise no hang-up would ever be reported.
    close(outPipe[1]);
    close(errPipe[1]);
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = "cannot start '" + args[0] + "': " + std::strerror(spawned);
        return result;
    }
    // Reading whichever pipe is ready means a child filling one pipe while the other is idle never
    // stalls; the loop ends when both are closed.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // A timeout of -1 waits without limit; an interrupted poll is retried, any other poll
        // error ends the draining.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR count because a pipe whose writer has gone may report only
            // those; a descriptor set to -1 is skipped here and ignored by poll.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // The shell convention: a child killed by SIGKILL (9) reports 137.
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

} // namespace

HostRunResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env)
{
    return SpawnCapturing(argv, env, nullptr);
}

HostRunResult
RunProgramWithFileSizeLimit(const std::vector<std::string>& argv, uint64_t bytes,
                            const std::vector<std::pair<std::string, std::string>>& env)
{
    return SpawnCapturing(argv, env, &bytes);
}

HostRunResult RunVstHost(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> argv{TESSARAN_VSTHOST_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, env);
}

std::string FindAmsynthPlugin()
{
    // dpkg -L prints the package's files one per line; a nonzero exit, or -1 when dpkg cannot be
    // started, gives an empty result.
    const HostRunResult listing = RunProgram({"dpkg", "-L", "amsynth"});
    if (listing.exitCode != 0) {
        return {};
    }
    std::istringstream lines(listing.out);
    std::string line;
    while (std::getline(lines, line)) {
        // 15 is the length of "/amsynth_vst.so"; the file check skips listed paths that are
        // missing or are folders.
        if (line.size() >= 15 && line.compare(line.size() - 15, 15, "/amsynth_vst.so") == 0 &&
            std::filesystem::is_regular_file(line)) {
            return line;
        }
    }
    return {};
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp needs the six X at the end and rewrites them in the string's own buffer.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaran-test-XXXXXX").string();
    // When it fails mPath stays empty, so Path() is empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) {
        mPath = pattern;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!mPath.empty()) {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(mPath, ignored);
    }
}

namespace {
// The data home the isolated environment sets below its HOME.
std::string IsolatedDataHome(const std::string& home)
{
    return home + "/.local/share";
}
} // namespace

std::string ScratchFolder::IsolatedDataFolder() const
{
    // Built from the same HOME as IsolatedEnvironment so the two agree; this call creates nothing.
    return IsolatedDataHome(mPath + "/home") + "/" + platform::kMakerFolderName + "/" +
           platform::kProductFolderName + "/";
}

std::vector<std::pair<std::string, std::string>> ScratchFolder::IsolatedEnvironment() const
{
    const std::string home = mPath + "/home";
    const std::string data = IsolatedDataHome(home);
    const std::string config = home + "/.config";
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    std::filesystem::create_directories(config, ignored);
    return {{"HOME", home}, {"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", config}};
}

std::pair<std::string, std::string> AnsweringChooserPath(const ScratchFolder& scratch,
                                                         const std::string& answer)
{
    const std::string bin = scratch.File("bin");
    std::error_code ignored;
    std::filesystem::create_directories(bin, ignored);
    const std::string chooser = bin + "/zenity";
    // The temporary stream is flushed and closed at the end of this statement, before chmod makes
    // the script executable.
    std::ofstream(chooser) << "#!/bin/sh\necho '" << answer << "'\n";
    chmod(chooser.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // bin goes first so this zenity is found before any other; without a PATH in the test's
    // environment, /usr/bin:/bin follows.
    return {"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")};
}

std::vector<std::pair<std::string, std::string>>
InstalledEditorEnvironment(const ScratchFolder& scratch)
{
    auto environment = scratch.IsolatedEnvironment();
    std::string error;
    // EXPECT rather than ASSERT: a failed install is recorded as a failure, but the environment is
    // still returned.
    EXPECT_TRUE(InstallBuiltData(scratch.IsolatedDataFolder(), error)) << error;
    environment.emplace_back("DISPLAY", XvfbServer::Display());
    return environment;
}
