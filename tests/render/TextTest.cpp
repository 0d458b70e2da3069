// The renderer's text layout: alignment and the text box, labels cut to a width, the caret.
#include "RenderFixture.h"

#include "common/gfx/GLFont.h"

#include <cstring>
#include <string>

namespace {

struct AlignCase
{
    const char* text;
    int32_t flags;
    int32_t spacing;
    GUIRect box;
};

// Font 0: "AB" is (24 + 2) + (24 + 2) + 2 x 2 / 4 = 53 quarter pixels wide, 11 pixels high.
const AlignCase kAlignCases[] = {
    {"AB", 0, 2, {100, 20, 100 + 14, 32}},                     // (53 + 2) >> 2 = 13, + 1
    {"AB", CUnifiedDC::kTextCentre, 2, {94, 20, 94 + 14, 32}}, // 100 - 53 / 8
    {"AB", CUnifiedDC::kTextRight, 2, {87, 20, 87 + 14, 32}},  // 100 - 53 / 4
    {"AB", CUnifiedDC::kTextCentre | CUnifiedDC::kTextRight, 2, {94, 20, 108, 32}},
    {"AB", 0, 0, {100, 20, 113, 32}}, // 48: 12 + 1
    {"", CUnifiedDC::kTextCentre, 2, {100, 20, 101, 32}},
};

} // namespace

// Alignment moves x by an eighth (centre) or a quarter (right) of the width in quarter pixels;
// centred "AB" at x = 100 starts at 94.
TEST_F(RenderTest, TextAlignmentAndBox)
{
    ASSERT_EQ(mDc.GetFont().GetFont(), 0);
    for (const AlignCase& c : kAlignCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" flags " << c.flags);
        EXPECT_EQ(mDc.DrawText(100, 20, c.text, -1, c.flags, c.spacing), c.box);
        EXPECT_EQ(mDc.GetFont().GetSpacing(), CGLFont::kDefaultSpacing); // restored
    }
}

// A maximum width cuts a label to the characters that fit; without one the whole text is drawn.
TEST_F(RenderTest, ClippedTextCutsToTheMaximumWidth)
{
    // 10 pixels = 40 quarter pixels: "A" (26) fits, "AB" (53) does not.
    EXPECT_EQ(mDc.DrawTextClipped(20, 30, "ABCDEFGH", 0, 2, 10), (GUIRect{20, 30, 28, 42}));
    // Centred, the cut text is centred: 20 - 26 / 8.
    EXPECT_EQ(mDc.DrawTextClipped(20, 30, "ABCDEFGH", CUnifiedDC::kTextCentre, 2, 10),
              (GUIRect{17, 30, 25, 42}));
    const int32_t whole = (CGLFont().GetTextWidth("ABCDEFGH") + 2) >> 2;
    EXPECT_EQ(mDc.DrawTextClipped(20, 30, "ABCDEFGH", 0, 2, 0).right, 20 + whole + 1);
    // Nothing fits in 1 pixel but the empty text.
    EXPECT_EQ(mDc.DrawTextClipped(20, 30, "WWW", 0, 2, 1), (GUIRect{20, 30, 21, 42}));
    // With a width the text keeps at most 63 characters.
    const std::string longText(100, 'A');
    CGLFont font;
    const int32_t w63 = font.GetTextWidth(std::string(63, 'A').c_str());
    EXPECT_EQ(mDc.DrawTextClipped(0, 0, longText.c_str(), 0, 2, 100000).right,
              ((w63 + 2) >> 2) + 1);
    EXPECT_EQ(mDc.DrawTextClipped(0, 0, nullptr, 0, 2, 10), (GUIRect{0, 0, 1, 12}));
}

// The caret is a line in the colour from (p / 4, y) to (p / 4, y + h) before the character with
// its index; at the text's length it follows the last character; -1 shows none.
TEST_F(RenderTest, CaretPositions)
{
    struct CaretCase
    {
        int32_t caret;
        int32_t column; // -1: no caret
    };
    // Two spaces (12 quarter pixels each, no ink) at x = 50: p = 200, 214, 228.
    const CaretCase cases[] = {{0, 50}, {1, 53}, {2, 57}, {-1, -1}, {3, -1}};
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "caret " << c.caret);
        Paper({0, 0, 0});
        mDc.SetColor(0x00FF00);
        mDc.DrawText(50, 20, "  ", c.caret, CUnifiedDC::kTextTransparent, 2);
        for (int32_t x = 40; x < 80; ++x) {
            const Bgr at = Surface(x, 25);
            // The blank glyph cells inked over the caret (mode 10 with white source) darken it
            // by one step each.
            if (x == c.column)
                EXPECT_GE(at[1], 250) << "x " << x;
            else
                EXPECT_LT(at[1], 200) << "x " << x;
        }
        EXPECT_EQ(mDc.GetColor(), 0x00FF00u);
    }
    // An empty text shows only its caret at index 0.
    Paper({0, 0, 0});
    mDc.DrawText(30, 40, "", 0, 0, 2);
    EXPECT_GE(Surface(30, 45)[1], 254);
}
