// The residual noise synthesis: FFTW plans, the noise window and the per-voice noise hops.
//
// Plans are made and destroyed on the user-interface thread under the process-wide FFTW lock;
// the audio thread only executes the backward plan on the engine's own buffers.
#include "engine/Engine.h"

#include "engine/FloatVector.h"

#include <cmath>
#include <cstring>

namespace {
constexpr int kNoiseSize = 512;
constexpr int kNoiseHop = 256;
// The noise generator's phase: the state's low 23 bits as the mantissa of a float in [1, 2).
constexpr uint32_t kMantissaMask = 0x7FFFFFu;
constexpr uint32_t kOneBits = 0x3F800000u;
constexpr float kTwoPi = 6.2831855f;

typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));

inline Lanes Select(Mask m, Lanes t, Lanes f)
{
    return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(t) & m) |
                                   (reinterpret_cast<Mask>(f) & ~m));
}

inline Lanes Broadcast(float x)
{
    return Lanes{x, x, x, x};
}

// FastCos and FastSin of n angles (n a multiple of four) in 0..2pi, four at a time. Their
// thresholds are formed here as FastMath forms them, so that they round alike in any mode.
void CosSin(const float* angle, float* cosine, float* sine, int n)
{
    const float halfPi = kFastHalfPi;
    const float pi = kFastPi;
    const Lanes cosFold = Broadcast(3.0f * halfPi);
    const Lanes twoPi = Broadcast(2.0f * pi);
    const Lanes lanesHalfPi = Broadcast(halfPi);
    const Lanes lanesMinusHalfPi = Broadcast(-halfPi);
    const Lanes lanesPi = Broadcast(pi);
    const Lanes lanesMinusPi = Broadcast(-pi);
    const Lanes one = Broadcast(1.0f);
    for (int i = 0; i < n; i += 4) {
        Lanes x;
        std::memcpy(&x, angle + i, sizeof(x));

        Lanes c = Select(x > cosFold, x - twoPi, x);
        const Mask upper = c > lanesHalfPi;
        const Lanes sign = Select(upper, -one, one);
        c = Select(upper, lanesPi - c, c);
        Lanes y = c * c;
        const Lanes cosValue = sign * (((((Broadcast(-2.605e-7f) * y + Broadcast(2.47609e-5f)) * y -
                                          Broadcast(0.0013888397f)) *
                                             y +
                                         Broadcast(0.04166664f)) *
                                            y -
                                        Broadcast(0.5f)) *
                                           y +
                                       one);
        std::memcpy(cosine + i, &cosValue, sizeof(cosValue));

        Lanes s = Select(x > lanesHalfPi, lanesPi - x, x);
        s = Select(s < lanesMinusHalfPi, lanesMinusPi - s, s);
        y = s * s;
        const Lanes sinValue =
            s *
            (((((Broadcast(-2.39e-8f) * y + Broadcast(2.7526e-6f)) * y - Broadcast(1.98409e-4f)) *
                   y +
               Broadcast(0.008333332f)) *
                  y -
              Broadcast(0.16666667f)) *
                 y +
             one);
        std::memcpy(sine + i, &sinValue, sizeof(sinValue));
    }
}
typedef uint32_t Words __attribute__((vector_size(16)));

