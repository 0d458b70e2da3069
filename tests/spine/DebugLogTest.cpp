// The debug log writes "Debug.txt" in the data folder only while it is switched on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plugin/Debug.h"
#include "support/TempDataFolder.h"

namespace {
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(DebugLog, WritesNothingWhileOffAndAppendsLinesWhileOn)
{
    TempDataFolder folder;
    const std::string file = folder.DataFolder() + "Debug.txt";
    EXPECT_FALSE(Debug().IsOn());
    Debug().Print("hidden");
    EXPECT_FALSE(std::ifstream(file).good());

    Debug().SetOn(true);
    Debug().Print("first");
    Debug().Print("second");
    Debug().SetOn(false);
    Debug().Print("hidden again");
    EXPECT_EQ(ReadAll(file), "first\nsecond\n");
}
