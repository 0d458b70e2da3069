// A test fixture for the plug-in: one instance built through its entry, opened at 44.1 kHz and
// switched on, as a host has it before its first process call, in the fresh data folder of
// BuiltDataTest.
#pragma once

#include <gtest/gtest.h>

#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"

// A fixture that does more in its SetUp calls this one first (ASSERT_NO_FATAL_FAILURE), and this
// one's TearDown from its own. One whose host sets no block size clears mBlockSize in its
// constructor.
class OpenSynthTest : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        ASSERT_TRUE(mRig.Open(44100.0f, mBlockSize));
        mEffect = mRig.Effect();
        mSynth = &mRig.Synth();
    }
    void TearDown() override
    {
        if (mEffect != nullptr)
            mRig.Close();
    }

    int mBlockSize = 512; // the block size the host sets before switching on; 0: none
    TestSynth mRig;
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
};