// The noise generator's 255 steps from `state`: phases[i] = 2 pi times the fraction the state
// after step i holds in its low 23 bits, for i = 1..255, and phases[0] = 0. Returns the state
// after the last step.
uint32_t NoisePhases(uint32_t state, float* phases)
{
    constexpr uint32_t kMultiplier = 1664525u;
    constexpr uint32_t kIncrement = 1013904223u;
    constexpr int kLanes = 16;
    // The states after steps 1..16, and the multiplier and increment of sixteen steps at once.
    alignas(16) uint32_t first[kLanes];
    uint32_t s = state;
    uint32_t multiplier = 1u, increment = 0u;
    for (int i = 0; i < kLanes; ++i) {
        s = s * kMultiplier + kIncrement;
        first[i] = s;
        increment = increment * kMultiplier + kIncrement;
        multiplier *= kMultiplier;
    }
    Words lane[kLanes / 4];
    std::memcpy(lane, first, sizeof(lane));
    const Words stepMultiplier = {multiplier, multiplier, multiplier, multiplier};
    const Words stepIncrement = {increment, increment, increment, increment};
    const Words mantissa = {kMantissaMask, kMantissaMask, kMantissaMask, kMantissaMask};
    const Words oneBits = {kOneBits, kOneBits, kOneBits, kOneBits};
    const Lanes one = Broadcast(1.0f);
    const Lanes twoPi = Broadcast(kTwoPi);
    // Round r holds steps 16r + 1 .. 16r + 16; step i's phase goes to phases[i], and the last
    // round's sixteenth lane (step 256) is not taken.
    alignas(16) uint32_t states[kNoiseHop];
    alignas(16) float out[kNoiseHop];
    for (int base = 0; base < kNoiseHop; base += kLanes) {
        for (int q = 0; q < kLanes / 4; ++q) {
            const Lanes u = reinterpret_cast<Lanes>(oneBits | (lane[q] & mantissa));
            const Lanes phase = (u - one) * twoPi;
            std::memcpy(out + base + 4 * q, &phase, sizeof(phase));
            std::memcpy(states + base + 4 * q, &lane[q], sizeof(lane[q]));
            lane[q] = lane[q] * stepMultiplier + stepIncrement;
        }
    }
    phases[0] = 0.0f;
    std::memcpy(phases + 1, out, (kNoiseHop - 1) * sizeof(float));
    return states[kNoiseHop - 2]; // step 255
}
} // namespace

