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
        ASSERT_TRUE(mInstance.Open(44100.0f, 512));
        mEffect = mInstance.Effect();
        mSynth = &mInstance.Synth();
    }
    void TearDown() override
    {
        // Close ends the instance: the object and its record are gone afterwards.
        mInstance.Close();
        mEffect = nullptr;
        mSynth = nullptr;
        // The sample rate is process-wide: leave it as the next test expects it.
        GlobalData().SetSampleRate(44100);
    }

    void SetRate(float rate)
    {
        SpineTestHost::Dispatch(mEffect, effSetSampleRate, 0, 0, nullptr, rate);
    }
    void Set(int index, float value) { mEffect->setParameter(mEffect, index, value); }
    float Get(int index) { return mEffect->getParameter(mEffect, index); }
    std::string Name(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        SpineTestHost::Dispatch(mEffect, effGetParamName, index, 0, text);
        return text;
    }
    std::string Display(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        SpineTestHost::Dispatch(mEffect, effGetParamDisplay, index, 0, text);
        return text;
    }
    // The object's own calls, for indexes the SDK dispatcher does not pass on (200 and above).
    std::string NameDirect(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        mSynth->getParameterName(index, text);
        return text;
    }
    std::string DisplayDirect(int index)
    {
        char text[256];
        std::fill(std::begin(text), std::end(text), '\x7f');
        mSynth->getParameterDisplay(index, text);
        return text;
    }
    CPIBase& Params() { return mSynth->GetParameterInterface(); }
    CEngine& Engine() { return mSynth->GetEngine(); }
    CEngineData& Data() { return mSynth->GetEngine().Data; }
    float* Stored() { return mSynth->GetProgramBank().GetParams(0); }
    float* StoredMix() { return mSynth->GetProgramBank().GetMixValues(0); }
    float* StoredGlobal() { return mSynth->GetProgramBank().GetGlobalValues(); }

    TempDataFolder mFolder;
    TestSynth mInstance;
    SpineTestHost& mHost = mInstance.host;
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
};
