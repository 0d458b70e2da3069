// A test fixture for the plug-in with its real data: the build's data installed into a fresh data
// folder before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/BuiltData.h"
#include "support/TempDataFolder.h"

// A fixture that does more in its SetUp calls this one first (ASSERT_NO_FATAL_FAILURE). One whose
// tests run in the empty data folder too clears mWithData in its constructor.
class BuiltDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mWithData)
            return;
        std::string error;
        ASSERT_TRUE(InstallBuiltData(mFolder.DataFolder(), error)) << error;
    }

    bool mWithData = true; // whether SetUp installs the build's data
    TempDataFolder mFolder;
};
