// The resynthesis voices of one block: each sounding voice reads its data set at its play
// position and turns every partial into a pitch, a level and a pan (brightness, spectral filter,
// partial LFO pan, blur); then its noise spectrum, every second block, and its noise hop.
//
// Audio thread, once per block inside the control-rate update; no allocation. The whole stage
// runs with the floating-point unit set to truncation, restored on exit; the band filters'
// shaping it sets up runs in the list builder's pass, rounded the same way.
#include "engine/Engine.h"

#include "engine/FloatVector.h"
#include "engine/ParamNames.h"
#include "engine/PartialPass.h"
#include "engine/SpectralFilter.h"
#include "engine/TLParameter.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {
enum EPlayMode
{
    kOneShot = 0,
    kLoop = 1,
    kAlternate = 2,
    kLoopRelease = 3,
    kAlternateRelease = 4
};

constexpr float kHalfPi = 1.57079633f;
constexpr double kPiDouble = std::numbers::pi;
// Semitones between a key and the data set's root key beyond which the time rate is already 0 or
// infinite in float: the rate's repeated multiplication stops there, whatever root key a file
// brought.
constexpr int kMaxKeyDistance = 4096;

float Clamp(float x, float lo, float hi)
{
    if (!(x >= lo)) // NaN lands on the lower bound
        return lo;
    return x > hi ? hi : x;
}
} // namespace

void CEngine::RenderResynthVoices()
{
    const ScopedRoundingMode truncation(RoundingMode::TowardZero);
    for (const int v : SoundingVoices()) {
        const int p = Data.VoicePart[v];
        RenderResynthVoice(v, p);
    }
}

