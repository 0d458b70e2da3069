// Plug-in instances built, opened, browsed and closed at once on several threads, as hosts do that
// load a session or scan plug-ins on worker threads: what the instances of a process share (the
// preset pool, the settings, the FFTW planner) stays whole (this program also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "common/base/Browser.h"
#include "common/sys/GlobalData.h"
#include "engine/ParamNames.h"
#include "platform/Registry.h"
#include "plugin/PresetBrowser.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTSynth.h"
#include "support/FileBytes.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace {

constexpr int kPresets = 300;
constexpr size_t kChunkNameAt = 4;          // the program's name in its chunk (32 bytes)
constexpr size_t kChunkAttributesAt = 1188; // the program's five category words
constexpr uint32_t kBass = 1u << 1;         // "Category" bit the filter test selects

// A host as a worker thread of a host has it: it answers the version and its name and nothing
// else, from any number of threads at once.
VstIntPtr WorkerHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                     void* ptr, float /*opt*/)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::snprintf(static_cast<char*>(ptr), 64, "%s", "Worker host");
        return 1;
    default: return 0;
    }
}

std::string PresetName(int i)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Sound %03d", i);
    return name;
}

// Preset i is a bass when i is a multiple of 3.
bool IsBass(int i)
{
    return i % 3 == 0;
}

// The cutoff the k-th stored sound is told apart by.
float Mark(size_t k)
{
    return 0.25f + static_cast<float>(k) / 64.0f;
}

// The rows of an instance's preset list as the editor's list control walks them.
std::vector<std::string> Rows(CBrowser& list)
{
    std::vector<std::string> rows;
    for (list.First(); !list.AtEnd(); list.Next())
        rows.emplace_back(list.GetName(0));
    return rows;
}

// Whether a walk saw one whole list: every name once, sorted, none empty (the fixture's names
// are all different). A walk during which another instance refilled the pool ends early, its
// last row answering the empty name (the list was rebuilt under it, the walk stands past the
// end).
bool Whole(std::vector<std::string> rows)
{
    if (!rows.empty() && rows.back().empty())
        rows.pop_back();
    const auto notBefore = [](const std::string& a, const std::string& b) { return a >= b; };
    return std::adjacent_find(rows.begin(), rows.end(), notBefore) == rows.end() &&
           std::none_of(rows.begin(), rows.end(), [](const std::string& r) { return r.empty(); });
}

// One instance built on the calling thread through the plug-in's entry, opened and switched on
// as a host does, closed (and so destroyed) with the object.
struct Instance
{
    Instance()
    {
        if (!rig.Build(&WorkerHost))
            return;
        rig.Start(44100.0f, 512);
        rig.Resume();
    }
    ~Instance()
    {
        if (rig.IsOpen()) {
            rig.Suspend();
            rig.Close();
        }
    }
    bool IsOpen() const { return rig.IsOpen(); }
    CPresetBrowser& Presets() const { return rig.Synth().GetPresetBrowser(); }
    void Command(int command, float value) const { rig.Synth().setCommandValue(command, value); }
    void SetProgramName(const std::string& name) const
    {
        char text[kVstMaxProgNameLen + 1] = {};
        std::snprintf(text, sizeof(text), "%s", name.c_str());
        rig.Dispatch(effSetProgramName, 0, 0, text);
    }
    std::string ProgramName() const { return rig.ProgramName(); }

    TestSynth rig;
};

class ConcurrentInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A few hundred presets, written from the plug-in's own program, most of them user
        // presets, some in a folder of their own; written in another order than the names sort.
        std::vector<uint8_t> chunk;
        {
            Instance source;
            ASSERT_TRUE(source.IsOpen());
            void* data = nullptr;
            const VstIntPtr size = source.rig.Dispatch(effGetChunk, 1, 0, &data);
            ASSERT_EQ(size, static_cast<VstIntPtr>(kPresetChunkSize));
            chunk.assign(static_cast<const uint8_t*>(data),
                         static_cast<const uint8_t*>(data) + size);
        }
        const std::string presets = std::string(GlobalData().GetPresetPath()) + "/";
        for (int k = 0; k < kPresets; ++k) {
            const int i = (k * 7) % kPresets;
            std::vector<uint8_t> c = chunk;
            std::memset(c.data() + kChunkNameAt, 0, 32);
            const std::string name = PresetName(i);
            std::memcpy(c.data() + kChunkNameAt, name.data(), name.size());
            c[kChunkAttributesAt] = IsBass(i) ? static_cast<uint8_t>(kBass) : 0;
            const std::string folder = i % 10 == 0 ? "Bass/" : "User/";
            ASSERT_TRUE(WriteProgramFile(presets + folder + name + ".fxp", c));
        }
        for (int i = 0; i < kPresets; ++i)
            mAll.push_back(PresetName(i));
        // The pool of this process was filled by earlier instances: start from a process whose
        // pool was never filled.
        PresetPool().Clear();
    }

    TempDataFolder mFolder;
    std::vector<std::string> mAll; // every preset's name, sorted
};

TEST_F(ConcurrentInstances, EightInstancesBuiltOpenedAndClosedAtOnceListThePoolWhole)
{
    // Every round starts from an unfilled pool, so its first instances race to fill it; each
    // instance lists every preset once, sorted, and the settings are written when the last one
    // of the round has gone.
    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    const std::string settings = mFolder.SettingsFile();
    for (int round = 0; round < kRounds; ++round) {
        PresetPool().Clear();
        std::remove(settings.c_str());
        std::latch start(kThreads);
        std::vector<std::vector<std::string>> rows(kThreads);
        std::vector<int> opened(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                Instance instance;
                opened[t] = instance.IsOpen() ? 1 : 0;
                if (instance.IsOpen())
                    rows[t] = Rows(instance.Presets());
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_EQ(opened[t], 1) << "round " << round << ", thread " << t;
            EXPECT_EQ(rows[t], mAll) << "round " << round << ", thread " << t;
        }
        EXPECT_EQ(GlobalData().InstanceCount(), 0);
        EXPECT_FALSE(ReadFileBytes(settings).empty()) << "round " << round;
    }
}

