// The engine frame: construction, initialisation, reset, voice initialisation and the render chain.
#include "engine/Engine.h"

#include "engine/FloatVector.h"

#include "engine/ParamNames.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {
// First state of each part's noise generator.
constexpr uint32_t kNoiseSeed = 37913u;
// State of the engine's generator at every reset: the state a fresh instance's generator had
// reached when a host chose its first program after opening (four resets of eight voices drawn
// before it), so that every program keeps the sound it has had when chosen that way.
constexpr uint32_t kResetSeed = 2299305985u;

// The phases a reset draws. The generator restarts from kResetSeed at every reset and draws
// 4,096 phases for each voice it resets, voice after voice, so the n-th voice of a reset always
// gets the same phases: they are drawn once a process, with the generator's state after each
// voice, and a reset copies them instead of drawing them again.
struct ResetPhaseTable
{
    float Phase[kEngineVoices][kEngineUnison][kEnginePartials];
    uint32_t StateAfter[kEngineVoices + 1];
};

const ResetPhaseTable& ResetPhases()
{
    static ResetPhaseTable table;
    static const bool built = [] {
        CRandom random(kResetSeed);
        table.StateAfter[0] = random.State();
        for (int n = 0; n < kEngineVoices; ++n) {
            // Drawn partial by partial, copy by copy, as InitVoice draws them.
            for (int k = 0; k < kEnginePartials; ++k)
                for (int c = 0; c < kEngineUnison; ++c)
                    table.Phase[n][c][k] =
                        static_cast<float>(random.Next()) / static_cast<float>(kRandomMax);
            table.StateAfter[n + 1] = random.State();
        }
        return true;
    }();
    (void)built;
    return table;
}

void SetLanes(KernelLane& lane, float value)
{
    for (float& x : lane.v)
        x = value;
}
} // namespace

CEngine::CEngine()
{
    // Data, filters, effect stages, data sets, FFT object, partial LFOs and limiter are built as
    // members; the stages learn the engine's rate and block.
    FillLookupTables();
    PrepareEffects();

    SamplesPerTick = 229.6875f;
    TempoLfoFactor = static_cast<float>(16777216.0 * kEngineBlockSize / SamplesPerTick);
    TempoRatio = 1.0f;
    for (int p = 0; p < kEngineParts; ++p) {
        PartBusy[p].store(0);
        PartActive[p] = 0;
        PartMeter[p].store(0.0f, std::memory_order_relaxed);
    }
    Limiter.setThresh(-1.0);

    std::memset(PartMix, 0, sizeof(PartMix));
    MasterUsed = 0;
    Master[0] = Master[1] = 0.0f;
    ReverbInput[0] = ReverbInput[1] = 0.0f;
    EffectPair[0] = EffectPair[1] = 0.0f;
    OscillatorCount.store(0, std::memory_order_relaxed);

    std::memset(static_cast<void*>(&Kernel), 0, sizeof(Kernel));
    SetLanes(Kernel.HalfBlock, kEngineBlockSize / 2);
    SetLanes(Kernel.Pi, kKernelPi);
    SetLanes(Kernel.ThreePiHalf, kKernelThreePiHalf);
    SetLanes(Kernel.TwoPi, kKernelTwoPi);
    SetLanes(Kernel.PiHalf, kKernelPiHalf);
    SetLanes(Kernel.Two, 2.0f);
    SetLanes(Kernel.MinusTwo, -2.0f);
    for (int i = 0; i < 6; ++i)
        SetLanes(Kernel.CosCoef[i], kKernelCosCoef[i]);
    SetLanes(Kernel.MinusPiHalf, kKernelMinusPiHalf);
    SetLanes(Kernel.MinusPi, kKernelMinusPi);
    for (int i = 0; i < 5; ++i)
        SetLanes(Kernel.SinCoef[i], kKernelSinCoef[i]);
    std::memset(static_cast<void*>(&ListLanes), 0, sizeof(ListLanes));

    for (int i = 0; i < kNoiseBins; ++i)
        BinPitch[i] = static_cast<float>(std::log2((i + 1) * 256.0) / 16.0);

    std::memset(PartAccumulator, 0, sizeof(PartAccumulator));
    ForwardPlan = nullptr;
    BackwardPlan = nullptr;
    std::memset(NoiseWindow, 0, sizeof(NoiseWindow));
    std::memset(TransformBuffer, 0, sizeof(TransformBuffer));
    std::memset(TransformInput, 0, sizeof(TransformInput));
    for (uint32_t& state : NoiseGenerator)
        state = kNoiseSeed;
    std::memset(NoiseOut, 0, sizeof(NoiseOut));
    std::memset(NoiseReadPos, 0, sizeof(NoiseReadPos));
    std::memset(LevelMemory, 0, sizeof(LevelMemory));
    std::memset(PitchMemory, 0, sizeof(PitchMemory));
    std::memset(NoiseMemory, 0, sizeof(NoiseMemory));
    DisplayVoice = -1;
    FilterDisplay.Clear(true);
    ShownVoiceCount.store(Data.VoiceCount, std::memory_order_relaxed);
    for (int v = 0; v < kEngineVoices; ++v) {
        ShownVoicePart[v].store(-1, std::memory_order_relaxed);
        ShownVoiceFrame[v].store(-1, std::memory_order_relaxed);
    }

    // The reset phases are drawn here, on the thread that builds the first engine of a process.
    ResetPhases();
    // Each partial-LFO bank draws from its own generator.
    for (int v = 0; v < kEngineVoices; ++v)
        PartialLfos[v].Seed(static_cast<unsigned>(v) + 1u);
    // The noise plans are made here, on the thread that builds the engine, never in a render.
    CreatePlans();
}