void CEngine::RenderResynthVoice(int v, int p)
{
    VoiceRecord& voice = Data.Voices[v];
    const EngineWord* V = Data.ValueRow[p];
    const CResynator& d = DataSets[p];
    const auto source = [&](int slot) { return VoiceSource(voice, V[slot].i); };
    const float sampleRate = static_cast<float>(TLParameter.SampleRate());

    // 1. Balance of partials and noise.
    const float balance = V[kParamRNoise].f * kHalfPi;
    voice.PartialGain = FastCosF(balance);
    voice.NoiseGain = std::pow(10.0f, 5.0f * V[kParamLevel].f) * FastSinF(balance) * 16.0f;

    // 2. Partial count and the partial LFOs.
    int n = V[kParamPartials].i;
    if (n <= 0 || n >= kEnginePartials)
        n = kEnginePartials - 1;

    // 3. Play position.
    const int32_t frames = d.GetFrameCount();
    const float T = static_cast<float>(frames) * d.GetFrameDuration();

    // The time rate, keyed to the data set's root key: each semitone multiplies it by u.
    float rate = V[kParamTime].f;
    const float u = std::exp2((2.0f * V[kParamPositionKey].f - 1.0f) / 12.0f);
    int64_t delta = static_cast<int64_t>(voice.Key) - (static_cast<int64_t>(d.GetRootKey()) + 60);
    const bool below = delta < 0;
    if (below)
        delta = -delta;
    if (delta > kMaxKeyDistance)
        delta = kMaxKeyDistance;
    float power = 1.0f;
    for (int64_t i = 0; i < delta; ++i)
        power *= u;
    rate = below ? rate / power : rate * power;

    const bool held = voice.KeyHeld != 0 || Data.PartStates[p].SustainPedal == 1;
    float pos = voice.PlayPosition;
    if (!(pos > 0.0f))
        pos = 0.0f;
    const float loopStart = V[kParamLoopStart].f * T;
    const float loopEnd = V[kParamLoopLength].f * (T - loopStart) + loopStart;
    float direction = voice.PlayDirection;
    switch (V[kParamPlayMode].i) {
    case kOneShot: direction = 1.0f; break;
    case kLoop:
    case kLoopRelease:
        if (held || V[kParamPlayMode].i == kLoopRelease) {
            if (pos > loopEnd)
                pos = loopStart;
            direction = 1.0f;
        }
        break;
    case kAlternate:
    case kAlternateRelease:
        if (held || V[kParamPlayMode].i == kAlternateRelease) {
            if (pos >= loopEnd)
                direction = -1.0f;
            if (loopStart >= pos)
                direction = 1.0f;
        }
        break;
    default: direction = 1.0f; break;
    }
    voice.PlayDirection = direction;
    if (pos > T)
        pos = T;
    voice.PlayPosition = rate * direction * TLParameter.MsPerBlock() * 0.001f + pos;

    // Read position, modulated by envelope 2 and the position source.
    float P = V[kParamPositionADSR].f * voice.Env[1].Value * T + T * V[kParamPosition].f + pos +
              source(kParamSourcePosition) * V[kParamPositionControl].f * T;
    if (P > T)
        P = T;
    if (!(P >= 0.0f))
        P = 0.0f;

    // Frame rows and weights. A data set without frames (T = 0) reads no rows at all.
    const bool rows = frames > 0 && T > 0.0f && std::isfinite(T);
    CResynator::PlaybackPosition at;
    if (rows) {
        float x = static_cast<float>(frames) * P / T;
        x = Clamp(x, 0.0f, static_cast<float>(frames));
        int32_t A = static_cast<int32_t>(x);
        float w1 = x - static_cast<float>(A);
        float w0 = 1.0f - w1;
        if (A + 1 >= frames) {
            A = frames - 2;
            w0 = 0.0f;
            w1 = 1.0f;
        }
        at.frameA = A < 0 ? 0 : A;
        at.frameB = frames == 1 ? 0 : A + 1;
        at.w0 = w0;
        at.w1 = w1;
        voice.FrameIndex = at.frameA;
    } else {
        at.frameA = at.frameB = 0;
        at.w0 = 1.0f;
        at.w1 = 0.0f;
        voice.FrameIndex = -1; // names no frame
    }

    // 4. Blur; the first block of a note takes the new values at once.
    float blurLevel = V[kParamBlurA].f;
    float blurPitch = V[kParamBlurF].f;
    if (voice.NewNote != 0)
        blurLevel = blurPitch = 1.0f;

    // 5. Brightness: 0.09 * b level units per octave, pivoting one octave above the fundamental.
    const float bright = Clamp(
        source(kParamSourceBright) * V[kParamAmountBright].f + V[kParamBright].f, -1.0f, 1.0f);
    const float tilt = 1.44f * bright;
    const float offset = -0.12f - tilt * 0.0625f;

    // 6. Filter settings.
    const float referencePitch = static_cast<float>(d.GetReferenceLogFreq());
    const int32_t type = V[kParamFilterType].i;
    const float width = V[kParamBandwidth].f * V[kParamBandwidth].f * 0.25f;
    const float cutoff = V[kParamCutoffADSR].f * voice.Env[2].Value + V[kParamCutoff].f +
                         source(kParamSourceCutoff) * V[kParamCutoffControl].f +
                         (1.0f - V[kParamCutoffKey].f) * 0.4375f +
                         V[kParamCutoffKey].f * voice.Pitch;
    const float fc = type == CSpectralFilter::kPoleZero
                         ? std::exp2(16.0f * cutoff) / 65536.0f * 44100.0f / sampleRate
                         : TLParameter.Pitch(cutoff);
    const float fr = TLParameter.Pitch(0.78125f);
    const float morph = Clamp(
        V[kParamAmountMorph].f * source(kParamSourceMorph) + V[kParamBandwidth].f, 0.0f, 1.0f);

    CSpectralFilter filter;
    filter.SetTables(TLParameter);
    filter.Begin(type, cutoff, width, V[kParamResonance].f, V[kParamSlope].f, fc);

    // 7. Pole-zero pairs, morphed between sets A and B.
    if (V[kParamPZCount].i >= 1) {
        const int q = V[kParamPZCount].i > CSpectralFilter::kMaxPairs ? CSpectralFilter::kMaxPairs
                                                                      : V[kParamPZCount].i;
        const float K = fc / fr;
        const float Nz = 20000.0f / (sampleRate * 0.5f);
        double zr[CSpectralFilter::kMaxPairs], zi[CSpectralFilter::kMaxPairs];
        double pr[CSpectralFilter::kMaxPairs], pi[CSpectralFilter::kMaxPairs];
        float poleFrequency[CSpectralFilter::kMaxPairs];
        const bool display = v == DisplayVoice;
        for (int j = 0; j < q; ++j) {
            float g = morph * V[kParamZeroB + 2 * j].f + (1.0f - morph) * V[kParamZeroA + 2 * j].f;
            if (0.0015f < g && g < 0.95f) {
                g = g * Nz * K;
                if (g > 0.98f)
                    g = 0.98f;
            } else {
                g = g * Nz;
            }
            const float rho = morph * V[kParamZeroB + 2 * j + 1].f +
                              (1.0f - morph) * V[kParamZeroA + 2 * j + 1].f;
            zr[j] = rho * std::cos(kPiDouble * g);
            zi[j] = rho * std::sin(kPiDouble * g);

            const float h =
                (1.0f - morph) * V[kParamPoleA + 2 * j].f + morph * V[kParamPoleB + 2 * j].f;
            float H = h * Nz;
            if (h < 1.0f)
                H = H * K;
            if (H > 0.9f)
                H = 0.9f;
            const float sigma = (1.0f - morph) * V[kParamPoleA + 2 * j + 1].f +
                                morph * V[kParamPoleB + 2 * j + 1].f;
            pr[j] = sigma * std::cos(kPiDouble * H);
            pi[j] = sigma * std::sin(kPiDouble * H);
            poleFrequency[j] = H;

            if (display) {
                FilterDisplay.ZeroRadius[j].store(rho, std::memory_order_relaxed);
                FilterDisplay.ZeroFreq[j].store(g / Nz, std::memory_order_relaxed);
                FilterDisplay.PoleRadius[j].store(sigma, std::memory_order_relaxed);
                FilterDisplay.PoleFreq[j].store(H / Nz, std::memory_order_relaxed);
            }
        }
        if (display)
            FilterDisplay.CutoffScale.store(K, std::memory_order_relaxed);
        filter.SetPoleZero(q, zr, zi, pr, pi, poleFrequency);
    }

    if (type == CSpectralFilter::kInverse) {
        const float shift =
            (V[kParamCutoff].f - 0.3125f + V[kParamCutoffADSR].f * voice.Env[2].Value +
             source(kParamSourceCutoff) * V[kParamCutoffControl].f +
             (voice.Pitch - referencePitch) * V[kParamCutoffKey].f * 4.0f) *
            -0.5f;
        filter.SetInverse(rows ? &d : nullptr, at.frameA, at.frameB, at.w0, at.w1, shift);
    }

    // 8. Partials 1 .. n - 1. The band filters (and no filter) are set up here and run in one
    // vector pass over the partials with the list builder's; the other types partial by partial.
    const bool banded = type == CSpectralFilter::kLowPass || type == CSpectralFilter::kHighPass ||
                        type == CSpectralFilter::kAntiResonance || type < 0 ||
                        type > CSpectralFilter::kPoleZero;
    if (banded) {
        ShapePartials(v, n, at, rows, tilt, offset, blurLevel, blurPitch,
                      type == CSpectralFilter::kHighPass ? 1 : (type < 0 || type > 8 ? -1 : type),
                      filter);
    } else {
        PartialLfos[v].Process(n, V[kParamPartialDepth].f);
        ShapePartialsOneByOne(v, n, at, rows, tilt, offset, blurLevel, blurPitch, filter);
    }

    // 9. Noise spectrum and hop.
    if (voice.NoiseGain < 0.01f) {
        NoiseReadPos[v] = 0;
        std::memset(NoiseOut[v], 0, sizeof(NoiseOut[v]));
        return;
    }
    const bool ownParity =
        (static_cast<uint32_t>(Data.ResetBlocks) & 1u) == (static_cast<uint32_t>(v) & 1u);
    if (!ownParity && voice.NewNote == 0)
        return; // the voice plays the second half of its last hop

    // With R Key 1 the residual follows the played pitch; with 0 it stays where it was recorded.
    const float scale = std::exp2(16.0f * (referencePitch - voice.Pitch) * V[kParamRKey].f);
    float* noiseMemory = NoiseMemory[v];
    alignas(16) float change[kNoiseBins];
    bool replace = false;
    filter.NoiseBins(BinPitch, change, kNoiseBins, replace);
    alignas(16) float residual[kNoiseBins];
    if (rows && !replace && d.HasData() && d.GetResidualRow(at.frameA) != nullptr) {
        // Eight bins at a time where the path has it; the groups it leaves, bin by bin.
        static_assert(kNoiseBins % 8 == 0 && kNoiseBins / 8 <= 32);
        const int32_t last = d.GetFrameCount() - 1;
        ResidualBands bands;
        bands.RowA = d.GetResidualRow(at.frameA);
        bands.RowB = d.GetResidualRow(at.frameA < last ? at.frameA + 1 : last);
        bands.Half = d.GetFFTSize() / 2;
        bands.Scale = scale;
        bands.W0 = at.w0;
        bands.W1 = at.w1;
        bands.Count = kNoiseBins;
        bands.Out = residual;
        const uint32_t left = bands.Half > 1 ? ReadResidualBands(KernelPath, bands) : ~0u;
        for (int g = 0; g < kNoiseBins / 8; ++g)
            if ((left >> g) & 1u)
                for (int j = 8 * g; j < 8 * g + 8; ++j)
                    residual[j] = d.GetResidualBand(scale, j, at.w0, at.frameA, at.w1);
    } else {
        for (int j = 0; j < kNoiseBins; ++j)
            residual[j] =
                !rows ? 0.0f
                      : (replace ? 0.1f : d.GetResidualBand(scale, j, at.w0, at.frameA, at.w1));
    }
    if (NoiseBinScale != 1.0f) {
        // The spectrum above is on the bins of 44.1 kHz; at another rate each bin of ours
        // takes the energy of the part of them it covers, so the noise keeps its frequencies
        // and its level (nothing is left above 22,050 Hz).
        const float ratio = NoiseBinScale;
        alignas(16) float rebinned[kNoiseBins];
        for (int j = 0; j < kNoiseBins; ++j) {
            // Bin j spans (j + 0.5 .. j + 1.5) x ratio in units of the 44.1 kHz spacing, where
            // bin i of 44.1 kHz spans i + 0.5 .. i + 1.5.
            const float lo = (static_cast<float>(j) + 0.5f) * ratio;
            const float hi = (static_cast<float>(j) + 1.5f) * ratio;
            const int first = std::max(0, static_cast<int>(lo - 1.5f));
            const int last = std::min(kNoiseBins - 1, static_cast<int>(hi - 0.5f));
            float energy = 0.0f;
            for (int i = first; i <= last; ++i) {
                const float overlap = std::min(hi, static_cast<float>(i) + 1.5f) -
                                      std::max(lo, static_cast<float>(i) + 0.5f);
                if (overlap > 0.0f)
                    energy += residual[i] * residual[i] * overlap;
            }
            rebinned[j] = std::sqrt(energy);
        }
        std::memcpy(residual, rebinned, sizeof(residual));
    }
    // The level changes to gains, blurred into the voice's noise spectrum.
    static_assert(kNoiseBins % 16 == 0);
    NoiseBlur blur;
    blur.Change = change;
    blur.Residual = residual;
    blur.Memory = noiseMemory;
    blur.Spectrum = voice.NoiseSpectrum;
    blur.Blur = blurLevel;
    blur.Count = kNoiseBins;
    BlurNoiseBins(KernelPath, blur);
    SynthesizeResidual(v);
}

