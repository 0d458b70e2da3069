// Writes the renderer's test card (every primitive, blit mode, text flag and colour scheme) as a
// 24-bit .bmp: tool_make_test_card OUTPUT.bmp
#include "tools/TestCard.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    CGLBitmap card;
    if (!testcard::Render(card)) {
        std::fprintf(stderr, "the card could not be drawn\n");
        return 1;
    }
    if (!testcard::WriteBitmap(argv[1], card)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
