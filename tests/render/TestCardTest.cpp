// The renderer's test card, drawn now, matches the committed card within a small tolerance; on a
// mismatch the drawn card and a difference picture are written next to the test for review.
#include "tools/TestCard.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kCommittedCard = std::string(TESSARAN_SOURCE_DIR) + "/tests/render/test_card.bmp";

} // namespace

// Tolerance: no byte may differ by more than 2 (float rounding of anti-aliased edges between
// builds), and at most 0.05 % of the bytes may differ at all.
TEST(TestCard, MatchesTheCommittedCard)
{
    TempDataFolder temp;
    CGLBitmap drawn;
    ASSERT_TRUE(testcard::Render(drawn));
    CGLBitmap committed;
    ASSERT_TRUE(testcard::ReadBitmap(kCommittedCard, committed)) << kCommittedCard;
    int32_t w = 0, h = 0, cw = 0, ch = 0;
    drawn.GetSize(w, h);
    committed.GetSize(cw, ch);
    ASSERT_EQ(w, cw);
    ASSERT_EQ(h, ch);
    ASSERT_EQ(committed.GetBitCount(), 24);

    CGLBitmap difference;
    ASSERT_TRUE(difference.Create(w, h, 24));
    int64_t differing = 0;
    int worst = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* a = drawn.PixelAddress(x, y);
            const uint8_t* b = committed.PixelAddress(x, y);
            uint8_t* d = difference.PixelAddress(x, y);
            for (int i = 0; i < 3; ++i) {
                const int delta = std::abs(int(a[i]) - int(b[i]));
                differing += delta != 0;
                worst = std::max(worst, delta);
                // Differences shown bright on a dim copy of the card.
                d[i] = uint8_t(delta != 0 ? std::min(255, 128 + delta * 8) : b[i] / 4);
            }
        }
    const int64_t allowed = int64_t(w) * h * 3 / 2000;
    if (worst > 2 || differing > allowed) {
        const std::string out = std::string(TESSARAN_BUILD_DIR) + "/test_card_";
        testcard::WriteBitmap(out + "drawn.bmp", drawn);
        testcard::WriteBitmap(out + "difference.bmp", difference);
        ADD_FAILURE() << differing << " bytes differ (at most " << allowed << " allowed), the "
                      << "largest by " << worst << "; see " << out << "drawn.bmp and " << out
                      << "difference.bmp. When the change is meant, review the picture and "
                      << "rewrite the card with tool_make_test_card " << kCommittedCard;
    }
}
