// Helpers of the learn tests: files of the data folder, the built-in map, a plug-in opened
// through its effect record, and a MIDI handler on an engine of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/sys/OSystem.h"
#include "engine/Engine.h"
#include "engine/MIDI.h"
#include "engine/MIDILearnMap.h"
#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/FileBytes.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

namespace learntest {
// The native path of a stored name in the data folder ("Tuning\part1.tun").
inline std::string DataPath(const char* stored)
{
    COSystem system;
    return system.MakePath(stored);
}

inline std::string MapPath()
{
    return DataPath("OBMIDI.obm");
}

inline void WriteText(const std::string& path, const std::string& text)
{
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline void Remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// One controller's entry as the stored form holds it.
inline void StoredEntry(const std::vector<uint8_t>& file, int controller, int& group, int& index)
{
    group = static_cast<int16_t>(file[2 * controller] | (file[2 * controller + 1] << 8));
    index =
        static_cast<int16_t>(file[256 + 2 * controller] | (file[256 + 2 * controller + 1] << 8));
}

// The built-in map: (group, index) of controller c.
inline void BuiltInEntry(int c, int& group, int& index)
{
    struct Row
    {
        int controller, group, index;
    };
    static const Row rows[] = {{5, 0, 40},   {12, 0, 22}, {13, 0, 50}, {25, 0, 51}, {29, 0, 20},
                               {30, 0, 103}, {44, 0, 8},  {45, 0, 9},  {46, 0, 10}, {47, 0, 11}};
    group = -1;
    index = 0;
    for (const Row& r : rows)
        if (r.controller == c) {
            group = r.group;
            index = r.index;
            return;
        }
    if (c == 11 || (c >= 14 && c <= 24) || (c >= 26 && c <= 28) || (c >= 52 && c <= 55))
        group = index = 0;
}

// A fresh process's map and no map file: every test starts from here.
inline void FreshProcess()
{
    CMIDILearnMap::Instance().RestoreBuiltIn();
    Remove(MapPath());
}

// The plug-in opened through its effect record, with part 0 on channel 1 over the whole keyboard.
class Plugin
{
public:
    Plugin()
    {
        if (!mRig.Open(44100.0f, 512))
            return;
        mEffect = mRig.Effect();
        mSynth = &mRig.Synth();
        CEngineData& d = mSynth->GetEngine().Data;
        d.MixValues[0][kMixChannel].i = 0;
        d.MixValues[0][kMixKeyLow].i = 0;
        d.MixValues[0][kMixKeyHigh].i = 0;
    }
    ~Plugin() { Close(); }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool IsOpen() const { return mEffect != nullptr; }
    void Close()
    {
        mRig.Close();
        mEffect = nullptr;
        mSynth = nullptr;
    }
    CMIDI& Midi() { return *mSynth->GetMIDI(); }
    float Get(int index) { return mEffect->getParameter(mEffect, index); }
    void Set(int index, float value) { mEffect->setParameter(mEffect, index, value); }

    CEngine& Engine() { return mSynth->GetEngine(); }

    // A controller on channel 1, handed over by the event call and rendered.
    void Controller(int controller, int value) { Send(0xB0, controller, value); }
    // A note-on on channel 1, velocity 100.
    void Note(int key) { Send(0x90, key, 100); }

    // One MIDI message handed over by the event call, then one engine block rendered.
    void Send(int status, int data1, int data2)
    {
        mRig.SendMidi({{status, data1, data2}});
        std::vector<float> left, right;
        SpineTestHost::Render(mEffect, 128, left, right);
    }

private:
    TestSynth mRig;
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
};

// A MIDI handler on an engine of its own (no plug-in object): it reads the map and tuning files
// when built and writes the map file when destroyed.
struct Handler
{
    Handler()
    {
        engine = std::make_unique<CEngine>();
        engine->Init();
        engine->Reset(-1);
        midi = std::make_unique<CMIDI>(engine.get(), nullptr);
    }
    std::unique_ptr<CEngine> engine;
    std::unique_ptr<CMIDI> midi;
};
} // namespace learntest
