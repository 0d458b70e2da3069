// A test fixture for the plug-in's editor: the instance of OpenSynthTest with its editor open
// without a parent window.
#pragma once

#include <gtest/gtest.h>

#include "support/OpenSynthTest.h"
#include "support/SpineTestHost.h"

// A fixture that does more in its SetUp calls this one first (ASSERT_NO_FATAL_FAILURE), and this
// one's TearDown from its own.
class OpenEditorTest : public OpenSynthTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSynthTest::SetUp());
        ASSERT_EQ(SpineTestHost::Dispatch(mEffect, effEditOpen), 1);
    }
    void TearDown() override
    {
        if (mEffect != nullptr)
            SpineTestHost::Dispatch(mEffect, effEditClose);
        OpenSynthTest::TearDown();
    }
};
