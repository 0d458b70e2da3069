// A plug-in instance built through its entry with a scripted host, opened at 44.1 kHz, in a fresh
// data folder; helpers for the host's parameter calls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/sys/GlobalData.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/TempDataFolder.h"

class ParamsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instance.Open(44100.0f, 512));
        effect = instance.Effect();
        synth = &instance.Synth();
    }
    void TearDown() override
    {
        // Close ends the instance: the object and its record are gone afterwards.
        instance.Close();
        effect = nullptr;
        synth = nullptr;
        // The sample rate is process-wide: leave it as the next test expects it.
        GlobalData().SetSampleRate(44100);
    }

    void SetRate(float rate)
    {
        SpineTestHost::Dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
    }
    void Set(int index, float value) { effect->setParameter(effect, index, value); }
    float Get(int index) { return effect->getParameter(effect, index); }
    std::string Name(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        SpineTestHost::Dispatch(effect, effGetParamName, index, 0, text);
        return text;
    }
    std::string Display(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        SpineTestHost::Dispatch(effect, effGetParamDisplay, index, 0, text);
        return text;
    }
    // The object's own calls, for indexes the SDK dispatcher does not pass on (200 and above).
    std::string NameDirect(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        synth->getParameterName(index, text);
        return text;
    }
    std::string DisplayDirect(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        synth->getParameterDisplay(index, text);
        return text;
    }
    CPIBase& Params() { return synth->GetParameterInterface(); }
    CEngineData& Data() { return synth->GetEngine().Data; }
    float* Stored() { return synth->GetProgramBank().GetParams(0); }
    float* StoredMix() { return synth->GetProgramBank().GetMixValues(0); }
    float* StoredGlobal() { return synth->GetProgramBank().GetGlobalValues(); }

    TempDataFolder folder;
    TestSynth instance;
    SpineTestHost& host = instance.host;
    AEffect* effect = nullptr;
    CVSTSynth* synth = nullptr;
};
