// Every test of this program runs with its own temporary data and settings folders, so that the
// plug-ins these tests open never write the learn map or settings into the user's folders.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempDataFolder.h"

namespace
{
class WaveDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_folder = std::make_unique<TempDataFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TempDataFolder> m_folder;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WaveDataEnvironment);
}  // namespace