void CEngine::CreatePlans()
{
    const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    // The input may be overwritten (every hop writes the whole spectrum anew): a plan that must
    // preserve its input can pick FFTW's buffered solver, which allocates scratch memory inside
    // every execute, on the audio thread.
    if (ForwardPlan == nullptr)
        ForwardPlan = fftwf_plan_r2r_1d(kNoiseSize, TransformBuffer, TransformInput, FFTW_R2HC,
                                        FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    // The inverse is complex-to-real: FFTW's half-complex r2r inverse of this size runs about
    // five times slower. FFTW_ESTIMATE picks the same plan in every process (a measured plan
    // would be about 12 % faster but costs a quarter of a second of planning and may differ
    // from run to run, and with it the noise).
    if (BackwardPlan == nullptr)
        BackwardPlan =
            fftwf_plan_dft_c2r_1d(kNoiseSize, reinterpret_cast<fftwf_complex*>(TransformInput),
                                  TransformBuffer, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
}

void CEngine::InitAnalysisTables()
{
    for (int v = 0; v < kEngineVoices; ++v) {
        NoiseReadPos[v] = 0;
        std::memset(NoiseOut[v], 0, sizeof(NoiseOut[v]));
    }
    CreatePlans();
    // Planning may have used the buffers as scratch.
    std::memset(TransformBuffer, 0, sizeof(TransformBuffer));
    std::memset(TransformInput, 0, sizeof(TransformInput));
    for (int i = 0; i < kNoiseSize; ++i) {
        const double s = std::sin(i * 0.006135923);
        NoiseWindow[i] = static_cast<float>(s * s);
    }
}

void CEngine::SetNoiseBins(double rate)
{
    const double ratio = rate / 44100.0;
    for (int i = 0; i < kNoiseBins; ++i)
        BinPitch[i] = static_cast<float>(std::log2((i + 1) * 256.0 * ratio) / 16.0);
    NoiseBinScale = static_cast<float>(ratio);
}

void CEngine::ReleaseAnalysisTables()
{
    const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    if (ForwardPlan != nullptr)
        fftwf_destroy_plan(ForwardPlan);
    if (BackwardPlan != nullptr)
        fftwf_destroy_plan(BackwardPlan);
    ForwardPlan = nullptr;
    BackwardPlan = nullptr;
}

void CEngine::SynthesizeResidual(int v)
{
    if (v < 0 || v >= kEngineVoices)
        return;
    VoiceRecord& voice = Data.Voices[v];
    const int p = Data.VoicePart[v];
    if (p < 0 || p >= kEngineParts)
        return;
    const float* m = voice.NoiseSpectrum;

    // 1. Spectrum with one random phase per bin. The generator runs first, sixteen steps at a
    // time in independent lanes (a step of sixteen is again a linear congruence, so every lane
    // yields exactly the state the one-step recurrence would); then the cosine and sine of the
    // phases four bins at a time, with selects where FastCos and FastSin branch (the phases are
    // random, so branches would be mispredicted half the time). The arithmetic is theirs,
    // operation for operation, in the stage's rounding mode.
    alignas(16) float phases[kNoiseHop];
    NoiseGenerator[p] = NoisePhases(NoiseGenerator[p], phases);
    alignas(16) float cosines[kNoiseHop];
    alignas(16) float sines[kNoiseHop];
    CosSin(phases, cosines, sines, kNoiseHop);
    // Four bins at a time, interleaved into the transform's real and imaginary parts.
    static_assert(kNoiseHop % 4 == 0);
    float* X = TransformInput;
    for (int i = 0; i < kNoiseHop; i += 4) {
        const Float4 magnitude = fvec::Load<Float4>(m + i);
        const Float4 re = fvec::Load<Float4>(cosines + i) * magnitude;
        const Float4 im = fvec::Load<Float4>(sines + i) * magnitude;
        fvec::Store(X + 2 * i, __builtin_shufflevector(re, im, 0, 4, 1, 5));
        fvec::Store(X + 2 * i + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
    }
    X[0] = m[0];
    X[1] = 0.0f;
    X[2 * kNoiseHop] = 0.0f;
    X[2 * kNoiseHop + 1] = 0.0f;

    // 2. Unnormalised inverse transform into the transform buffer. Without a plan (an engine
    // that was never initialised) the hop is silent.
    if (BackwardPlan != nullptr)
        fftwf_execute(BackwardPlan);
    else
        std::memset(TransformBuffer, 0, sizeof(TransformBuffer));
    const float* y = TransformBuffer;

    // 3. Overlap-add, hop 256. The first hop of a note starts unwindowed on whatever tail the
    // voice still held.
    // Four samples at a time: the compiler cannot tell the engine's arrays apart, so it would
    // leave these loops sample by sample.
    float* out = NoiseOut[v];
    const float* w = NoiseWindow;
    const Float4 scale = fvec::Set<Float4>(64.0f);
    if (voice.NewNote != 0) {
        for (int i = 0; i < kNoiseHop; i += 4)
            fvec::Store(out + i, fvec::Load<Float4>(y + i) / scale +
                                     fvec::Load<Float4>(out + i + kNoiseHop));
    } else {
        for (int i = 0; i < kNoiseHop; i += 4)
            fvec::Store(out + i, fvec::Load<Float4>(y + i) * fvec::Load<Float4>(w + i) / scale +
                                     fvec::Load<Float4>(out + i + kNoiseHop));
    }
    for (int i = kNoiseHop; i < kNoiseSize; i += 4)
        fvec::Store(out + i, fvec::Load<Float4>(y + i) * fvec::Load<Float4>(w + i) / scale);

    // 4. In its own-parity block the voice plays the first half of the new hop, otherwise (a note
    // started on the other parity) the second half, so the schedule stays aligned.
    const bool ownParity =
        (static_cast<uint32_t>(Data.ResetBlocks) & 1u) == (static_cast<uint32_t>(v) & 1u);
    NoiseReadPos[v] = ownParity ? 0 : 128;
}
