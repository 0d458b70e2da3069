// Every test of this suite runs with the process-wide settings in a fresh temporary data folder.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempDataFolder.h"

namespace
{
class EditorXEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_folder = std::make_unique<TempDataFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TempDataFolder> m_folder;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new EditorXEnvironment);
}  // namespace
