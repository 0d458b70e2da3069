// The process-wide debug log.
#include "plugin/Debug.h"

#include <cstdio>

#include "common/sys/OSystem.h"

CDebug& Debug()
{
    // One log for the whole process, built on first call.
    static CDebug debug;
    return debug;
}

void CDebug::Print(const char* text)
{
    if (mOn == 0 || text == nullptr)
        return;
    COSystem system;
    const char* path = system.MakePath("Debug.txt");
    if (path == nullptr || path[0] == 0)
        return;
    // Opened in append mode and closed on each call, so every line is on disk before Print
    // returns.
    std::FILE* file = std::fopen(path, "a+");
    if (file == nullptr)
        return;
    std::fputs(text, file);
    std::fputs("\n", file);
    std::fclose(file);
}
