// Every test of this program runs with its own temporary data and settings folders, so that the
// map file and the tuning files never touch the user's.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempDataFolder.h"

namespace
{
class LearnEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_folder = std::make_unique<TempDataFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TempDataFolder> m_folder;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new LearnEnvironment);
}  // namespace
