// The fuzz targets' shared setup: private folders, input files and one driven plug-in.
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/MIDI.h"
#include "platform/Dialogs.h"
#include "platform/vst/AudioEffect.h"
#include "platform/vst/VstEntry.h"
#include "common/sys/GlobalData.h"
#include "plugin/VSTSynth.h"

namespace fuzz {

namespace {

struct Folders
{
    std::string root;
    std::string data;
    std::string config;
};

Folders* g_folders = nullptr;

void RemoveTree()
{
    if (g_folders == nullptr)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_folders->root, ignored);
}

std::string TemporaryRoot()
{
    // tmpfs where there is one: every input is written to a file and read back.
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    }
    std::string pattern = base + "/tessaran-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        Fail("cannot make the temporary folder");
    return pattern;
}

// Answers every file dialog with one file.
class InputDialogs final : public platform::IFileDialogProvider
{
public:
    std::string path;
    bool Show(const platform::FileDialogRequest& /*request*/, std::string& chosenPath) override
    {
        chosenPath = path;
        return true;
    }
};

VstIntPtr HostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                       VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    switch (opcode) {
    case audioMasterVersion: return kVstVersion;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "fuzz host");
        return 1;
    default: return 0; // no time information, nothing else answered
    }
}

} // namespace

void Prepare()
{
    if (g_folders != nullptr)
        return;
    g_folders = new Folders;
    g_folders->root = TemporaryRoot();
    g_folders->config = g_folders->root + "/config";
    const std::string dataHome = g_folders->root + "/data";
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", g_folders->config.c_str(), 1);
    GlobalData().ReloadFromEnvironment(true);
    g_folders->data = GlobalData().GetDataFolder();
    std::filesystem::create_directories(g_folders->config);
    std::atexit(RemoveTree);
}

const std::string& DataFolder()
{
    Prepare();
    return g_folders->data;
}

const std::string& ConfigHome()
{
    Prepare();
    return g_folders->config;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        Fail("cannot write an input file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        Fail("cannot write an input file");
    std::fclose(file);
}

void ChooseInDialogs(const std::string& path)
{
    // Installed once and kept for the process, as the dialog layer holds on to it.
    static InputDialogs* dialogs = [] {
        auto* d = new InputDialogs;
        platform::SetFileDialogProvider(d);
        return d;
    }();
    dialogs->path = path;
}

std::FILE* OpenMemory(const uint8_t* data, size_t size)
{
    // fmemopen refuses a buffer of size 0 in some C libraries; an empty stream is a one-byte
    // buffer opened at its end.
    static thread_local uint8_t empty = 0;
    if (size == 0) {
        std::FILE* file = ::fmemopen(&empty, 1, "rb");
        if (file != nullptr)
            std::fseek(file, 0, SEEK_END);
        return file;
    }
    return ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// ---- Plugin --------------------------------------------------------------------------------

Plugin& Plugin::Instance()
{
    // Built once and never destroyed: the data folder it writes into is gone at exit.
    static Plugin* plugin = new Plugin;
    return *plugin;
}

Plugin::Plugin()
{
    Prepare();
    mEffect = VstPluginEntry(HostCallback, createEffectInstance);
    if (mEffect == nullptr)
        Fail("the plug-in gave no effect record");
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effSetBlockSize, 0, kBlock);
    Dispatch(effMainsChanged, 0, 1);
}

CVSTSynth& Plugin::Synth()
{
    return *static_cast<CVSTSynth*>(AudioEffect::FromAEffect(mEffect));
}

VstIntPtr Plugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void Plugin::Midi(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (mEventCount >= kMaxEvents)
        return;
    VstMidiEvent& e = mEvents[mEventCount++];
    e = VstMidiEvent{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1 & 0x7F);
    e.midiData[2] = static_cast<char>(data2 & 0x7F);
}

void Plugin::Render(int blocks)
{
    for (int b = 0; b < blocks; ++b) {
        // Hosts send the events call before every process call, even with no events. The queued
        // messages go with the first block, in records of the declared two-pointer layout.
        VstEvents list{};
        int sent = 0;
        do {
            list.numEvents = 0;
            for (; sent < mEventCount && list.numEvents < 2; ++sent)
                list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&mEvents[sent]);
            Dispatch(effProcessEvents, 0, 0, &list);
        } while (sent < mEventCount);
        mEventCount = 0;
        float* outputs[2] = {mLeft, mRight};
        mEffect->processReplacing(mEffect, nullptr, outputs, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            if (!std::isfinite(mLeft[i]) || !std::isfinite(mRight[i]))
                Fail("the plug-in's output is not finite");
        }
    }
}

void Plugin::Quiet()
{
    // Only the sounding voices are freed: a full engine reset clears every delay and reverb line,
    // which would cost more than the input itself. Effect tails ring on into the next input.
    CVSTSynth& synth = Synth();
    mEventCount = 0;
    if (synth.GetMIDI() != nullptr)
        synth.GetMIDI()->AllNotesOff();
    CEngine& engine = synth.GetEngine();
    for (int v = 0; v < kEngineVoices; ++v) {
        if (engine.Data.VoiceState[v] != kVoiceFree) {
            engine.Data.VoiceState[v] = kVoiceFree;
            engine.InitVoice(v);
        }
    }
}

} // namespace fuzz
