// The resynthesis view in a plug-in instance's open editor (headless, dialogs scripted): the
// analysis of a sound from its menu to the part that plays it, the image import, the menus and
// zones, the axis drags and their limits, the sample key drags, small data sets and the copy.
#include "ResynthViewFixture.h"

#include <filesystem>
#include <fstream>

#include "analysis/SMSAnalyzer.h"
#include "pen/BmpBytes.h"
#include "support/AudioMeasure.h"
#include "support/ScriptedDialogs.h"

using namespace resynview;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPress = GUIObject::kMouseLeft;
constexpr uint32_t kShiftPress = GUIObject::kMouseLeft | GUIObject::kMouseShift;

class ResynthView : public ResynthViewRig
{
protected:
    float HostValue(int index) { return mEffect->getParameter(mEffect, index); }

    // Chooses "Analyze sample..." from the view menu and ticks the editor until the analysis
    // has ended; answers the ticks. secondPass tells whether a second pass ran; passEnds counts
    // the ticks that ended a pass.
    int AnalyzeThroughTheMenu(const std::string& sound, bool& secondPass,
                              int* ticksWithNewFrames = nullptr, bool* drewLive = nullptr,
                              int* passEnds = nullptr)
    {
        ScriptedFileDialogs dialogs;
        dialogs.QueueChoice(sound);
        EXPECT_EQ(mView->GetContextMenu(At(300, 100)), CUIResynth::kMenuView);
        mView->OnMenuCommand(CUIResynth::kMenuView, 5);
        EXPECT_TRUE(mView->IsAnalysisRunning());
        int ticks = 0;
        int frames = 0;
        secondPass = false;
        while (mView->IsAnalysisRunning() && ticks < 5000) {
            Idle();
            ++ticks;
            secondPass = secondPass || mView->IsSecondPass();
            if (passEnds != nullptr && mView->IsPassEnded()) {
                ++*passEnds;
                EXPECT_FALSE(DataSet().HasData()) << "imported in the tick that ended a pass";
            }
            const int now = mView->GetAnalyzer().GetFrameCount();
            if (ticksWithNewFrames != nullptr && now > frames)
                ++*ticksWithNewFrames;
            if (drewLive != nullptr && mView->IsAnalysisRunning() && now > 20 &&
                LitDisplayPixels() > 100)
                *drewLive = true;
            frames = now;
        }
        EXPECT_FALSE(mView->IsAnalysisRunning());
        return ticks;
    }
};

} // namespace

TEST_F(ResynthView, AnalyzeSampleRunsOnIdleTicksAndTheImportedSoundPlays)
{
    // "Analyze sample..." on a 220 Hz tone (the default sound type "Harmonic II"): the frames
    // grow over many idle ticks and are drawn while they come, a second pass follows, the part's
    // file is written and becomes its data set, the host reads the new sample key and fine tune,
    // and the key that the root key names sounds at the tone's pitch.
    const std::string tone = mFolder.Root() + "/tone220.wav";
    ASSERT_TRUE(WriteWav(tone, HarmonicTone(220.0, 0.5)));
    mEffect->setParameter(mEffect, 52, 100.0f / 127.0f);
    mEffect->setParameter(mEffect, 53, 0.2f);
    const float keyBefore = HostValue(52);
    const float fineBefore = HostValue(53);

    bool secondPass = false;
    int ticksWithNewFrames = 0;
    bool drewLive = false;
    const int ticks = AnalyzeThroughTheMenu(tone, secondPass, &ticksWithNewFrames, &drewLive);
    EXPECT_GT(ticks, 10);
    EXPECT_GT(ticksWithNewFrames, 5);
    EXPECT_TRUE(drewLive);
    EXPECT_TRUE(secondPass);

    EXPECT_TRUE(fs::exists(mFolder.DataFolder() + "Data/User/tone220.wav.ord"));
    ASSERT_TRUE(DataSet().HasData());
    EXPECT_STREQ(DataSet().GetName(), "User\\tone220.wav.ord");
    const int rootKey = DataSet().GetRootKey();
    EXPECT_EQ(rootKey, -12);
    const float* values = mSynth->GetProgramBank().GetParams(0);
    EXPECT_EQ(values[52], static_cast<float>(rootKey + 60));
    EXPECT_EQ(values[53], static_cast<float>(DataSet().GetFineTune() + 50));
    EXPECT_NE(HostValue(52), keyBefore);
    EXPECT_NE(HostValue(53), fineBefore);

    // The view shows the imported data set whole.
    const CUIResynth::Axes& axes = mView->GetAxes();
    EXPECT_EQ(axes.startTime, 0.0);
    EXPECT_NEAR(axes.secondsPerPixel /
                    (DataSet().GetFrameCount() * DataSet().GetFrameDuration() / 634.0),
                1.0, 1e-6);
    mHead->Redraw();
    EXPECT_GT(LitDisplayPixels(), 100);

    Midi(0x90, static_cast<uint8_t>(69 + rootKey), 100);
    std::vector<float> left, right;
    SpineTestHost::Render(mEffect, kRate, left, right);
    const auto slice = SliceSeconds(left, kRate, 0.3, 0.5);
    EXPECT_GT(RmsDecibels(slice), -60.0);
    EXPECT_NEAR(DominantFrequency(slice, kRate), 220.0, 2.2);
}

