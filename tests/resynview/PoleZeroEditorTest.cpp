// The resynthesis view's pole-zero filter editor in a plug-in instance's open editor: where poles
// and zeros sit, dragging them and the order, Init, Copy and Paste between the filters, the
// host's gestures, and the switch into the editor by the filter type.
#include "ResynthViewFixture.h"

#include <cmath>
#include <cstdio>

#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "engine/ProgramValues.h"
#include "support/AudioMeasure.h"

using namespace resynview;

namespace {

constexpr uint32_t kLeftPress = GUIObject::kMouseLeft;

class PoleZeroEditor : public ResynthViewRig
{
protected:
    // Values the host sees through the plug-in's parameters; the hidden ones (200 and up) from
    // the program.
    float Value(int index)
    {
        if (index < 200)
            return mEffect->getParameter(mEffect, index);
        CPIBase& pi = mSynth->GetParameterInterface();
        return pi.GetPartNormalized(pi.GetProgramBank()->GetParams(0), 0, index);
    }
    void Set(int index, float value)
    {
        if (index < 200) {
            mEffect->setParameter(mEffect, index, value);
            return;
        }
        CPIBase& pi = mSynth->GetParameterInterface();
        pi.SetPartParameter(pi.GetProgramBank()->GetParams(0), value, 0, index, true);
    }
    void Menu(int32_t value)
    {
        ASSERT_EQ(mView->GetContextMenu(At(300, 100)), CUIResynth::kMenuFilter);
        mView->OnMenuCommand(0, value);
    }
    // The filter editor showing the pole-zero filter with one pair.
    void ShowOnePair()
    {
        Set(kParamFilterType, 8.0f / 128.0f);
        Set(kParamPZCount, 1.0f / 128.0f);
        mView->ShowPoleZeroEditor();
        mHead->Redraw();
    }
    struct PolePointAt
    {
        int32_t x;
        int32_t y;
    };
    // Where filter A's pole k stands in the window.
    PolePointAt MarkerOf(int k)
    {
        const CUIResynth::PolePoint p = mView->GetPole(0, k);
        return {kViewX + static_cast<int32_t>(std::lround(CUIResynth::FrequencyToX(p.frequency))),
                kViewY + static_cast<int32_t>(
                             std::lround(278 - 258 * CUIResynth::PoleHeight(p.radius)))};
    }
    // The edited filter's pole marker (0xFFC864: blue high, red low) is drawn there.
    bool IsPoleMarker(PolePointAt at)
    {
        const uint8_t* px = mHead->GetRenderer()->GetSurface()->PixelAddress(at.x, at.y);
        return px != nullptr && px[0] > 150 && px[2] < 110;
    }
    bool HostEdited(int index)
    {
        for (const auto& call : mRig.host.editCalls)
            if (call.index == index)
                return true;
        return false;
    }
};

} // namespace

