// The vsthost command line: parsing the options and running one session (info or render), so
// that the program and in-process tests share one implementation.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct HostNote
{
    int key = 60;
    double start = 0.0;    // seconds
    double duration = 0.5; // seconds
    int velocity = 100;
    int channel = 1; // 1..16
};

struct HostControlChange
{
    int channel = 1; // 1..16
    int controller = 0;
    int value = 0;
    double time = 0.0;
};

struct HostPitchBend
{
    int value = 0; // -8192..8191, 0 = centre
    double time = 0.0;
    int channel = 1;
};

struct HostParameterSetting
{
    int index = 0;
    float value = 0.0f;
};

struct HostOptions
{
    bool help = false;
    bool info = false;
    std::string plugin;
    std::string out;
    std::string midi;
    double rate = 44100.0;
    std::vector<int> blocks{512};
    double length = -1.0; // seconds; below 0: last event + 2 s
    std::vector<HostNote> notes;
    std::vector<HostControlChange> controls;
    std::vector<HostPitchBend> bends;
    int program = -1;
    std::vector<HostParameterSetting> params;
    bool vendorSet = false;
    std::string vendor;
    bool productSet = false;
    std::string product;
    int vstVersion = 2400;
    double tempo = 120.0;
    bool playing = false;
    double stopAt = -1.0; // seconds; the transport stops as real hosts stop it
    bool noTime = false;
    std::string saveChunk; // bank chunk
    std::string loadChunk;
    std::string saveProgramChunk;
    std::string loadProgramChunk;
    bool printParams = false;
    bool printCalls = false;
    bool pcm16 = false;
    bool noIdle = false;   // no effIdle, even when the plug-in asks for it
    bool realTime = false; // blocks paced in real time
    // The editor: opened in a top-level X window of ours (DISPLAY) and idled while rendering,
    // for editorSeconds, through the event script; then the snapshot is read back.
    bool editor = false;
    double editorSeconds = 0.0;
    std::string editorSnapshot; // .bmp
    std::string editorEvents;   // event script
    int editorCycles = 0;       // extra close and reopen cycles before the rest
};

// Parses argv (argv[0] is the program name). False with a message for an unknown option, a
// missing or malformed value, or a missing plug-in or output.
bool ParseHostCommandLine(int argc, const char* const* argv, HostOptions& options,
                          std::string& error);

// The usage text.
std::string HostUsage();

// Runs the session the options describe; reports on out, errors on err; answers the exit code
// (0 done, 1 the plug-in or a file failed, 2 bad options).
int RunHost(const HostOptions& options, std::ostream& out, std::ostream& err);

// Parse and run: what main does.
int HostMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