CEngine::~CEngine()
{
    ReleaseAnalysisTables();
}

void CEngine::Init()
{
    Data.Reset();
    BeginOscillatorList();
    EndOscillatorList();
    InitAnalysisTables();
    Limiter.initRuntime();
    PublishView();
}

void CEngine::InitVoice(int v)
{
    if (v < 0 || v >= kEngineVoices)
        return;
    ClearVoice(v);
    // Drawn partial by partial, copy by copy.
    VoiceOscillators& bank = Data.OscillatorBank[v];
    for (int k = 0; k < kEnginePartials; ++k)
        for (int c = 0; c < kEngineUnison; ++c)
            bank.Phase[c][k] = static_cast<float>(Random.Next()) / static_cast<float>(kRandomMax);
}

void CEngine::ClearVoice(int v)
{
    VoiceRecord& voice = Data.Voices[v];
    std::memset(static_cast<void*>(&voice), 0, sizeof(voice));
    for (float& level : voice.PartialLevel)
        level = -1.0f;

    VoiceOscillators& bank = Data.OscillatorBank[v];
    std::memset(static_cast<void*>(&bank), 0, sizeof(bank));
    NoiseReadPos[v] = 0;
    std::memset(NoiseOut[v], 0, sizeof(NoiseOut[v]));
    // The blur memories: a note's first block glides from them by a factor of exactly 1, which
    // still leaves the last bit of each level to what the voice played before.
    std::memset(LevelMemory[v], 0, sizeof(LevelMemory[v]));
    std::memset(PitchMemory[v], 0, sizeof(PitchMemory[v]));
    std::memset(NoiseMemory[v], 0, sizeof(NoiseMemory[v]));
    // The voice's partial LFOs start their draws anew, so a reset voice plays as a fresh one.
    PartialLfos[v].Seed(static_cast<unsigned>(v) + 1u);
}

void CEngine::Reset(int part)
{
    // One part only: part 0 is reset for -1 and for 0 alike.
    const int p = 0;
    (void)part;

    // Every effect stage: its lines and memories.
    ResetEffects();
    std::memset(PartMix[p], 0, sizeof(PartMix[p]));
    for (CBiQuad& filter : Equaliser)
        filter.Clear();
    Limiter.initRuntime();

    // The generators start again from their first seeds: the phases drawn below and the noise
    // and control-rate draws that follow depend on the program alone, never on how many resets
    // or program changes came before.
    NoiseGenerator[p] = kNoiseSeed;
    // The meter's schedule and its reading start again: together they decide when the part falls
    // silent after its last voice.
    Data.ResetBlocks = 0;
    PartMeter[p].store(0.0f, std::memory_order_relaxed);
    Data.ValueRow[p][kParamPeak].f = 0.0f;

    // Each voice reset as InitVoice does from a generator seeded with kResetSeed, its phases
    // copied from the table; the generator left where those draws leave it.
    const ResetPhaseTable& phases = ResetPhases();
    int drawn = 0;
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        if (part == -1 || Data.VoicePart[v] == part) {
            Data.VoiceState[v] = kVoiceFree;
            ClearVoice(v);
            std::memcpy(Data.OscillatorBank[v].Phase, phases.Phase[drawn],
                        sizeof(Data.OscillatorBank[v].Phase));
            ++drawn;
        }
    }
    Random.Seed(phases.StateAfter[drawn]);

    // The last list named the voices just reset: none of it plays any more.
    BeginOscillatorList();
    EndOscillatorList();
    Data.SmoothingCoefficient() = 1.0f;
    DisplayVoice = -1;
    FilterDisplay.Clear(false);
    PublishView();
}

