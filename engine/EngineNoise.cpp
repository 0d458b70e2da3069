// The residual noise synthesis: FFTW plans, the noise window and the per-voice noise hops.
//
// Plans are made and destroyed on the user-interface thread under the process-wide FFTW lock;
// the audio thread only executes the backward plan on the engine's own buffers.
#include "engine/Engine.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kNoiseSize = 512;
constexpr int kNoiseHop = 256;
// The noise generator's phase: the state's low 23 bits as the mantissa of a float in [1, 2).
constexpr uint32_t kMantissaMask = 0x7FFFFFu;
constexpr uint32_t kOneBits = 0x3F800000u;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

void CEngine::CreatePlans()
{
    const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    // The input may be overwritten (every hop writes the whole spectrum anew): a plan that must
    // preserve its input can pick FFTW's buffered solver, which allocates scratch memory inside
    // every execute, on the audio thread.
    if (ForwardPlan == nullptr)
        ForwardPlan = fftwf_plan_r2r_1d(kNoiseSize, TransformBuffer, TransformInput, FFTW_R2HC,
                                        FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (BackwardPlan == nullptr)
        BackwardPlan = fftwf_plan_r2r_1d(kNoiseSize, TransformInput, TransformBuffer, FFTW_HC2R,
                                         FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
}

void CEngine::InitAnalysisTables()
{
    for (int v = 0; v < kEngineVoices; ++v)
    {
        NoiseReadPos[v] = 0;
        std::memset(NoiseOut[v], 0, sizeof(NoiseOut[v]));
    }
    CreatePlans();
    // Planning may have used the buffers as scratch.
    std::memset(TransformBuffer, 0, sizeof(TransformBuffer));
    std::memset(TransformInput, 0, sizeof(TransformInput));
    for (int i = 0; i < kNoiseSize; ++i)
    {
        const double s = std::sin(i * 0.006135923);
        NoiseWindow[i] = static_cast<float>(s * s);
    }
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

    // 1. Half-complex spectrum with one random phase per bin.
    float* X = TransformInput;
    X[0] = m[0];
    X[kNoiseHop] = 0.0f;
    uint32_t state = NoiseGenerator[p];
    for (int i = 1; i < kNoiseHop; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float u = std::bit_cast<float>(kOneBits | (state & kMantissaMask));
        const float phi = (u - 1.0f) * kTwoPi;
        X[i] = FastCosF(phi) * m[i];
        X[kNoiseSize - i] = FastSinF(phi) * m[i];
    }
    NoiseGenerator[p] = state;

    // 2. Unnormalised inverse transform into the transform buffer. Without a plan (an engine
    // that was never initialised) the hop is silent.
    if (BackwardPlan != nullptr)
        fftwf_execute(BackwardPlan);
    else
        std::memset(TransformBuffer, 0, sizeof(TransformBuffer));
    const float* y = TransformBuffer;

    // 3. Overlap-add, hop 256. The first hop of a note starts unwindowed on whatever tail the
    // voice still held.
    float* out = NoiseOut[v];
    const float* w = NoiseWindow;
    if (voice.NewNote != 0)
    {
        for (int i = 0; i < kNoiseHop; ++i)
            out[i] = y[i] / 64.0f + out[i + kNoiseHop];
    }
    else
    {
        for (int i = 0; i < kNoiseHop; ++i)
            out[i] = y[i] * w[i] / 64.0f + out[i + kNoiseHop];
    }
    for (int i = kNoiseHop; i < kNoiseSize; ++i)
        out[i] = y[i] * w[i] / 64.0f;

    // 4. In its own-parity block the voice plays the first half of the new hop, otherwise (a note
    // started on the other parity) the second half, so the schedule stays aligned.
    const bool ownParity =
        (static_cast<uint32_t>(Data.BlockCounter) & 1u) == (static_cast<uint32_t>(v) & 1u);
    NoiseReadPos[v] = ownParity ? 0 : 128;
}
