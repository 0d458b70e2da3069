// The effects through the plug-in's host parameters: delay settings made by setParameter reach
// the rendered output, and an effect switched off by the host leaves the signal dry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ParamNames.h"
#include "params/ParamsFixture.h"

namespace {
// One impulse into the part mix of the second rendered engine block (the first makes the part
// active, so that the block preparation has run for the effects before the impulse arrives).
struct Impulse
{
    int calls = 0;
    static void Fill(void* context, float* mix, int /*frames*/)
    {
        auto* self = static_cast<Impulse*>(context);
        if (++self->calls == 2)
            mix[0] += 0.25f;
    }
};

class HostEffects : public ParamsFixture
{
protected:
    // Sets part parameter k to a stored value through the host's normalised call.
    void SetStored(int k, float stored) { Set(k, stored / Params().GetPartInfo(k)->scale); }

    // Renders frames of output (left channel) with the impulse routed through part 0.
    std::vector<float> RenderImpulse(size_t frames)
    {
        CEngine& engine = mSynth->GetEngine();
        FeedPartZero(engine, &Impulse::Fill, &mImpulse);
        std::vector<float> left, l(256), r(256);
        float* outputs[2] = {l.data(), r.data()};
        while (left.size() < frames) {
            mEffect->processReplacing(mEffect, nullptr, outputs, 256);
            left.insert(left.end(), l.begin(), l.end());
        }
        engine.SetTestSource(nullptr, nullptr);
        return left;
    }

    Impulse mImpulse;
};

// Positions of the samples above a threshold, each local run counted once.
std::vector<size_t> Peaks(const std::vector<float>& x, float threshold)
{
    std::vector<size_t> peaks;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold && (peaks.empty() || i > peaks.back() + 64))
            peaks.push_back(i);
    return peaks;
}
} // namespace

TEST_F(HostEffects, DelaySetThroughTheHostEchoesAtItsLength)
{
    for (int k : {kParamDistOn, kParamMFxOn, kParamReverbOn})
        SetStored(k, 0);        // distortion, modulation and reverb off
    SetStored(kParamEQLow, 64); // flat equaliser
    SetStored(kParamEQHigh, 64);
    SetStored(kParamDelayOn, 1);
    SetStored(kParamDelayType, 0); // stereo
    SetStored(kParamDelayMIDI, 0); // free-running
    SetStored(kParamDelay1, 40);
    SetStored(kParamDelay2, 40);
    SetStored(kParamDelayFeedback, 0);
    SetStored(kParamDelayLevel, 128);
    SetStored(kParamDelayCutoff, 128);
    const size_t length = static_cast<size_t>(Data().ValueRow[0][kParamDelay1].f * 32768.0f + 1.0f);
    const auto left = RenderImpulse(length + 4096);
    const auto peaks = Peaks(left, 0.05f);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[1] - peaks[0], length);
}

TEST_F(HostEffects, SwitchedOffDelayLeavesOneImpulse)
{
    for (int k : {kParamDistOn, kParamDelayOn, kParamMFxOn, kParamReverbOn})
        SetStored(k, 0);
    SetStored(kParamEQLow, 64);
    SetStored(kParamEQHigh, 64);
    const auto left = RenderImpulse(20000);
    EXPECT_EQ(Peaks(left, 0.05f).size(), 1u);
}