void FilterDisplayData::Clear(bool withScale)
{
    if (withScale)
        CutoffScale.store(0.0f, std::memory_order_relaxed);
    for (int j = 0; j < 8; ++j) {
        PoleFreq[j].store(0.0f, std::memory_order_relaxed);
        ZeroFreq[j].store(0.0f, std::memory_order_relaxed);
        PoleRadius[j].store(0.0f, std::memory_order_relaxed);
        ZeroRadius[j].store(0.0f, std::memory_order_relaxed);
    }
}

void CEngine::PublishView()
{
    const int v = DisplayVoice;
    FilterShown.store(v >= 0 && v < kEngineVoices && Data.VoiceState[v] == 0 ? 1 : 0,
                      std::memory_order_relaxed);
    ShownVoiceCount.store(Data.VoiceCount, std::memory_order_relaxed);
    for (int k = 0; k < kEngineVoices; ++k) {
        const bool sounding = Data.VoiceState[k] < kVoiceFree;
        ShownVoicePart[k].store(sounding ? Data.VoicePart[k] : -1, std::memory_order_relaxed);
        ShownVoiceFrame[k].store(sounding ? Data.Voices[k].FrameIndex : -1,
                                 std::memory_order_relaxed);
    }
}

EngineWord CEngine::GetPartValue(int part, int slot) const
{
    if (!ValidPart(part) || slot < 0 || slot >= kPartParamCount)
        return EngineWord{.i = 0};
    return Data.ValueRow[part][slot];
}

void CEngine::SyncLfos(int part)
{
    if (!ValidPart(part))
        return;
    const bool sync1 = Data.ValueRow[part][kParamLFO1Sync].i == 1;
    const bool sync2 = Data.ValueRow[part][kParamLFO2Sync].i == 1;
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        if (Data.VoicePart[v] != part)
            continue;
        if (sync1)
            Data.Voices[v].LfoPhase[0] = 1 << 24;
        if (sync2)
            Data.Voices[v].LfoPhase[1] = 1 << 24;
    }
}