TEST_F(ResynthView, SoundTypesTakeOneOrTwoPasses)
{
    // Sound types 5 ("Harmonic II") and 6 ("Wavetable") run a second pass before the import,
    // the others import after one; each ends with the part holding the analysed sound. The tick
    // that ends a pass does only that: the second pass starts, or the import follows, a tick
    // later, so each pass's end is seen once, with the part not yet replaced.
    const std::string tone = mFolder.Root() + "/short.wav";
    ASSERT_TRUE(WriteWav(tone, HarmonicTone(330.0, 0.25)));
    const struct
    {
        int soundType;
        bool twoPasses;
    } cases[] = {{1, false}, {2, false}, {5, true}, {6, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(mView->GetLeftClickMenu(At(170, 10)), CUIResynth::kMenuSoundType);
        mView->OnMenuCommand(CUIResynth::kMenuSoundType, c.soundType);
        ASSERT_EQ(mView->GetAnalyzer().GetSoundType(), c.soundType);
        DataSet().Clear();
        bool secondPass = false;
        int passEnds = 0;
        AnalyzeThroughTheMenu(tone, secondPass, nullptr, nullptr, &passEnds);
        EXPECT_EQ(secondPass, c.twoPasses) << "sound type " << c.soundType;
        EXPECT_EQ(passEnds, c.twoPasses ? 2 : 1) << "sound type " << c.soundType;
        EXPECT_TRUE(DataSet().HasData()) << "sound type " << c.soundType;
        EXPECT_STREQ(DataSet().GetName(), "User\\short.wav.ord") << "sound type " << c.soundType;
    }
}

TEST_F(ResynthView, CancelledAnalysisLeavesTheViewIdle)
{
    // A cancelled file dialog starts nothing: no analysis runs and the part stays as it was.
    ScriptedFileDialogs dialogs;
    dialogs.QueueCancel();
    mView->GetContextMenu(At(300, 100));
    mView->OnMenuCommand(CUIResynth::kMenuView, 5);
    EXPECT_FALSE(mView->IsAnalysisRunning());
    Idle();
    EXPECT_FALSE(DataSet().HasData());
    EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(ResynthView, NewViewShowsTheWaterfallFittedToTheDataSet)
{
    // A view made after the data set was filled shows the waterfall at its first draw, the whole
    // data set across the width and 0 Hz to half the sample rate over the height.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    CUIResynth* view = AddView();
    EXPECT_EQ(view->GetViewMode(), CUIResynth::kViewModeDefault);
    mHead->Redraw();
    const CUIResynth::Axes& axes = view->GetAxes();
    EXPECT_NEAR(axes.secondsPerPixel, 40 * 0.01 / 634.0, 1e-9);
    EXPECT_EQ(axes.startTime, 0.0);
    EXPECT_NEAR(axes.hzPerPixel, 44100.0 / 516.0, 1e-6);
    EXPECT_EQ(axes.startFrequency, 0.0);
    EXPECT_TRUE(view->IsCacheValid());
    EXPECT_GT(LitDisplayPixels(), 100);
}

TEST_F(ResynthView, ViewMenuValueFourDoesNothingAndDoesNotRedraw)
{
    // Value 4 of the view menu changes nothing and paints nothing; a mode of the menu repaints.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    mHead->Redraw();
    uint8_t* marked = mHead->GetRenderer()->GetSurface()->PixelAddress(kViewX + 300, kViewY + 100);
    ASSERT_NE(marked, nullptr);
    const uint8_t mark[3] = {1, 2, 3};
    std::copy(mark, mark + 3, marked);
    ASSERT_EQ(mView->GetContextMenu(At(300, 100)), CUIResynth::kMenuView);
    EXPECT_FALSE(mView->OnMenuCommand(CUIResynth::kMenuView, 4));
    EXPECT_EQ(mView->GetViewMode(), CUIResynth::kViewModeDefault);
    EXPECT_TRUE(std::equal(mark, mark + 3, marked));
    mView->OnMenuCommand(CUIResynth::kMenuView, CUIResynth::kViewModeSine);
    EXPECT_EQ(mView->GetViewMode(), CUIResynth::kViewModeSine);
    EXPECT_FALSE(std::equal(mark, mark + 3, marked));
}

TEST_F(ResynthView, MenusFollowZonesAndModes)
{
    // Left clicks on the header's sound type and window size open their menus at the boxes;
    // the filter editor offers the morph source instead. Right clicks offer the view menu in
    // the modes it lists, the filter menu in the filter editor and nothing in the others.
    const struct
    {
        int32_t vx, vy, mode, menu;
        GUIPoint anchor;
    } clicks[] = {
        {160, 7, 10, 315, At(160, 15)},
        {219, 14, 2, 315, At(160, 15)},
        {280, 10, 10, 314, At(280, 15)},
        {339, 7, 3, 314, At(280, 15)},
        {220, 10, 10, 0, {}},
        {170, 15, 10, 0, {}},
        {504, 5, 11, 110, At(504, 17)},
        {563, 16, 11, 110, At(504, 17)},
        {170, 10, 11, 0, {}},
        {504, 10, 10, 0, {}},
    };
    for (const auto& c : clicks) {
        mView->SetViewMode(c.mode);
        EXPECT_EQ(mView->GetLeftClickMenu(At(c.vx, c.vy)), c.menu)
            << c.vx << "," << c.vy << " mode " << c.mode;
        if (c.menu != 0) {
            EXPECT_EQ(mView->GetLeftClickMenuAnchor(), c.anchor) << c.vx << "," << c.vy;
        }
    }
    const int32_t contextMenus[][2] = {{1, 0},   {2, 312},  {3, 312},  {4, 0}, {5, 0},
                                       {7, 312}, {10, 312}, {11, 273}, {12, 0}};
    for (const auto& m : contextMenus) {
        mView->SetViewMode(m[0]);
        EXPECT_EQ(mView->GetContextMenu(At(400, 200)), m[1]) << "mode " << m[0];
        EXPECT_EQ(mView->GetContextMenuAnchor(), At(400, 200));
    }

    // The choices: window size and sound type reach the analyser, the view menu's modes the view.
    mView->SetViewMode(10);
    mView->GetLeftClickMenu(At(290, 10));
    mView->OnMenuCommand(0, 3);
    EXPECT_EQ(mView->GetAnalyzer().GetWindowSizeType(), 3);
    EXPECT_EQ(mView->GetAnalyzer().GetSinWindowSize(), 1024);
    mView->GetLeftClickMenu(At(170, 10));
    mView->OnMenuCommand(0, 2);
    EXPECT_EQ(mView->GetAnalyzer().GetSoundType(), 2);
    for (int32_t mode : {2, 3, 7, 11, 10}) {
        mView->GetContextMenu(At(300, 100));
        mView->OnMenuCommand(0, mode);
        EXPECT_EQ(mView->GetViewMode(), mode);
    }
    // In the filter editor, "Show waterfall spectrum" goes back.
    mView->ShowPoleZeroEditor();
    EXPECT_EQ(mView->GetContextMenu(At(300, 100)), 273);
    mView->OnMenuCommand(0, 10);
    EXPECT_EQ(mView->GetViewMode(), 10);
}

TEST_F(ResynthView, MorphSourceMenuIsOneHostGesture)
{
    // The filter editor's morph source: part parameter 37 = value / 128, told to the host as one
    // gesture.
    mView->ShowPoleZeroEditor();
    ASSERT_EQ(mView->GetLeftClickMenu(At(520, 10)), CUIResynth::kMenuMorphSource);
    mRig.host.editCalls.clear();
    mView->OnMenuCommand(0, 4);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 37), 4.0f / 128.0f);
    ASSERT_EQ(mRig.host.editCalls.size(), 3u);
    EXPECT_EQ(mRig.host.editCalls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(mRig.host.editCalls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(mRig.host.editCalls[1].index, 37);
    EXPECT_EQ(mRig.host.editCalls[2].opcode, audioMasterEndEdit);
}

TEST_F(ResynthView, TimeDragKeepsItsLimits)
{
    // On a data set of 0.4 s the time strip zooms (leaving it up or down) about the time under
    // the press and pans (along it), never showing less than 20 ms, more than 1.8 times the
    // data set, or before 0.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    mHead->Redraw();
    const double duration = 40.0 * DataSet().GetFrameDuration();
    const double whole = duration / 634.0;
    const double largest = 1.8 * duration;
    const int32_t pressX = 300, pressY = 290;
    const double held = (pressX - 2) * whole; // the time under the press
    const struct
    {
        const char* what;
        int32_t toX, toY;
        double secondsPerPixel; // < 0: not checked
        double startTime;       // < 0: the press's time stays under it
    } cases[] = {
        {"zoom out far", pressX, pressY + 2000, largest / 634.0, 0.0},
        {"zoom in far", pressX, pressY - 2000, 0.02 / 634.0, -1.0},
        {"drag right far", pressX + 5000, pressY, whole, 0.0},
        {"drag left far", pressX - 5000, pressY, whole, largest - 634.0 * whole},
        {"drag left a little", pressX - 100, pressY, whole, 100 * whole},
    };
    for (const auto& c : cases) {
        mView->GetContextMenu(At(300, 100));
        mView->OnMenuCommand(0, 9); // "Zoom out": the whole data set again
        mView->OnMouseDown(kPress, At(pressX, pressY));
        mView->OnDrag(kPress, At(c.toX, c.toY));
        mView->OnMouseUp(0, At(c.toX, c.toY));
        const CUIResynth::Axes& a = mView->GetAxes();
        EXPECT_NEAR(a.secondsPerPixel / c.secondsPerPixel, 1.0, 1e-9) << c.what;
        if (c.startTime >= 0.0) {
            EXPECT_NEAR(a.startTime, c.startTime, 1e-9) << c.what;
        } else {
            EXPECT_NEAR(a.startTime + (pressX - 2) * a.secondsPerPixel, held, 1e-9) << c.what;
        }
    }

    // Without a data set the strip does nothing.
    DataSet().Clear();
    mHead->Redraw();
    const CUIResynth::Axes before = mView->GetAxes();
    mView->OnMouseDown(kPress, At(pressX, pressY));
    mView->OnDrag(kPress, At(pressX - 100, pressY + 300));
    EXPECT_EQ(mView->GetAxes().secondsPerPixel, before.secondsPerPixel);
    EXPECT_EQ(mView->GetAxes().startTime, before.startTime);
}

TEST_F(ResynthView, FrequencyDragKeepsItsLimits)
{
    // Right of the display a drag sideways zooms about the frequency under the press (left zooms
    // out) and up and down pans, never showing less than 0.02 Hz or more than 22 kHz over the
    // height, and never below 0 Hz.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    mHead->Redraw();
    const int32_t pressX = 650, pressY = 149; // 129 pixels above the display's bottom
    // The press itself holds the axis to its limits: 0 Hz to 22 kHz over the height.
    const double initial = 22000.0 / 258.0;
    const double held = 129 * initial;
    const struct
    {
        const char* what;
        int32_t zoomX;         // first move: sideways
        int32_t panY;          // second move: up or down
        double hzPerPixel;     // < 0: not checked
        double startFrequency; // < 0: the pressed frequency stays; -2: at the top limit
    } cases[] = {
        {"zoom out far", pressX - 2000, pressY, 22000.0 / 258.0, 0.0},
        {"zoom in far", pressX + 2000, pressY, 0.02 / 258.0, -1.0},
        {"zoom in, pan down far", pressX + 100, pressY + 2000, initial * std::exp(-1.0), -2.0},
        {"zoom in, pan up far", pressX + 100, pressY - 2000, initial * std::exp(-1.0), 0.0},
    };
    for (const auto& c : cases) {
        mView->GetContextMenu(At(300, 100));
        mView->OnMenuCommand(0, 9);
        mView->OnMouseDown(kPress, At(pressX, pressY));
        mView->OnDrag(kPress, At(c.zoomX, pressY));
        mView->OnDrag(kPress, At(c.zoomX, c.panY));
        mView->OnMouseUp(0, At(c.zoomX, c.panY));
        const CUIResynth::Axes& a = mView->GetAxes();
        EXPECT_NEAR(a.hzPerPixel, c.hzPerPixel, 1e-9) << c.what;
        if (c.startFrequency == -1.0) {
            EXPECT_NEAR(a.startFrequency + 129 * a.hzPerPixel, held, 1e-6) << c.what;
        } else if (c.startFrequency == -2.0) {
            EXPECT_NEAR(a.startFrequency, 22000.0 - 258.0 * a.hzPerPixel, 1e-6) << c.what;
        } else {
            EXPECT_NEAR(a.startFrequency, c.startFrequency, 1e-9) << c.what;
        }
    }
}

TEST_F(ResynthView, SampleKeyDragsMoveOneUnitPerPixelAndStop)
{
    // The semitone box drags its value (parameter 52 / 120, times 128) by 1 per pixel, 0.06125
    // with Shift, held to 0..128 and measured from the press; the part's key is
    // trunc(value / 128 x 120 + 0.499), and 0 is refused. The fine box works the same way on
    // parameter 53.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    const float* values = mSynth->GetProgramBank().GetParams(0);
    const struct
    {
        int32_t vx;
        int index; // the parameter the box sets
        uint32_t flags;
        int32_t dy;     // pixels up
        float expected; // the stored value afterwards
    } cases[] = {
        {550, 52, kPress, 10, 69.0f},      // 64 + 10 = 74 -> 69.37
        {550, 52, kPress, -10, 51.0f},     // 54 -> 50.6
        {550, 52, kShiftPress, 16, 61.0f}, // 64.98 -> 60.9
        {550, 52, kPress, 500, 120.0f},    // held at 128
        {550, 52, kPress, -500, 60.0f},    // held at 0: refused, the key stays
        {550, 52, kPress, -63, 1.0f},      // 1 -> 0.94
        {600, 53, kPress, 10, 58.0f},      // fine: 74 / 128 x 100 = 57.8
        {600, 53, kPress, -500, 0.0f},
    };
    for (const auto& c : cases) {
        mSynth->GetParameterInterface().SetSampleTune(1, 0.5f);
        mSynth->GetParameterInterface().SetSampleTune(2, 0.5f);
        ASSERT_EQ(values[52], 60.0f);
        ASSERT_EQ(values[53], 50.0f);
        mView->OnMouseDown(c.flags, At(c.vx, 12));
        mView->OnDrag(c.flags, At(c.vx, 12 - c.dy));
        mView->OnMouseUp(0, At(c.vx, 12 - c.dy));
        EXPECT_EQ(values[c.index], c.expected) << c.vx << " dy " << c.dy << " flags " << c.flags;
    }
    // A release ends the drag: a later move changes nothing.
    mView->OnDrag(kPress, At(550, -200));
    EXPECT_EQ(values[52], 60.0f);
}

TEST_F(ResynthView, SmallAndBrokenDataSetsDrawWithoutHarm)
{
    // Data sets at the edges draw in every mode without a crash or a hang and leave the axes
    // finite: one or two partials (no waterfall rows), one frame (no step), a sample rate of 0
    // (no frequency labels) and a cleared data set.
    const struct
    {
        const char* what;
        int frames, slots;
        float sampleRate;
        bool clear;
    } cases[] = {
        {"one partial", 40, 2, 44100.0f, false}, {"two partials", 40, 3, 44100.0f, false},
        {"one frame", 1, 9, 44100.0f, false},    {"sample rate 0", 40, 9, 0.0f, false},
        {"cleared", 40, 9, 44100.0f, true},
    };
    for (const auto& c : cases) {
        FillFixture(DataSet(), c.frames, c.slots, c.sampleRate);
        if (c.clear)
            DataSet().Clear();
        for (int32_t mode : {1, 2, 3, 4, 5, 7, 10, 11}) {
            mView->SetViewMode(mode);
            mHead->Redraw();
            Idle();
            const CUIResynth::Axes& a = mView->GetAxes();
            EXPECT_TRUE(std::isfinite(a.secondsPerPixel) && std::isfinite(a.startTime) &&
                        std::isfinite(a.hzPerPixel) && std::isfinite(a.startFrequency))
                << c.what << " mode " << mode;
        }
        // Drags and the fit on such a data set stay finite too.
        mView->OnMouseDown(kPress, At(300, 290));
        mView->OnDrag(kPress, At(100, 400));
        mView->OnMouseDown(kPress, At(650, 100));
        mView->OnDrag(kPress, At(400, 300));
        mView->OnMouseDown(kPress, At(300, 10));
        mView->OnMouseUp(0, At(300, 10));
        const CUIResynth::Axes& a = mView->GetAxes();
        EXPECT_TRUE(std::isfinite(a.secondsPerPixel) && std::isfinite(a.startTime) &&
                    std::isfinite(a.hzPerPixel) && std::isfinite(a.startFrequency))
            << c.what;
    }
}

TEST_F(ResynthView, PartialZeroIsNeverDrawn)
{
    // Slot 0 made loud at 5 kHz, far above the fixture's partials, leaves the rows of 5 kHz dark
    // in the sine and pan displays.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    for (int f = 0; f < 40; ++f) {
        DataSet().SetPartialFrequency(5000.0f, 0, f);
        DataSet().SetPartialLevel(1.0f, 0, f);
    }
    ASSERT_NEAR(DataSet().GetPartialFrequency(0, 10), 5000.0f, 1.0f);
    const int32_t row = 278 - static_cast<int32_t>(5000.0 / (44100.0 / 516.0));
    for (int32_t mode : {2, 4}) {
        mView->SetViewMode(mode);
        mHead->Redraw();
        const Picture band =
            Surface(GUIRect{kViewX + 2, kViewY + row - 4, kViewX + 636, kViewY + row + 5});
        int lit = 0;
        for (size_t i = 0; i + 2 < band.bgr.size(); i += 3)
            lit += (band.bgr[i] | band.bgr[i + 1] | band.bgr[i + 2]) > 24 ? 1 : 0;
        EXPECT_EQ(lit, 0) << "mode " << mode;
    }
}

TEST_F(ResynthView, PastedCopyOwnsItsAnalyserAndCache)
{
    // A copy takes the settings but not the analysis: its own analyser with the same sound type
    // and window size, its own cache, not running; deleting either leaves the other working.
    FillFixture(DataSet(), 40, 9, 44100.0f);
    mView->GetLeftClickMenu(At(170, 10));
    mView->OnMenuCommand(0, 2);
    mView->GetLeftClickMenu(At(290, 10));
    mView->OnMenuCommand(0, 3);
    mView->SetViewMode(CUIResynth::kViewModeResidual);
    mHead->Redraw();

    const std::string tone = mFolder.Root() + "/copy.wav";
    ASSERT_TRUE(WriteWav(tone, HarmonicTone(220.0, 0.25)));
    ScriptedFileDialogs dialogs;
    dialogs.QueueChoice(tone);
    mView->GetContextMenu(At(300, 100));
    mView->OnMenuCommand(0, 5);
    ASSERT_TRUE(mView->IsAnalysisRunning());
    Idle();

    std::unique_ptr<GUIObject> pasted = CreateGUIObject("RSYN");
    CopyGUIObject(*pasted, *mView);
    auto* copy = dynamic_cast<CUIResynth*>(pasted.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(&copy->GetAnalyzer(), &mView->GetAnalyzer());
    EXPECT_EQ(copy->GetAnalyzer().GetSoundType(), 2);
    EXPECT_EQ(copy->GetAnalyzer().GetWindowSizeType(), 3);
    EXPECT_EQ(copy->GetAnalyzer().GetFrameCount(), 0);
    EXPECT_EQ(copy->GetViewMode(), CUIResynth::kViewModeResidual);
    EXPECT_FALSE(copy->IsAnalysisRunning());
    EXPECT_FALSE(copy->IsCacheValid());

    // The copy drawn in the list and deleted; the original goes on with its analysis.
    copy->x = 0;
    copy->y = 330;
    GUIObject* held = mHead->AddObject(std::move(pasted));
    mHead->Redraw();
    mHead->RemoveObject(held).reset();
    for (int i = 0; i < 2000 && mView->IsAnalysisRunning(); ++i)
        Idle();
    EXPECT_FALSE(mView->IsAnalysisRunning());
    EXPECT_TRUE(DataSet().HasData());
    EXPECT_STREQ(DataSet().GetName(), "User\\copy.wav.ord");
}

TEST_F(ResynthView, AnalyzeImageImportsTheBitmapAndShowsIt)
{
    // "Analyze image..." with a 64 x 32 picture: the part holds 64 frames named after the
    // picture, the view fits them across the width and shows them.
    const std::string path = mFolder.Root() + "/sky.bmp";
    const std::vector<uint8_t> bmp = MakeBmp(64, 32, 24, [](int px, int py) {
        return Rgb{static_cast<uint8_t>(4 * px), static_cast<uint8_t>(8 * py), 200};
    });
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    ScriptedFileDialogs dialogs;
    dialogs.QueueChoice(path);
    ASSERT_EQ(mView->GetContextMenu(At(300, 100)), CUIResynth::kMenuView);
    mView->OnMenuCommand(0, 8);
    ASSERT_TRUE(DataSet().HasData());
    EXPECT_EQ(DataSet().GetFrameCount(), 64);
    EXPECT_STREQ(DataSet().GetName(), "User\\sky.ord");
    EXPECT_NEAR(mView->GetAxes().secondsPerPixel / (64 * DataSet().GetFrameDuration() / 634.0), 1.0,
                1e-6);
    EXPECT_EQ(mView->GetAxes().startTime, 0.0);
    EXPECT_GT(LitDisplayPixels(), 100);
}

TEST_F(ResynthView, DisplaysSpanTheirWidthAndFollowTheTimeAxisForAnyLength)
{
    // Tones of 1.0, 2.2 and 7 s in frames of 256 samples, whose 1 kHz partial sounds from the
    // middle of the sound to its end: fitted to the width, the partial's line in the sine and
    // pan spectra runs from the time axis's middle to the display's right edge, and the
    // residual, band and waterfall displays reach that edge too (within 4 pixels each).
    constexpr double kFrameSeconds = 256.0 / 44100.0;
    const int32_t right = kViewX + 636;
    for (const double seconds : {1.0, 2.2, 7.0}) {
        const int frames = static_cast<int>(std::lround(seconds / kFrameSeconds));
        CResynator& r = DataSet();
        r.SetSampleRate(44100.0f);
        r.Allocate(frames, 4, 1000.0f, static_cast<float>(kFrameSeconds), "User\\Tone.ord");
        for (int k = 1; k < 4; ++k)
            r.InitPartial(k);
        for (int f = 0; f < frames; ++f) {
            for (int k = 1; k < 4; ++k)
                r.SetPartialPoint(1000.0f * static_cast<float>(k),
                                  f < frames / 2 && k == 1 ? -100.0f : -6.0f, 0.0f, k, f);
            r.SetFrameLevel(0.5f, f);
            for (int b = 0; b < r.GetFFTSize() / 2; ++b)
                r.SetResidualValue(0.05f, b, f);
        }
        for (int k = 1; k < 4; ++k) {
            r.ClosePartial(k);
            r.SetPartialBase(k, 1000.0f * static_cast<float>(k), 0.0f);
        }
        r.RebuildBandEnvelopes();
        r.SetHasData(true);
        r.SetChanged();

        // The rows of the 1 kHz partial (about 12 pixels above the bottom).
        const GUIRect band{kViewX + 2, kViewY + 260, kViewX + 636, kViewY + 272};
        const auto litColumns = [&](const GUIRect& area, int32_t& first, int32_t& last) {
            const Picture p = Surface(area);
            first = -1;
            last = -1;
            for (int32_t col = 0; col < p.width; ++col)
                for (int32_t row = 0; row < p.height; ++row) {
                    const uint8_t* px = p.At(col, row);
                    if ((px[0] | px[1] | px[2]) > 24) {
                        if (first < 0)
                            first = area.left + col;
                        last = area.left + col;
                        break;
                    }
                }
        };
        for (int32_t mode : {2, 4}) {
            mView->SetViewMode(mode);
            mHead->Redraw();
            int32_t first = 0, last = 0;
            litColumns(band, first, last);
            EXPECT_NEAR(last, right - 1, 4) << seconds << " s, mode " << mode;
            // The pan spectrum draws silent frames too.
            if (mode == 2) {
                EXPECT_NEAR(first, kViewX + 2 + 317, 4) << seconds << " s";
            }
        }
        // The residual and band displays fill whole columns; the waterfall's one row (the 1 kHz
        // partial at -6 dB) lies about 99 pixels below the display's top, under its outline.
        const struct
        {
            int32_t mode;
            GUIRect area;
        } displays[] = {
            {3, GUIRect{kViewX + 2, kViewY + 20, kViewX + 636, kViewY + 278}},
            {7, GUIRect{kViewX + 2, kViewY + 20, kViewX + 636, kViewY + 278}},
            {10, GUIRect{kViewX + 2, kViewY + 116, kViewX + 636, kViewY + 124}},
        };
        for (const auto& d : displays) {
            mView->SetViewMode(d.mode);
            mHead->Redraw();
            int32_t first = 0, last = 0;
            litColumns(d.area, first, last);
            EXPECT_GE(last, right - 1 - 4) << seconds << " s, mode " << d.mode;
        }
    }
}
