// A test fixture for the plug-in's editor: one instance switched on, its editor open without a
// parent window, in the fresh data folder of BuiltDataTest.
#pragma once

#include <gtest/gtest.h>

#include "support/BuiltDataTest.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

// A fixture that does more in its SetUp calls this one first (ASSERT_NO_FATAL_FAILURE), and this
// one's TearDown from its own.
class OpenEditorTest : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        ASSERT_TRUE(mRig.Open(44100.0f, 512));
        mEffect = mRig.Effect();
        mSynth = &mRig.Synth();
        ASSERT_EQ(SpineTestHost::Dispatch(mEffect, effEditOpen), 1);
    }
    void TearDown() override
    {
        if (mEffect != nullptr) {
            SpineTestHost::Dispatch(mEffect, effEditClose);
            mRig.Close();
        }
    }

    TestSynth mRig;
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
};
