// Test rig of the resynthesis view: a plug-in instance switched on in a fresh data folder, its
// editor open without a parent window, a view placed at a known corner, small fixture data sets
// written into the part's data set, sound files and pictures.
#pragma once

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/gfx/GLBitmap.h"
#include "editor/UIResynth.h"
#include "engine/Engine.h"
#include "engine/Resynator.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UnifiedDC.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/PictureSnapshot.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"
#include "support/TempDataFolder.h"

namespace resynview {

constexpr int kRate = 44100;
// The view's corner in the window, and its rectangle's size (it covers the axes).
constexpr int32_t kViewX = 10;
constexpr int32_t kViewY = 10;
constexpr int32_t kViewWidth = 680;
constexpr int32_t kViewHeight = 305;

// A harmonic tone: eight harmonics of f0 at 1/k amplitude, so the fundamental is the strongest.
inline std::vector<float> HarmonicTone(double f0, double seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i) {
        double v = 0;
        for (int k = 1; k <= 8; ++k)
            v +=
                0.35 / k * std::sin(2 * std::numbers::pi * k * f0 * static_cast<double>(i) / kRate);
        out[i] = static_cast<float>(v);
    }
    return out;
}

// A 16-bit mono WAV file; false when it could not be written.
inline bool WriteWav(const std::string& path, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return true;
}

// A small data set: `frames` frames of 10 ms and `slots` slots (slot 0 unused) of harmonics of
// 220 Hz with a little vibrato, fading over time, panned across, over a falling residual.
inline void FillFixture(CResynator& r, int frames, int slots, float sampleRate)
{
    r.SetSampleRate(sampleRate);
    r.Allocate(frames, slots, 220.0f, 0.01f, "User\\Fixture.ord");
    r.SetSampleRate(sampleRate);
    for (int k = 1; k < slots; ++k)
        r.InitPartial(k);
    for (int f = 0; f < frames; ++f) {
        for (int k = 1; k < slots; ++k) {
            const float hz = 220.0f * static_cast<float>(k) *
                             (1.0f + 0.01f * std::sin(0.3f * static_cast<float>(f)));
            const float db = -6.0f - 5.0f * static_cast<float>(k) -
                             30.0f * static_cast<float>(f) / static_cast<float>(frames);
            r.SetPartialPoint(hz, db,
                              std::sin(static_cast<float>(k) + 0.1f * static_cast<float>(f)), k, f);
        }
        r.SetFrameLevel(0.5f, f);
        for (int b = 0; b < r.GetFFTSize() / 2; ++b)
            r.SetResidualValue(0.05f * std::exp(-static_cast<float>(b) / 40.0f) *
                                   static_cast<float>(1 + f % 5),
                               b, f);
    }
    for (int k = 1; k < slots; ++k) {
        r.ClosePartial(k);
        r.SetPartialBase(k, 220.0f * static_cast<float>(k), 0.0f);
    }
    r.RebuildBandEnvelopes();
    r.ComputeWeights();
    r.SetHarmonic(true);
    r.SetHasData(true);
    r.SetChanged();
}

class ResynthViewRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRig.Open(static_cast<float>(kRate), 512));
        mEffect = mRig.Effect();
        mSynth = &mRig.Synth();
        ASSERT_EQ(SpineTestHost::Dispatch(mEffect, effEditOpen), 1);
        mHead = mSynth->GetEditorHost()->GetViewManager();
        ASSERT_NE(mHead, nullptr);
        mView = AddView();
    }
    void TearDown() override
    {
        if (mEffect != nullptr) {
            SpineTestHost::Dispatch(mEffect, effEditClose);
            mRig.Close();
        }
    }

    // A new view at the rig's corner, shown on every page.
    CUIResynth* AddView()
    {
        std::unique_ptr<GUIObject> object = CreateGUIObject("RSYN");
        object->x = kViewX;
        object->y = kViewY;
        object->width = kViewWidth;
        object->height = kViewHeight;
        object->Setup();
        return static_cast<CUIResynth*>(mHead->AddObject(std::move(object)));
    }

    CResynator& DataSet() { return mSynth->GetEngine().DataSets[0]; }
    void Idle() { SpineTestHost::Dispatch(mEffect, effEditIdle); }
    static GUIPoint At(int32_t vx, int32_t vy) { return GUIPoint{kViewX + vx, kViewY + vy}; }

    // The drawing surface inside r (window pixels).
    Picture Surface(const GUIRect& r)
    {
        Picture p;
        const CGLBitmap* surface = mHead->GetRenderer()->GetSurface();
        p.width = r.Width();
        p.height = r.Height();
        p.bgr.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
        for (int32_t row = 0; row < p.height; ++row)
            for (int32_t col = 0; col < p.width; ++col) {
                const uint8_t* px = surface->PixelAddress(r.left + col, r.top + row);
                uint8_t* out = p.At(col, row);
                if (px != nullptr)
                    std::copy(px, px + 3, out);
            }
        return p;
    }
    Picture ViewPicture() { return Surface(mView->GetRect()); }
    // Pixels of the display that are not black.
    int LitDisplayPixels()
    {
        const Picture p = Surface(GUIRect{kViewX + 2, kViewY + 20, kViewX + 636, kViewY + 278});
        int lit = 0;
        for (size_t i = 0; i + 2 < p.bgr.size(); i += 3)
            lit += (p.bgr[i] | p.bgr[i + 1] | p.bgr[i + 2]) > 24 ? 1 : 0;
        return lit;
    }
    // Sends one MIDI message.
    void Midi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        mRig.SendMidi({{status, data1, data2}});
    }

    TempDataFolder mFolder;
    TestSynth mRig;
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
    GUIHead* mHead = nullptr;
    CUIResynth* mView = nullptr;
};

} // namespace resynview
