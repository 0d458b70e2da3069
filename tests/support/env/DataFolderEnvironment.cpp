// Every test of a program linked with this file runs with the process-wide settings in a fresh
// temporary data and settings folder, so that the plug-ins the tests open never read or write the
// user's settings, learn map, tuning or data files. The suites that link it are listed in
// tests/CMakeLists.txt.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempDataFolder.h"

namespace {
class DataFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mFolder = std::make_unique<TempDataFolder>(); }
    void TearDown() override { mFolder.reset(); }

private:
    std::unique_ptr<TempDataFolder> mFolder;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);
} // namespace
