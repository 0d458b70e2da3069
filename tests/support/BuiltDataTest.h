// A test fixture for the plug-in with its real data: the build's data installed into a fresh data
// folder before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/BuiltData.h"
#include "support/TempDataFolder.h"

// A fixture that does more in its SetUp calls this one first (ASSERT_NO_FATAL_FAILURE).
class BuiltDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(InstallBuiltData(mFolder.DataFolder(), error)) << error;
    }

    TempDataFolder mFolder;
};