bool CEngine::BeginDataSetChange(int part)
{
    if (!ValidPart(part))
        return false;
    PartBusy[part].store(1, std::memory_order_seq_cst);
    // A block that entered before the flag was visible may still read the data set: wait until
    // it has left. Blocks that enter later see the flag and skip the part.
    const uint32_t seen = mBlockSequence.load(std::memory_order_seq_cst);
    if ((seen & 1u) == 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (mBlockSequence.load(std::memory_order_seq_cst) == seen) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void CEngine::EndDataSetChange(int part)
{
    if (ValidPart(part))
        PartBusy[part].store(0, std::memory_order_seq_cst);
}

void CEngine::PadOscillatorGroup()
{
    if (mListFill == 0)
        return;
    const int voice = Data.OscillatorVoice[mListFill - 1];
    const int part = Data.OscillatorPart[mListFill - 1];
    // kOscillatorListLimit is a multiple of four, so the padding always fits.
    while ((mListFill & 3) != 0) {
        Data.OscillatorSlots[mListFill] = kSilentSlot;
        Data.OscillatorVoice[mListFill] = voice;
        Data.OscillatorPart[mListFill] = part;
        ListLanes.Set(mListFill, Data.SilentOscillator);
        ++mListFill;
    }
}

void CEngine::EndOscillatorList()
{
    PadOscillatorGroup();
    OscillatorCount.store(mListFill, std::memory_order_relaxed);
}

void CEngine::StoreOscillatorState(int first, int end)
{
    const int32_t* slots = Data.OscillatorSlots;
    const int32_t* voices = Data.OscillatorVoice;
    // A group of four belongs to one voice; when it holds four neighbouring oscillators of one
    // copy (the usual case) it goes back whole, and so do sixteen when four groups in a row do.
    const Int4 step = {0, 1, 2, 3};
    for (int i = first; i < end; i += 4) {
        const int32_t slot = slots[i];
        VoiceOscillators& bank = Data.OscillatorBank[voices[i]];
        if (i + 16 <= end && slot >= 0 && slot % kEnginePartials + 15 < kEnginePartials) {
            Int4 same = {-1, -1, -1, -1};
            for (int g = 0; g < 16; g += 4) {
                Int4 s, u;
                std::memcpy(&s, slots + i + g, sizeof(s));
                std::memcpy(&u, voices + i + g, sizeof(u));
                same &= (s == slot + g + step) & (u == voices[i]);
            }
            if ((same[0] & same[1] & same[2] & same[3]) != 0) {
                std::memcpy(&bank.Phase[0][0] + slot, ListLanes.Phase + i, 16 * sizeof(float));
                std::memcpy(&bank.LeftGain[0][0] + slot, ListLanes.LeftGain + i,
                            16 * sizeof(float));
                std::memcpy(&bank.RightGain[0][0] + slot, ListLanes.RightGain + i,
                            16 * sizeof(float));
                i += 12;
                continue;
            }
        }
        if (i + 4 <= end && slot >= 0 && slots[i + 1] == slot + 1 && slots[i + 2] == slot + 2 &&
            slots[i + 3] == slot + 3 && slot / kEnginePartials == (slot + 3) / kEnginePartials) {
            fvec::Store(&bank.Phase[0][0] + slot, fvec::Load<Float4>(ListLanes.Phase + i));
            fvec::Store(&bank.LeftGain[0][0] + slot, fvec::Load<Float4>(ListLanes.LeftGain + i));
            fvec::Store(&bank.RightGain[0][0] + slot, fvec::Load<Float4>(ListLanes.RightGain + i));
            continue;
        }
        for (int j = i; j < i + 4 && j < end; ++j) {
            const int32_t s = slots[j];
            if (s < 0)
                continue;
            VoiceOscillators& own = Data.OscillatorBank[voices[j]];
            (&own.Phase[0][0])[s] = ListLanes.Phase[j];
            (&own.LeftGain[0][0])[s] = ListLanes.LeftGain[j];
            (&own.RightGain[0][0])[s] = ListLanes.RightGain[j];
        }
    }
}

void CEngine::UpdatePartActivity()
{
    for (int p = 0; p < kEngineParts; ++p) {
        if (Data.PartSlot[p] != p || PartActive[p] != 1)
            continue;
        // A delay or modulation effect that is switched on keeps the part: its tail sounds after
        // the last voice has gone, also before the meter has run twice after construction.
        const EngineWord* V = Data.ValueRow[p];
        bool keep = PartMeter[p].load(std::memory_order_relaxed) > 1e-7f ||
                    Data.PartStates[p].SustainPedal == 1 || V[kParamDelayOn].i != 0 ||
                    V[kParamMFxOn].i != 0;
        const int voices = VoiceLimit(Data.VoiceCount);
        for (int v = 0; v < voices && !keep; ++v)
            keep = Data.VoicePart[v] == p && Data.Voices[v].KeyHeld != 0;
        PartActive[p] = keep ? 1 : 0;
    }
}

void CEngine::Render(float* out)
{
    constexpr int n = kEngineBlockSize;

    // 1. Part activity; clear the buffers of every part handled.
    UpdatePartActivity();
    for (int p = 0; p < kEngineParts; ++p) {
        if (Data.PartSlot[p] != p)
            continue;
        std::memset(PartMix[p], 0, sizeof(PartMix[p]));
        std::memset(PartAccumulator[p], 0, sizeof(PartAccumulator[p]));
    }
    if (mTestSource != nullptr && Data.PartSlot[0] == 0) {
        mTestSource(mTestContext, PartMix[0], n);
        PartActive[0] = 1;
    }

    // 2. Oscillators, four list entries at a time over the block's list; consecutive groups of
    // one part are handed to the kernel together, on the widest path the processor has. The
    // kernel advances the lanes; their phases and gains then go back to the voices.
    const EKernelPath path = KernelPath;
    const int listed = OscillatorCount.load(std::memory_order_relaxed) & ~3;
    for (int i = 0; i < listed;) {
        const int q = Data.OscillatorPart[i];
        int end = i + 4;
        while (end < listed && Data.OscillatorPart[end] == q)
            end += 4;
        if (ValidPart(q)) {
            PartActive[q] = 1;
            RenderOscillatorList(path, nullptr, ListLanes, i, end - i, Kernel, PartAccumulator[q]);
            StoreOscillatorState(i, end);
        }
        i = end;
    }

    // 3. Noise of every sounding voice, centred, under the master level. The voice's amplitude
    // ramps sample by sample (a chain of additions, held at 1), so the block's gains are taken
    // first, in locals the stores into the mix cannot touch; the mix then runs four samples at a
    // time with the same arithmetic per sample.
    const float master = Data.GlobalValues[kGlobalMaster].f;
    for (const int v : SoundingVoices()) {
        const int q = Data.VoicePart[v];
        VoiceRecord& voice = Data.Voices[v];
        alignas(16) float gain[n];
        float amplitude = voice.Amplitude;
        const float increment = voice.AmplitudeIncrement;
        const float noiseGain = voice.NoiseGain;
        for (int f = 0; f < n; ++f) {
            gain[f] = 0.5f * (master * amplitude * noiseGain);
            amplitude += increment;
            if (amplitude > 1.0f)
                amplitude = 1.0f;
        }
        voice.Amplitude = amplitude;

        alignas(16) float noise[n];
        const int32_t start = NoiseReadPos[v];
        for (int f = 0; f < n; ++f)
            noise[f] = NoiseOut[v][(start + f) & 511];
        NoiseReadPos[v] = start + n;
        float* mix = PartMix[q];
        static_assert(n % 4 == 0);
        for (int f = 0; f < n; f += 4) {
            const Float4 x = fvec::Load<Float4>(gain + f) * fvec::Load<Float4>(noise + f);
            const Float4 low = __builtin_shufflevector(x, x, 0, 0, 1, 1);
            const Float4 high = __builtin_shufflevector(x, x, 2, 2, 3, 3);
            fvec::Store(mix + 2 * f, fvec::Load<Float4>(mix + 2 * f) + low);
            fvec::Store(mix + 2 * f + 4, fvec::Load<Float4>(mix + 2 * f + 4) + high);
        }
    }

    // 4. Per frame: lanes summed, equaliser, insert effects, volume and pan, reverb, limiter.
    for (int f = 0; f < n; ++f) {
        Master[0] = Master[1] = 0.0f;
        MasterUsed = 0;
        ReverbInput[0] = ReverbInput[1] = 0.0f;

        for (int p = 0; p < kEngineParts; ++p) {
            if (Data.PartSlot[p] != p || PartActive[p] != 1 ||
                PartBusy[p].load(std::memory_order_relaxed) != 0)
                continue;
            const float* lanes = PartAccumulator[p][f];
            float left = PartMix[p][2 * f] + ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
            float right = PartMix[p][2 * f + 1] + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
            left = Equaliser[2].Process(Equaliser[0].Process(left));
            right = Equaliser[3].Process(Equaliser[1].Process(right));

            EffectPair[0] = left + 1e-7f;
            EffectPair[1] = right + 1e-7f;
            ProcessDistortion();
            ProcessDelay(p);
            ProcessModEffect(p);

            const EngineWord* mix = Data.MixValues[p];
            const float oL = mix[kMixPan].f * mix[kMixLevel].f * EffectPair[0];
            const float oR = (1.0f - mix[kMixPan].f) * mix[kMixLevel].f * EffectPair[1];
            float& peak = Data.ValueRow[p][kParamPeak].f;
            if (oL * oL > peak)
                peak = oL * oL;
            if (oR * oR > peak)
                peak = oR * oR;

            // Only the master pair exists: every output selection ("Out 2" .. "Out 8" and any
            // stray value) is mixed into it, so a part never falls silent or indexes past it.
            Master[0] += oL;
            Master[1] += oR;
            MasterUsed = 1;
            ReverbInput[0] += mix[kMixReverb].f * oL;
            ReverbInput[1] += mix[kMixReverb].f * oR;
        }

        ProcessReverb();
        if (MasterUsed != 0)
            Limiter.Process(Master[0], Master[1]);
        out[2 * f] = Master[0];
        out[2 * f + 1] = Master[1];
    }

    // 5. A non-finite state never stays: what went non-finite is reset.
    if (!BlockFinite(out))
        RecoverNonFinite(out);
}