TEST_F(ConcurrentInstances, SoundsStoredOnOneThreadReachTheListsBrowsedOnOthers)
{
    // One instance stores sounds, under new names (a user preset each, which refills the pool)
    // and under a name the pool holds (the sound replaces that preset's), while three others
    // filter, walk and load from their preset lists. Every walk sees one whole list, every load a
    // preset of the pool, and at the end every list holds every stored sound.
    constexpr int kBrowsers = 3;
    constexpr int kStores = 12;
    const std::string replaced = PresetName(7);
    std::vector<std::string> stored;
    for (int s = 0; s < kStores; ++s) {
        char name[32];
        std::snprintf(name, sizeof(name), "Stored %02d", s);
        stored.emplace_back(s % 4 == 3 ? replaced : std::string(name));
    }
    std::vector<std::string> final = mAll;
    for (const std::string& name : stored)
        if (name != replaced)
            final.push_back(name);
    std::sort(final.begin(), final.end());

    std::latch start(kBrowsers + 1);
    std::atomic<bool> done{false};
    std::vector<std::string> storeFailures;
    std::thread storer([&] {
        Instance instance;
        start.arrive_and_wait();
        for (size_t k = 0; k < stored.size(); ++k) {
            const std::string& name = stored[k];
            instance.SetProgramName(name);
            instance.rig.SetParameter(kParamCutoff, Mark(k));
            instance.Command(kCommandStoreSound, 1.0f);
            // The storing instance's list selects the stored sound at once.
            CPresetBrowser& list = instance.Presets();
            const std::vector<std::string> rows = Rows(list);
            if (!list.Found() || list.GetIndex() < 0 ||
                list.GetIndex() >= static_cast<int>(rows.size()) ||
                rows[static_cast<size_t>(list.GetIndex())] != name)
                storeFailures.push_back(name);
        }
        done.store(true);
    });

    struct Seen
    {
        int walks = 0;
        int torn = 0;
        int foreignLoads = 0;
        int foreignBass = 0;
        std::vector<std::string> last;
    };
    std::vector<Seen> seen(kBrowsers);
    std::vector<std::thread> browsers;
    for (int b = 0; b < kBrowsers; ++b)
        browsers.emplace_back([&, b] {
            Instance instance;
            Seen& s = seen[static_cast<size_t>(b)];
            start.arrive_and_wait();
            while (!done.load() || s.walks < 4) {
                // In browse mode a filter change rebuilds the list.
                const bool bass = s.walks % 2 == 1;
                instance.Command(kCommandCategory0, bass ? static_cast<float>(kBass) : 0.0f);
                const std::vector<std::string> rows = Rows(instance.Presets());
                ++s.walks;
                if (!Whole(rows))
                    ++s.torn;
                for (const std::string& row : rows)
                    if (bass && row.rfind("Sound ", 0) == 0 && !IsBass(std::stoi(row.substr(6))))
                        ++s.foreignBass;
                if (rows.empty())
                    continue;
                instance.Presets().SetIndex(s.walks % static_cast<int>(rows.size()));
                if (instance.Presets().SelectItem()) {
                    const std::string name = instance.ProgramName();
                    if (name.rfind("Sound ", 0) != 0 && name.rfind("Stored ", 0) != 0)
                        ++s.foreignLoads;
                }
            }
            instance.Command(kCommandBrowseSounds, 1.0f);
            s.last = Rows(instance.Presets());
        });

    storer.join();
    for (std::thread& thread : browsers)
        thread.join();
    EXPECT_TRUE(storeFailures.empty()) << storeFailures.front();
    for (int b = 0; b < kBrowsers; ++b) {
        const Seen& s = seen[static_cast<size_t>(b)];
        EXPECT_GE(s.walks, 4);
        EXPECT_EQ(s.torn, 0) << "browser " << b;
        EXPECT_EQ(s.foreignBass, 0) << "browser " << b;
        EXPECT_EQ(s.foreignLoads, 0) << "browser " << b;
        EXPECT_EQ(s.last, final) << "browser " << b;
    }
    // The replaced preset keeps its place and holds the sound stored last under its name.
    Instance fresh;
    ASSERT_TRUE(fresh.IsOpen());
    CPresetBrowser& list = fresh.Presets();
    EXPECT_EQ(Rows(list), final);
    list.SetIndex(7);
    ASSERT_TRUE(list.SelectItem());
    EXPECT_EQ(fresh.ProgramName(), replaced);
    EXPECT_FLOAT_EQ(fresh.rig.GetParameter(kParamCutoff), Mark(kStores - 1));
}

TEST_F(ConcurrentInstances, SettingsChangedWhileInstancesComeAndGoAreWrittenAsLastSet)
{
    // Instances are built and closed on four threads while a fifth changes the colour scheme as
    // an editor does; whichever instance goes last writes the settings. Afterwards the last
    // instance to go writes the scheme set last.
    constexpr int kThreads = 4;
    constexpr int kCycles = 2;
    std::latch start(kThreads + 1);
    std::atomic<int> running{kThreads};
    std::atomic<int> notOpened{0};
    std::thread editor([&] {
        start.arrive_and_wait();
        for (int32_t scheme = 0; running.load() > 0; ++scheme)
            GlobalData().SetColorEffect(scheme % 7);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int c = 0; c < kCycles; ++c) {
                Instance instance;
                if (!instance.IsOpen())
                    notOpened.fetch_add(1);
            }
            running.fetch_sub(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    editor.join();
    EXPECT_EQ(notOpened.load(), 0);
    EXPECT_EQ(GlobalData().InstanceCount(), 0);

    GlobalData().SetColorEffect(5);
    {
        Instance last;
        ASSERT_TRUE(last.IsOpen());
    }
    uint32_t scheme = 0;
    EXPECT_TRUE(platform::RegistryKey::Open(CGlobalData::kRegistryKeyPath)
                    .QueryNumber("UIColorEffect", scheme));
    EXPECT_EQ(scheme, 5u);
}

} // namespace
