// A test fixture for the plug-in with its real data: the build's data installed into a fresh data
// folder before each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/BuiltData.h"
#include "support/TempDataFolder.h"

// A fixture that does more in its SetUp calls this one first (ASSERT_NO_FATAL_FAILURE). One whose
// tests run in the empty data folder too clears mWithData in its constructor; one whose tests
// also run in a build that makes no data (the threaded tests' own build) clears mDataRequired.
class BuiltDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mWithData)
            return;
        std::string error;
        if (mDataRequired) {
            ASSERT_TRUE(InstallBuiltData(mFolder.DataFolder(), error)) << error;
        } else if (!InstallBuiltData(mFolder.DataFolder(), error)) {
            std::printf("%s: the programs are the ones built in\n", error.c_str());
        }
    }

    bool mWithData = true;     // whether SetUp installs the build's data
    bool mDataRequired = true; // whether a build without data fails the test
    TempDataFolder mFolder;
};
