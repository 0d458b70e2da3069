// The synthesis engine: voices, oscillator bank, noise, equaliser, effects, reverb and limiter.
//
// Threads: ControlUpdate, Render and the voice operations run on the audio thread. Parameter
// conversion writes TargetRow/ValueRow from either thread. PartBusy is set by the user-interface
// thread around a data-set replacement (BeginDataSetChange / EndDataSetChange); nothing here
// allocates, locks or waits on the audio thread. The engine is over 6 MiB: heap only.
#pragma once

#include <atomic>
#include <cstdint>

#include <fftw3.h>

#include "common/func/SimpleLimit.h"
#include "engine/BiQuad.h"
#include "engine/Delay.h"
#include "engine/Distortion.h"
#include "engine/EngineData.h"
#include "engine/FastMath.h"
#include "engine/FFT.h"
#include "engine/ModEffect.h"
#include "engine/MultiLFO.h"
#include "engine/OscillatorKernel.h"
#include "engine/PartialPass.h"
#include "engine/Resynator.h"
#include "engine/Reverb.h"
#include "engine/TLParameter.h"
#include "platform/Random.h"

// What the pole-zero view of the editor reads: the display voice's filter. Written by the
// audio thread at every control block and read by the editor's thread, so every value is
// atomic; a reader may see values of two neighbouring blocks, which only the drawing uses.
struct FilterDisplayData
{
    std::atomic<float> CutoffScale;
    std::atomic<float> PoleFreq[8];
    std::atomic<float> ZeroFreq[8];
    std::atomic<float> PoleRadius[8];
    std::atomic<float> ZeroRadius[8];

    // Every value 0 (the filter's coordinates only, or the scale too).
    void Clear(bool withScale);
};

// Output selections of a part: only the master pair exists.
inline constexpr int kOutputMaster = 0;

class CSpectralFilter;

class CEngine
{
public:
    CEngine();
    virtual ~CEngine();

    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // Once, after construction (user-interface thread): data reset, noise tables, limiter.
    void Init();
    // Resets part `part` (or every part for -1): effect memories and lines, equaliser, limiter,
    // its voices, smoothing; the display voice.
    void Reset(int part);
    // One block of control-rate work (advances the block counter).
    void ControlUpdate();
    // Renders one engine block: kEngineBlockSize interleaved stereo frames into out.
    void Render(float* out);
    // Returns voice v to its idle contents (partial levels -1, random oscillator phases).
    void InitVoice(int v);
    // ValueRow slot of a part as a 32-bit value; 0 for an index outside the row.
    EngineWord GetPartValue(int part, int slot) const;
    // Restarts LFO 1 / LFO 2 of the part's voices whose sync mode is "MIDI".
    void SyncLfos(int part);

    // Data-set hand-over (user-interface thread): sets PartBusy and waits, bounded, until no
    // block that started before the flag was set is still rendering. Returns false when the wait
    // timed out (the caller still owns the busy flag and must call EndDataSetChange).
    bool BeginDataSetChange(int part);
    void EndDataSetChange(int part);
    // The render loop brackets every engine block (ControlUpdate + Render) with these (audio
    // thread), so that BeginDataSetChange knows when a block that may read a data set has ended.
    void EnterAudioBlock() { mBlockSequence.fetch_add(1, std::memory_order_seq_cst); }
    void LeaveAudioBlock() { mBlockSequence.fetch_add(1, std::memory_order_seq_cst); }

    // Oscillator list building (audio thread, inside BuildOscillatorList). AppendOscillator lists
    // copy `copy` of partial `partial` of a voice with the block's frequency and gain increments,
    // its phase and gains taken from the voice's oscillators, unless the list is full
    // (kOscillatorListLimit): then it answers false and the builder stops adding for this block.
    // PadOscillatorGroup fills the last group of four with SilentOscillator; EndOscillatorList
    // sets OscillatorCount. The render writes each listed oscillator's phase and gains back into
    // its voice's oscillators after the kernel has run.
    void BeginOscillatorList() { mListFill = 0; }
    bool AppendOscillator(int voice, int part, int partial, int copy, float frequency,
                          float leftIncrement, float rightIncrement)
    {
        if (mListFill >= kOscillatorListLimit)
            return false;
        const VoiceOscillators& bank = Data.OscillatorBank[voice];
        const int i = mListFill;
        Data.OscillatorSlots[i] = OscillatorSlot(partial, copy);
        Data.OscillatorVoice[i] = voice;
        Data.OscillatorPart[i] = part;
        ListLanes.Frequency[i] = frequency;
        ListLanes.Phase[i] = bank.Phase[copy][partial];
        ListLanes.LeftGain[i] = bank.LeftGain[copy][partial];
        ListLanes.LeftIncrement[i] = leftIncrement;
        ListLanes.RightGain[i] = bank.RightGain[copy][partial];
        ListLanes.RightIncrement[i] = rightIncrement;
        ++mListFill;
        return true;
    }
    void PadOscillatorGroup();
    void EndOscillatorList();
    int OscillatorListFill() const { return mListFill; }