void CEngine::ShapePartialsOneByOne(int v, int n, const CResynator::PlaybackPosition& at, bool rows,
                                    float tilt, float offset, float blurLevel, float blurPitch,
                                    CSpectralFilter& filter)
{
    VoiceRecord& voice = Data.Voices[v];
    const CResynator& d = DataSets[Data.VoicePart[v]];
    const int32_t type = filter.Type();
    float blendPitch[kEnginePartials];
    float blendLevel[kEnginePartials];
    float blendPan[kEnginePartials];
    if (rows) {
        d.BlendFrame(at, blendPitch, blendLevel, blendPan, n);
    } else {
        const float* basePitch = d.GetBasePitches();
        const float* stretch = d.GetStretchOffsets();
        for (int k = 1; k < n; ++k) {
            blendPitch[k] = basePitch[k] + stretch[k];
            blendLevel[k] = -1.0f;
            blendPan[k] = 0.0f;
        }
    }
    // The inverse filter draws the levels from the envelopes: the data set's own levels are
    // replaced where it has them.
    if (type == CSpectralFilter::kInverse && rows && d.HasData() &&
        d.GetLevelRow(at.frameA) != nullptr) {
        const int limit = d.GetPartialCount() < n ? d.GetPartialCount() : n;
        for (int k = 1; k < limit; ++k)
            blendLevel[k] = -0.12f;
    }

    // Pan, pitch, brightness, then the filter over the whole row, then blur: each pass runs four
    // partials at a time with the same arithmetic, partial by partial, as one loop would.
    const float* lfo = PartialLfos[v].value;
    float* levelMemory = LevelMemory[v];
    float* pitchMemory = PitchMemory[v];
    float* partialPitch = voice.PartialPitch;
    float* partialPan = voice.PartialPan;
    alignas(16) float level[kEnginePartials];
    alignas(16) float absolute[kEnginePartials];
    const bool sparse = n < 16;
    const float voicePitch = voice.Pitch;
    fvec::ForEach(1, n, [&]<typename V>(int k) {
        const V pitch = fvec::Load<V>(blendPitch + k);
        // High partials (above 1.6 octaves over the reference, by last block's pitch) and all
        // partials of a sparse voice take their pan from the partial LFOs.
        const V lfoPan = fvec::Load<V>(lfo + k);
        V pan = fvec::Load<V>(blendPan + k);
        pan = sparse
                  ? lfoPan
                  : fvec::Select(fvec::Load<V>(partialPitch + k) > fvec::Set<V>(0.1f), lfoPan, pan);
        fvec::Store(partialPan + k, pan * fvec::Set<V>(0.5f));
        fvec::Store(partialPitch + k, pitch);
        fvec::Store(level + k, fvec::Set<V>(tilt) * pitch + fvec::Set<V>(offset) +
                                   fvec::Load<V>(blendLevel + k));
        fvec::Store(absolute + k, fvec::Set<V>(voicePitch) + pitch);
    });
    filter.Partials(level, absolute, 1, n);
    fvec::ForEach(1, n, [&]<typename V>(int k) {
        const V memory = fvec::Load<V>(levelMemory + k);
        const V blurred = memory + (fvec::Load<V>(level + k) - memory) * fvec::Set<V>(blurLevel);
        fvec::Store(levelMemory + k, blurred);
        fvec::Store(voice.PartialLevel + k, blurred);
        const V pitchBefore = fvec::Load<V>(pitchMemory + k);
        const V pitch =
            pitchBefore + (fvec::Load<V>(partialPitch + k) - pitchBefore) * fvec::Set<V>(blurPitch);
        fvec::Store(pitchMemory + k, pitch);
        fvec::Store(partialPitch + k, pitch);
    });
}

