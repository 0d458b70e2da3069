// Pictures of the resynthesis view: each display of a small fixture data set against committed
// snapshots, and the display cache giving back what was painted.
#include "ResynthViewFixture.h"

using namespace resynview;

namespace {

class ResynthViewPicture : public ResynthViewRig
{ };

// Pixels may differ a little between renderers' rounding; a handful may differ more.
constexpr PictureTolerance kTolerance{12, 0.002};

} // namespace

TEST_F(ResynthViewPicture, EachViewModeMatchesItsSnapshot)
{
    // The fixture (40 frames, 8 partials, a residual) in the waterfall, the sine spectrum with
    // and without its frequency axis, the residual and pan spectra and the band envelopes.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    const struct
    {
        int32_t mode;
        const char* golden;
    } modes[] = {
        {10, "waterfall"}, {2, "sine"}, {1, "sine-no-axis"},
        {3, "residual"},   {4, "pan"},  {7, "bands"},
    };
    for (const auto& m : modes) {
        mView->SetViewMode(m.mode);
        mHead->Redraw();
        const std::string path = std::string("tests/resynview/golden/") + m.golden + ".bmp";
        EXPECT_TRUE(MatchesGolden(ViewPicture(), path, kTolerance)) << "mode " << m.mode;
    }
}

TEST_F(ResynthViewPicture, CachedDisplayIsRestoredAsPainted)
{
    // Once painted, the display comes back from the cache: the page painted over and the view
    // drawn again shows the same picture.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    mView->SetViewMode(CUIResynth::kViewModeSine);
    mHead->Redraw();
    ASSERT_TRUE(mView->IsCacheValid());
    const Picture painted = ViewPicture();
    CUnifiedDC& dc = *mHead->GetRenderer();
    dc.SetColor(0x00FF00);
    dc.FillRect(mView->GetRect(), 1.0f);
    mView->Draw();
    EXPECT_TRUE(PicturesMatch(ViewPicture(), painted));
}

TEST_F(ResynthViewPicture, PoleZeroEditorMatchesItsSnapshot)
{
    // The filter editor with two pairs in filter A and one default pair in B: grid, scale, both
    // curves, the markers and the header panel.
    const struct
    {
        int index;
        float value;
    } values[] = {{149, 8.0f / 128.0f}, {218, 2.0f / 128.0f}, {154, 0.1f}, {155, 0.95f},
                  {170, 0.4f},          {171, 0.6f},          {156, 0.3f}, {157, 0.85f},
                  {172, 0.7f},          {173, 0.9f}};
    for (const auto& v : values)
        mSynth->GetParameterInterface().SetPartParameter(mSynth->GetProgramBank().GetParams(0),
                                                         v.value, 0, v.index, true);
    mView->ShowPoleZeroEditor();
    mHead->Redraw();
    EXPECT_TRUE(MatchesGolden(ViewPicture(), "tests/resynview/golden/pole-zero.bmp", kTolerance));
}