    // The fast sine and cosine of the per-block loops (the same formulas as FastSin, FastCos).
    static float FastSinF(float x) { return FastSin(x); }
    static float FastCosF(float x) { return FastCos(x); }

    // Control-rate stages of ControlUpdate, in this order.
    void SmoothParameters();
    void UpdateLFOs();
    void UpdateVoices();
    void UpdateEnvelopes();
    void RenderResynthVoices();
    void BuildOscillatorList();
    void UpdateEffects();
    void UpdateMeters();
    // The voices a block renders, in voice order: not free, of a valid part that is switched on
    // and whose data set is not being replaced. Each voice is tested when the loop reaches it.
    struct SoundingVoiceIterator
    {
        const CEngine* engine;
        int voice;
        int end;
        int operator*() const { return voice; }
        SoundingVoiceIterator& operator++()
        {
            voice = engine->NextSoundingVoice(voice + 1, end);
            return *this;
        }
        bool operator!=(const SoundingVoiceIterator& other) const { return voice != other.voice; }
    };
    struct SoundingVoiceRange
    {
        SoundingVoiceIterator first, last;
        SoundingVoiceIterator begin() const { return first; }
        SoundingVoiceIterator end() const { return last; }
    };
    SoundingVoiceRange SoundingVoices() const
    {
        const int end = VoiceLimit(Data.VoiceCount);
        return {{this, NextSoundingVoice(0, end), end}, {this, end, end}};
    }
    // The first sounding voice from v on, or end.
    int NextSoundingVoice(int v, int end) const
    {
        while (v < end && !VoiceSounds(v))
            ++v;
        return v;
    }
    bool VoiceSounds(int v) const
    {
        const int p = Data.VoicePart[v];
        return ValidPart(p) && PartActive[p] == 1 &&
               PartBusy[p].load(std::memory_order_relaxed) == 0 && Data.VoiceState[v] < kVoiceFree;
    }
    // Noise synthesis. The plans are made by the constructor (user-interface thread, under the
    // process-wide FFTW lock); InitAnalysisTables clears the noise buffers, builds the window and
    // makes the plans only if they do not exist yet; the destructor releases them.
    void InitAnalysisTables();
    void ReleaseAnalysisTables(); // destroys the plans (engine destructor)
    void SynthesizeResidual(int v);
    // The effect chain, in its order: per sample, each part's distortion, delay and modulation
    // effect on EffectPair, then the reverb from ReverbInput into Master; each is one stage that
    // holds its own state (the members below). ClearEffects zeroes the lines of every stage;
    // ResetEffects (part of Reset) the lines and the memories.
    void ProcessDistortion();
    void ProcessDelay(int part);
    void ProcessModEffect(int part);
    void ProcessReverb();
    void ClearEffects();
    void ResetEffects();
    // A new sample rate for the engine's curves and its effect stages (user-interface thread,
    // while no block runs, like every parameter conversion that follows it).
    void SetSampleRate(double rate);
    // The guard at the end of Render: when a block's output is not finite, the voices and
    // effects whose state is not finite are reset (the limiter always) and the block is silenced.
    static bool BlockFinite(const float* out);
    void RecoverNonFinite(float* out);

    // Test hook: a deterministic source added into PartMix of part 0 at the start of every render,
    // so that tests can follow a known signal through the whole chain. Null in the product.
    using TestSource = void (*)(void* context, float* partMixInterleaved, int frames);
    void SetTestSource(TestSource source, void* context)
    {
        mTestSource = source;
        mTestContext = context;
    }

    // ---- state, in declaration order ----
    float SamplesPerTick; // clock tick length in samples (96 ticks per quarter note)
    float TempoLfoFactor; // 2^24 * EngineBlockSize / samples per tick
    float TempoRatio;
    std::atomic<int32_t> PartBusy[kEngineParts]; // 1 while the part's data set is replaced
    int32_t PartActive[kEngineParts];
    alignas(16) float PartMix[kEngineParts][512]; // interleaved L/R, 256 floats used
    int32_t MasterUsed;
    float Master[2];
    float ReverbInput[2];
    float EffectPair[2];
    // Written by the audio thread once a block, read by the editor's level meter.
    std::atomic<float> PartMeter[kEngineParts];

    CEngineData Data;

    // The effect stages.
    CDistortion Distortion[kEngineParts];
    CDelay Delay[kEngineParts];
    CModEffect ModEffect[kEngineParts];
    CReverb Reverb;

    // Entries of the last block's oscillator list (audio thread), read by the editor's readout.
    std::atomic<int32_t> OscillatorCount;
    CBiQuad Equaliser[4]; // low shelf L, low shelf R, high shelf L, high shelf R
    KernelBlock Kernel;
    alignas(16) float PartAccumulator[kEngineParts][kEngineBlockSize][8]; // 4 left, 4 right lanes
    OscillatorLanes ListLanes; // the oscillator list's state, contiguous, for the fast kernels
    // The vector path of the partial passes and the oscillator kernel: the widest this processor
    // has. Tests set a narrower one to compare the paths.
    EKernelPath KernelPath = BestKernelPath();
    CResynator DataSets[4]; // data set k belongs to part k; only 0 is played
    CFFT Fft;               // built and destroyed with the engine, not used by it

