// Our host's editor traffic (begin edit, automate, end edit), read back from its log lines
// "editor: <what> <index> [<value>]" for the tests that drive the editor under Xvfb.
#pragma once

#include <sstream>
#include <string>
#include <vector>

struct EditLine
{
    std::string what;
    int index = -1;
    float value = 0.0f;
};

inline std::vector<EditLine> EditorLines(const std::string& out)
{
    std::vector<EditLine> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string prefix;
        EditLine e;
        if (!(words >> prefix >> e.what >> e.index) || prefix != "editor:")
            continue;
        words >> e.value;
        lines.push_back(e);
    }
    return lines;
}