TEST_F(PoleZeroEditor, PoleAndZeroSitWhereTheirValuesSayAndDragToTheTop)
{
    // A pole at 0.5 (10 kHz) with radius 0.75 sits at x = 2 + 634 ln(333.33) / ln(666.67) and a
    // height of ln(4) / 8 above the bottom, its zero at 1 - ln(4) / 8. A press there picks the
    // pole; dragged to the top it gets radius 1 - e^-8, which the host reads, inside one gesture
    // per value.
    EXPECT_NEAR(CUIResynth::FrequencyToX(0.5),
                2.0 + 634.0 * std::log(333.33335) / std::log(666.6667), 1e-9);
    EXPECT_NEAR(CUIResynth::PoleHeight(0.75), std::log(4.0) / 8.0, 1e-12);
    EXPECT_NEAR(CUIResynth::PoleHeight(0.75), 0.173, 5e-4);
    EXPECT_NEAR(CUIResynth::ZeroHeight(0.75), 0.827, 5e-4);
    EXPECT_EQ(CUIResynth::PoleHeight(1.0), 0.9999);
    EXPECT_EQ(CUIResynth::ZeroHeight(0.0), 0.9999);

    Set(kParamPoleA, 0.5f);
    Set(kParamPoleA + 1, 0.75f);
    Set(kParamZeroA, 0.5f);
    Set(kParamZeroA + 1, 0.75f);
    ShowOnePair();
    const int32_t px = static_cast<int32_t>(std::lround(CUIResynth::FrequencyToX(0.5)));
    const int32_t poleY =
        static_cast<int32_t>(std::lround(278 - 258 * CUIResynth::PoleHeight(0.75)));
    const int32_t zeroY =
        static_cast<int32_t>(std::lround(278 - 258 * CUIResynth::ZeroHeight(0.75)));
    // The markers are drawn there (pole light blue, zero orange).
    const uint8_t* pole =
        mHead->GetRenderer()->GetSurface()->PixelAddress(kViewX + px, kViewY + poleY);
    const uint8_t* zero =
        mHead->GetRenderer()->GetSurface()->PixelAddress(kViewX + px, kViewY + zeroY);
    ASSERT_TRUE(pole != nullptr && zero != nullptr);
    EXPECT_GT(pole[0], 150); // blue
    EXPECT_LT(pole[2], 110); // red
    EXPECT_GT(zero[2], 150);
    EXPECT_LT(zero[0], 110);

    mView->OnMouseDown(kLeftPress, At(px + 1, zeroY));
    EXPECT_EQ(mView->GetSelectedZero(), 0);
    EXPECT_EQ(mView->GetSelectedPole(), -1);
    mView->OnMouseUp(0, At(px + 1, zeroY));

    mRig.host.editCalls.clear();
    mView->OnMouseDown(kLeftPress, At(px + 1, poleY));
    EXPECT_EQ(mView->GetSelectedPole(), 0);
    mView->OnDrag(kLeftPress, At(px + 1, -100));
    mView->OnMouseUp(0, At(px + 1, -100));
    EXPECT_NEAR(Value(155), 1.0 - std::exp(-8.0), 1e-5);
    EXPECT_LT(Value(155), 1.0f);
    // One gesture per value: begin-edit first, end-edit last, automation between.
    int begins = 0, ends = 0;
    for (const auto& call : mRig.host.editCalls) {
        begins += call.opcode == audioMasterBeginEdit ? 1 : 0;
        ends += call.opcode == audioMasterEndEdit ? 1 : 0;
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    ASSERT_FALSE(mRig.host.editCalls.empty());
    EXPECT_EQ(mRig.host.editCalls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(mRig.host.editCalls.back().opcode, audioMasterEndEdit);
}

TEST_F(PoleZeroEditor, OrderDragStopsAtEightAndZeroWithoutTheHost)
{
    // Five pixels per pair, held to 0..8; the order is not the host's, so no gesture reaches it.
    ShowOnePair();
    mRig.host.editCalls.clear();
    const struct
    {
        int32_t dy;
        float pairs;
    } cases[] = {{10, 3.0f}, {100, 8.0f}, {-200, 0.0f}, {5, 2.0f}};
    for (const auto& c : cases) {
        Set(kParamPZCount, 1.0f / 128.0f);
        mView->OnMouseDown(kLeftPress, At(150, 10));
        mView->OnDrag(kLeftPress, At(150, 10 - c.dy));
        mView->OnMouseUp(0, At(150, 10 - c.dy));
        EXPECT_NEAR(Value(218) * 128.0f, c.pairs, 1e-4) << "dy " << c.dy;
    }
    EXPECT_FALSE(HostEdited(218));
}

TEST_F(PoleZeroEditor, OrderDraggedToZeroAndBack)
{
    // The order dragged to 0 stays 0 in the program and takes pair 0's markers away while the
    // engine filters with one pair; dragged back to 2 the markers of both pairs return.
    Set(kParamPoleA, 0.1f);
    Set(kParamPoleA + 1, 0.6f);
    Set(kParamPoleA + 2, 0.3f);
    Set(kParamPoleA + 3, 0.8f);
    ShowOnePair();
    const PolePointAt pole0 = MarkerOf(0);
    const PolePointAt pole1 = MarkerOf(1);
    ASSERT_TRUE(IsPoleMarker(pole0));
    ASSERT_FALSE(IsPoleMarker(pole1));

    mView->OnMouseDown(kLeftPress, At(150, 10));
    mView->OnDrag(kLeftPress, At(150, 30));
    mView->OnMouseUp(0, At(150, 30));
    EXPECT_EQ(Value(218), 0.0f);
    EXPECT_EQ(mSynth->GetEngine().Data.ValueRow[0][kParamPZCount].i, 1);
    mHead->Redraw();
    EXPECT_FALSE(IsPoleMarker(pole0));

    mView->OnMouseDown(kLeftPress, At(150, 10));
    mView->OnDrag(kLeftPress, At(150, 0));
    mView->OnMouseUp(0, At(150, 0));
    EXPECT_NEAR(Value(218) * 128.0f, 2.0f, 1e-4);
    EXPECT_EQ(mSynth->GetEngine().Data.ValueRow[0][kParamPZCount].i, 2);
    mHead->Redraw();
    EXPECT_TRUE(IsPoleMarker(pole0));
    EXPECT_TRUE(IsPoleMarker(pole1));
}

TEST_F(PoleZeroEditor, InitCopyAndPasteBetweenFilters)
{
    // "Init filter" then "Copy filter" copies pair 0 at its default place; filter A copied and
    // pasted into B gives B A's 32 values and the order.
    ShowOnePair();
    Menu(100);
    EXPECT_EQ(Value(154), 0.0f);
    EXPECT_EQ(Value(155), 0.0f);
    Menu(101);
    mView->OnMouseDown(kLeftPress, At(60, 10)); // filter B
    mView->OnMouseUp(0, At(60, 10));
    EXPECT_EQ(mView->GetEditedFilter(), 1);
    Menu(102);
    EXPECT_NEAR(Value(186), 0.05f / 8.0f, 1e-6); // B's pole 0
    EXPECT_NEAR(Value(187), 0.75f, 1e-6);
    EXPECT_NEAR(Value(202), 0.5f / 8.0f, 1e-6); // B's zero 0, a value the host does not see
    EXPECT_NEAR(Value(203), 0.75f, 1e-6);

    mView->OnMouseDown(kLeftPress, At(20, 10)); // filter A
    mView->OnMouseUp(0, At(20, 10));
    for (int k = 0; k < 32; ++k)
        Set(kParamPoleA + k, 0.01f + 0.03f * static_cast<float>(k));
    Set(kParamPZCount, 5.0f / 128.0f);
    Menu(101);
    Set(kParamPZCount, 2.0f / 128.0f);
    mView->OnMouseDown(kLeftPress, At(60, 10));
    mView->OnMouseUp(0, At(60, 10));
    Menu(102);
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(Value(186 + k), Value(154 + k), 1e-6) << "value " << k;
    EXPECT_NEAR(Value(218) * 128.0f, 5.0f, 1e-4);

    // Paste with an empty clipboard does nothing.
    CUIResynth* fresh = AddView();
    fresh->ShowPoleZeroEditor();
    Set(kParamPoleB, 0.25f);
    ASSERT_EQ(fresh->GetContextMenu(At(300, 100)), CUIResynth::kMenuFilter);
    fresh->OnMenuCommand(0, 102);
    EXPECT_EQ(Value(186), 0.25f);
}

TEST_F(PoleZeroEditor, EditorsFilterTypeWriteOpensTheEditor)
{
    // The editor's own write of the pole-zero filter type switches the view to its filter
    // editor; the host's write of the same value leaves the view as it is.
    ASSERT_EQ(mView->GetViewMode(), CUIResynth::kViewModeDefault);
    mEffect->setParameter(mEffect, 149, 8.0f / 128.0f);
    Idle();
    EXPECT_EQ(mView->GetViewMode(), CUIResynth::kViewModeDefault);
    mHead->SetParameter(0, kParamFilterType, 8.0f / 128.0f);
    EXPECT_EQ(mView->GetViewMode(), CUIResynth::kViewModePoleZero);
}

TEST_F(PoleZeroEditor, DrawnResponsePeaksWhereTheEngineFiltersMost)
{
    // With the cutoff scale at 1 and both filters alike (so the morph does not matter), a dense
    // set of equal partials played through the pole-zero filter has its strongest partial where
    // the editor's curve peaks, within a semitone.
    CResynator& r = DataSet();
    constexpr int kSlots = 301; // 300 partials 50 Hz apart
    r.SetSampleRate(44100.0f);
    r.Allocate(100, kSlots, 50.0f, 0.01f, "User\\Dense.ord");
    for (int k = 1; k < kSlots; ++k)
        r.InitPartial(k);
    for (int f = 0; f < 100; ++f) {
        for (int k = 1; k < kSlots; ++k)
            r.SetPartialPoint(50.0f * static_cast<float>(k), -30.0f, 0.0f, k, f);
        r.SetFrameLevel(0.5f, f);
    }
    for (int k = 1; k < kSlots; ++k) {
        r.ClosePartial(k);
        r.SetPartialBase(k, 50.0f * static_cast<float>(k), 0.0f);
    }
    r.ComputeWeights();
    r.Normalize();
    r.SetHarmonic(true);
    r.SetHasData(true);

    Set(kParamPartials, 1.0f);            // every partial sounds
    Set(kParamFilterType, 8.0f / 128.0f); // the pole-zero filter
    Set(kParamPZCount, 1.0f / 128.0f);    // one pair
    for (int filter = 0; filter < 2; ++filter) {
        Set(kParamPoleA + 32 * filter, 0.1f); // pole at 2 kHz
        Set(kParamPoleA + 1 + 32 * filter, 0.97f);
        Set(kParamZeroA + 32 * filter, 0.5f); // zero at 10 kHz
        Set(kParamZeroA + 1 + 32 * filter, 0.3f);
    }
    const int key = 69 + r.GetRootKey();
    CPIBase& pi = mSynth->GetParameterInterface();
    std::vector<float> left, right;
    // The cutoff that gives the display voice a cutoff scale of 1, found by halving.
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 24; ++i) {
        const double mid = 0.5 * (low + high);
        Set(kParamCutoff, static_cast<float>(mid));
        Midi(0x90, static_cast<uint8_t>(key), 100);
        SpineTestHost::Render(mEffect, 512, left, right);
        const CPIBase::FilterView view = pi.GetFilterViewData();
        Midi(0x80, static_cast<uint8_t>(key), 0);
        SpineTestHost::Render(mEffect, 44100, left, right);
        ASSERT_TRUE(view.Valid || i > 0);
        if (view.CutoffScale < 1.0f)
            low = mid;
        else
            high = mid;
    }
    Set(kParamCutoff, static_cast<float>(0.5 * (low + high)));
    Midi(0x90, static_cast<uint8_t>(key), 100);
    SpineTestHost::Render(mEffect, 44100, left, right);
    ASSERT_NEAR(pi.GetFilterViewData().CutoffScale, 1.0f, 0.01f);
    const auto slice = SliceSeconds(left, kRate, 0.3, 0.6);
    ASSERT_GT(RmsDecibels(slice), -80.0);
    const double played = DominantFrequency(slice, kRate);

    // The editor's curve of filter A over the plot's frequencies.
    mView->ShowPoleZeroEditor();
    mHead->Redraw();
    mView->PrepareFilterCurve(0);
    double best = -1e9, drawnPeak = 0.0;
    for (int i = 0; i < 4000; ++i) {
        const double f = std::exp(i / 4000.0 * std::log(666.6667)) / 666.6667;
        const double level = mView->FilterResponseAt(f);
        if (level > best) {
            best = level;
            drawnPeak = f * 20000.0;
        }
    }
    EXPECT_NEAR(std::log2(played / drawnPeak) * 12.0, 0.0, 1.0)
        << played << " Hz against " << drawnPeak << " Hz";
}