    // Noise synthesis tables.
    // ForwardPlan is real to half-complex, TransformBuffer into TransformInput; BackwardPlan is
    // FFTW's complex-to-real inverse of TransformInput, read as 257 complex values (Re Xk at 2k,
    // Im Xk at 2k + 1), into TransformBuffer. Both arrays start on a cache line, so the plans'
    // vector code applies.
    fftwf_plan ForwardPlan;
    fftwf_plan BackwardPlan;
    float NoiseWindow[512];
    alignas(64) float TransformBuffer[512];
    alignas(64) float TransformInput[514];
    uint32_t NoiseGenerator[kEngineParts];
    float NoiseOut[kEngineVoices][512];
    int32_t NoiseReadPos[kEngineVoices];
    float LevelMemory[kEngineVoices][kEnginePartials];
    float PitchMemory[kEngineVoices][kEnginePartials];
    float BinPitch[kNoiseBins];
    // The noise bins at the engine's rate: bin j sounds at (j + 1) * rate / 512 Hz; the noise
    // spectrum is read on the bins of 44.1 kHz and spread onto ours by energy. NoiseBinScale is
    // rate / 44,100.
    float NoiseBinScale = 1.0f;
    float NoiseMemory[kEngineVoices][kNoiseBins];
    CMultiLFO PartialLfos[kEngineVoices];
    SimpleLimit Limiter;
    int32_t DisplayVoice;
    FilterDisplayData FilterDisplay;
    // What the editor's thread reads of the voices, published by the audio thread at the end of
    // every control block (PublishView): whether the display voice sounds (its filter is then
    // to be shown), the voice count, and each voice's part and analysis frame (-1 when it does
    // not sound).
    std::atomic<uint8_t> FilterShown{0};
    std::atomic<int32_t> ShownVoiceCount{0};
    std::atomic<int32_t> ShownVoicePart[kEngineVoices];
    std::atomic<int32_t> ShownVoiceFrame[kEngineVoices];
    void PublishView();

    // The voice-phase generator (0..32767), one per engine.
    CRandom Random;
    // This engine's rate-dependent curves (pitch to phase step, modulation and envelope rates,
    // block duration), built for its own sample rate: instances at different rates in one
    // process never share them. Inside the engine's methods the name hides the process-wide
    // object, which keeps only the curves that do not depend on the rate for everyone else.
    CTLParameter TLParameter;

private:
    void UpdatePartActivity();
    // InitVoice without the phase draws: the voice's record, oscillators (phases 0), noise and
    // blur memories cleared, its partial LFOs' generator restarted.
    void ClearVoice(int v);
    // Phases and gains of list entries first .. end - 1 back into their voices' oscillators.
    void StoreOscillatorState(int first, int end);
    void FillLookupTables();
    // Tells every effect stage the engine's sample rate and block length.
    void PrepareEffects();
    void CreatePlans();
    // The noise bins' pitches and their reading of the residual for a sample rate.
    void SetNoiseBins(double rate);
    // The partials and the noise spectrum of one sounding voice (inside RenderResynthVoices).
    void RenderResynthVoice(int v, int p);
    // Partials 1 .. n - 1 of voice v from the frame position `at` (rows: the data set has frames
    // to read), with the block's brightness, blur and filter: for the band filters (band 0
    // low-pass, 1 high-pass, 4 antiresonance, -1 none) set up here and shaped by the list builder
    // in its pass over the voice's partials (ShapePendingPartials where it lists them otherwise);
    // for the other filters partial by partial, at once.
    void ShapePartials(int v, int n, const CResynator::PlaybackPosition& at, bool rows, float tilt,
                       float offset, float blurLevel, float blurPitch, int band,
                       const CSpectralFilter& filter);
    void ShapePartialsOneByOne(int v, int n, const CResynator::PlaybackPosition& at, bool rows,
                               float tilt, float offset, float blurLevel, float blurPitch,
                               CSpectralFilter& filter);

    // Shapes voice v's partials as set up by ShapePartials, if they still wait, with the
    // resynthesis stage's rounding (truncation).
    void ShapePendingPartials(int v);

    int mListFill = 0;
    // The band-filter shaping of each voice, set up by the resynthesis stage and run inside the
    // same block's list building (mShapingPending[v] until then).
    PartialShaping mPendingShaping[kEngineVoices];
    bool mShapingPending[kEngineVoices] = {};
    std::atomic<uint32_t> mBlockSequence{0}; // odd while a block runs
    TestSource mTestSource = nullptr;
    void* mTestContext = nullptr;
};

// Meter value -> display value 0..1 (0 at -64 dB and below, 1 at 0 dB).
float MeterToDisplay(float m);
