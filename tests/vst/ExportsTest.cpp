// The plug-in library exports its two entry points and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

TEST(PluginExports, OnlyTheTwoEntryPointsAreDefined)
{
    // nm lists the dynamic symbols the library defines; a leaked C++ symbol would show here.
    const std::string command =
        std::string("nm -D --defined-only '") + TESSARAN_PLUGIN_PATH + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) {
        output += buffer;
    }
    ASSERT_EQ(pclose(pipe), 0) << output;

    std::vector<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // "address type name"; the name is the last field.
        const auto space = line.find_last_of(' ');
        names.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"})) << output;
}
