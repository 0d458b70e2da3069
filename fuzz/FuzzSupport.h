// What every fuzz target shares: a private data folder, input files written into it, and one
// plug-in instance driven through its effect record as a host drives it.
//
// A fuzz target feeds one input to a reader and then uses what the reader accepted (plays it,
// applies it, reads every value). The process is single-threaded; the plug-in and the folders
// live until the process ends. Nothing here is product code: it is linked only into the fuzz
// programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/vst/VstInterface.h"

class CVSTSynth;

namespace fuzz {

// Prepares the process once: a fresh temporary tree (on /dev/shm when it is writable, so a file
// per input costs no disk), XDG_DATA_HOME and XDG_CONFIG_HOME pointed into it, the settings
// re-read with the data sub-folders made, the tree removed at exit. Every helper below calls it.
void Prepare();

// The plug-in's data folder (with its trailing '/') and the config folder.
const std::string& DataFolder();
const std::string& ConfigHome();

// Replaces the file at path (absolute) with the bytes; aborts when it cannot be written, which
// is a broken fuzzing setup, not a finding.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

// Makes every file dialog of the process answer with this file (absolute), as a user who always
// chooses the input would.
void ChooseInDialogs(const std::string& path);

// A read-only C stream over a copy of the bytes (an empty stream for no bytes). Close with
// std::fclose.
std::FILE* OpenMemory(const uint8_t* data, size_t size);

// Stops the process with a message: a property the fuzz target checks does not hold.
[[noreturn]] void Fail(const char* what);

// One plug-in instance, opened and resumed at 44,100 Hz with host blocks of 128 frames, as a host
// would hold it, through the plug-in's own entry. Its output is checked after every block: a
// value that is not finite is a finding.
class Plugin
{
public:
    static Plugin& Instance();

    AEffect* Effect() { return mEffect; }
    CVSTSynth& Synth();
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    // Queues a MIDI message for the next Render.
    void Midi(uint8_t status, uint8_t data1, uint8_t data2);
    // Sends the queued messages with the first block, then renders `blocks` host blocks.
    void Render(int blocks);
    // All notes off and every sounding voice freed, so the next input starts without notes.
    void Quiet();

private:
    Plugin();
    static constexpr int kBlock = 128;
    static constexpr int kMaxEvents = 256;
    AEffect* mEffect = nullptr;
    VstMidiEvent mEvents[kMaxEvents] = {};
    int mEventCount = 0;
    float mLeft[kBlock] = {};
    float mRight[kBlock] = {};
};

} // namespace fuzz
