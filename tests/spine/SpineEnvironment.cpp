// Every test of this program runs with its own temporary data and settings folders, so that the
// plug-in's settings store and data folder never touch the user's.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempDataFolder.h"

namespace
{
class SpineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_folder = std::make_unique<TempDataFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TempDataFolder> m_folder;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new SpineEnvironment);
}  // namespace