void CEngine::ShapePartials(int v, int n, const CResynator::PlaybackPosition& at, bool rows,
                            float tilt, float offset, float blurLevel, float blurPitch, int band,
                            const CSpectralFilter& filter)
{
    VoiceRecord& voice = Data.Voices[v];
    const int p = Data.VoicePart[v];
    const CResynator& d = DataSets[p];
    CMultiLFO& lfo = PartialLfos[v];
    float depth = Data.ValueRow[p][kParamPartialDepth].f;
    // The partial LFO bank's own limits; slot 0 is advanced here, the rest in the pass.
    lfo.Process(1, depth);
    if (depth > 1.0f)
        depth = 1.0f;
    else if (!(depth >= -1.0f))
        depth = -1.0f;

    PartialShaping& in = mPendingShaping[v];
    in = PartialShaping{};
    in.LfoPhase = lfo.phase;
    in.LfoRate = lfo.rate;
    in.LfoValue = lfo.value;
    in.LfoDepth = depth;
    in.Stretch = d.GetStretchOffsets();
    in.BasePitch = d.GetBasePitches();
    in.AboveLevel = -1.0f;
    if (rows) {
        const int count = n < CResynator::kPlayedSlots ? n : CResynator::kPlayedSlots;
        if (d.HasData() && d.GetLevelRow(at.frameA) != nullptr &&
            d.GetLevelRow(at.frameB) != nullptr) {
            in.Rows = true;
            in.Held = std::max(1, std::min(count, static_cast<int>(d.GetPartialCount())));
            in.PitchA = d.GetPitchRow(at.frameA);
            in.PitchB = d.GetPitchRow(at.frameB);
            in.LevelA = d.GetLevelRow(at.frameA);
            in.LevelB = d.GetLevelRow(at.frameB);
            in.PanA = d.GetPanRow(at.frameA);
            in.PanB = d.GetPanRow(at.frameB);
            in.W0 = at.w0;
            in.W1 = at.w1;
            in.Fundamental = d.GetFundamentalOffset();
        } else {
            in.AboveLevel = CResynator::kNoDataLevel;
        }
    }
    in.PartialPitch = voice.PartialPitch;
    in.PartialLevel = voice.PartialLevel;
    in.PartialPan = voice.PartialPan;
    in.LevelMemory = LevelMemory[v];
    in.PitchMemory = PitchMemory[v];
    in.Count = n;
    in.Sparse = n < 16;
    in.VoicePitch = voice.Pitch;
    in.Tilt = tilt;
    in.Offset = offset;
    in.BlurLevel = blurLevel;
    in.BlurPitch = blurPitch;
    in.Filter = band;
    in.Cutoff = filter.Cutoff();
    in.Width = filter.Width();
    in.Resonance = filter.Resonance();
    in.Slope = filter.Slope();
    // The list builder shapes the partials in its own pass over them (the stage's rounding goes
    // with the set-up).
    mShapingPending[v] = true;
}
