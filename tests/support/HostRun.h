// Running build/vsthost from tests, finding a foreign plug-in, and a scratch folder per test.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HostRunResult
{
    int exitCode = -1; // the program's exit code; 128 + signal when it died
    std::string out;
    std::string err;
};

// Runs the vsthost program of this build with the arguments (no shell), with the environment
// of the test plus the given variables, and captures its output.
HostRunResult RunVstHost(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {});

// Runs any program the same way (argv[0] is the program path).
HostRunResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env = {});

// The same with the files the program writes limited to `bytes` (RLIMIT_FSIZE, as `ulimit -f`
// sets it) and SIGXFSZ at its default action, whatever this process does with that signal: past
// the limit the program ends by that signal unless it handles it. The limit is this process's for
// the moment of the start only, so nothing else of the test may write files meanwhile.
HostRunResult
RunProgramWithFileSizeLimit(const std::vector<std::string>& argv, uint64_t bytes,
                            const std::vector<std::pair<std::string, std::string>>& env = {});

// Path of Debian's amsynth VST plug-in from the package's file list; empty when not installed.
std::string FindAmsynthPlugin();

// A fresh folder under the system's temporary folder, removed with its content at the end.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    // HOME, XDG_DATA_HOME and XDG_CONFIG_HOME inside this folder (created), for a child program.
    std::vector<std::pair<std::string, std::string>> IsolatedEnvironment() const;
    // The plug-in's data folder (with its closing slash) in that environment.
    std::string IsolatedDataFolder() const;

private:
    std::string mPath;
};

// A stand-in for the desktop's file chooser (zenity) in a folder of the scratch folder, answering
// every dialog with `answer`: the PATH variable for a child program that finds it first.
std::pair<std::string, std::string> AnsweringChooserPath(const ScratchFolder& scratch,
                                                         const std::string& answer);

// The folder's isolated environment with this build's data installed in its data folder and
// DISPLAY naming the tests' X server, for a child host that opens its editor with the real
// layout; a failed install is a test failure.
std::vector<std::pair<std::string, std::string>>
InstalledEditorEnvironment(const ScratchFolder& scratch);
