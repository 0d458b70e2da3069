// Makes our own editor layout "TESSARAN.gui" in a data folder (see OwnLayoutFile.h).
//   tool_make_layout DATA_FOLDER
#include <cstdio>
#include <string>

#include "tools/OwnLayoutFile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/" + GUIResource::kFileName;
    ownlayout::Summary summary;
    std::string error;
    if (!ownlayout::Write(path, summary, error)) {
        std::fprintf(stderr, "make_layout: %s\n", error.c_str());
        return 1;
    }
    std::printf("make_layout: %zu objects, %zu pictures\n", summary.objects, summary.pictures);
    return 0;
}
