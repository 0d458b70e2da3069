// One part's resynthesis data set: frames of partial levels, pitches and pans, a residual
// spectrum per frame, per-slot base tables, band envelopes, and the body of the .ord file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

// Log-frequency unit: log2(f * 131072 / 44100) / 16, so one octave is 1/16 and one semitone
// 1/192. Frequencies at or below 0 Hz give exactly -10.
double HzToLogFreq(double hz);
// The frequency in Hz whose log-frequency is a + HzToLogFreq(b).
double ShiftedFrequency(double a, double b);

// Pitch of A4 (440 Hz) and one semitone in the log-frequency unit, as the engine stores them.
constexpr double kLogFreqA4 = 0.64705709;
constexpr double kLogFreqSemitone = 0.00520833;
// 44100 / 131072: the frequency whose log-frequency is 0.
constexpr double kLogFreqBaseHz = 0.336456298828125;

// Level unit: decibels / 100; an amplitude at or below 0 is -1 (silence, -100 dB).
float AmplitudeToLevel(double amplitude);

class OSFile;

// The pen's settings, passed with every stroke call: time radius (s), frequency radius (Hz),
// amount (-1..1) and two values that are kept and not used.
struct PenToolSettings
{
    float timeRadius = 0.08f;
    float frequencyRadius = 500.0f;
    float amount = 0.2f;
    float reserved[2] = {};
};

// The pen's five switches; flag 1 not 0 selects the brushes' add mode (else set mode). The
// others are kept and not used.
struct PenToolFlags
{
    std::uint8_t flag[5] = {};
};

// Sequential little-endian reader over an open file. A read that finds fewer bytes than asked
// fills the rest with zeros, so a cut file reads as zeros from the cut on.
class CSpectrumFileReader
{
public:
    // Reads from the file's current position; Remaining() starts at the bytes left to its end.
    explicit CSpectrumFileReader(std::FILE* file);

    std::uint64_t Remaining() const { return mRemaining; }
    void ReadBytes(std::span<std::uint8_t> out);
    void Skip(std::uint64_t count);
    std::uint8_t U8();
    std::int32_t I32();
    float F32();

private:
    std::FILE* mFile;
    std::uint64_t mRemaining;
};

class CResynator
{
public:
    static constexpr int kMaxPartials = 512; // slots per frame, slot 0 included and unused
    static constexpr int kPlayedSlots = 511; // slots 1..510 are rendered
    // Level given to every slot of a data set without data during playback.
    static constexpr float kNoDataLevel = -0.9f;
    static constexpr int kBands = 60;     // bands of the spectral envelopes
    static constexpr int kNameSize = 128; // name buffer, at most 127 characters
    static constexpr int kDefaultFFTSize = 512;
    // Limits a file's counts must keep before anything is allocated.
    static constexpr int kMaxFFTSize = 16384;
    static constexpr std::int32_t kMaxFrames = 1 << 20;

    // .ord file layout.
    static constexpr int kHeaderSize = 160;
    static constexpr int kCurrentVersion = 201;
    static constexpr std::size_t kFixedBodySize = 12388; // fields before the cells
    static constexpr std::size_t kSlotTableFloats = 512 * 6;

    CResynator();
    virtual ~CResynator();
    CResynator(const CResynator&) = delete;
    CResynator& operator=(const CResynator&) = delete;

    // --- Construction, allocation and clearing (user-interface thread) ---

    // Replaces every layer by new ones of frames x partials (partials limited to 1..512, frames
    // to at least 1): levels -1, pitches, pans, frame levels, band envelopes and residual 0.
    // Derives root key and fine tune from the reference frequency. Clears has data.
    void Allocate(std::int32_t frames, std::int32_t partials, float reference, float frameDuration,
                  const char* name);
    // Resets one slot's base tables and fill position; without layers first allocates 512 frames.
    void InitPartial(int slot);
    // Empty state: 4 frames of 1 s, no data, no layers; the name stays; undo files deleted.
    void Clear();
    void SetName(const char* text);

    // --- Writers used by the imports ---
    void SetPartialBase(int slot, float frequency, float secondFrequency);
    void SetPartialPoint(float frequency, float levelDb, float pan, int slot, std::int32_t frame);
    void ClosePartial(int slot);
    void SetPartialFrequency(float frequency, int slot, std::int32_t frame);
    void SetPartialLevel(float amplitude, int slot, std::int32_t frame);
    void SetPartialPan(float pan, int slot, std::int32_t frame);
    void SetFrameLevel(float amplitude, std::int32_t frame);
    void SetResidualValue(float magnitude, int bin, std::int32_t frame);
    void ClearResidual();
    void Normalize();
    void NormalizeResidual();
    void RebuildBandEnvelopes();
    void SetRootKey(int semitones);
    void SetFineTune(int cents);
    void UpdateReference();
    void ApplyStretch(float amount);
    void ComputeWeights();
    void UpdatePartialBases();
    void MakeHarmonic(CResynator* target);
    void MakeWavetable(CResynator* target);
    // Marks the data set as holding frames (the imports call it when they are done).
    void SetHasData(bool on) { mHasData = on ? 1 : 0; }
    // Tells the view to redraw the data set (read and cleared by TakeChanged).
    void SetChanged() { mChanged = 1; }
    void SetHarmonic(bool on) { mHarmonic = on ? 1 : 0; }
    void SetSampleRate(float rate) { mSampleRate = rate; }

    // --- Readers (playback on the audio thread reads rows; the view uses the getters) ---

    // Row of a layer for one frame (partial count floats), or null when the frame is outside
    // 0..frame count - 1 or the layer does not exist.
    const float* GetPitchRow(std::int32_t frame) const;
    const float* GetLevelRow(std::int32_t frame) const;
    const float* GetPanRow(std::int32_t frame) const;
    const float* GetResidualRow(std::int32_t frame) const;

    int GetRootKey() const { return mRootKey; }
    int GetFineTune() const { return mFineTune; }
    std::int32_t FrameAtTime(double seconds) const;
    float GetPartialPitch(int slot, std::int32_t frame) const;
    // Refreshes the cached fundamental as a side effect, hence not const.
    float GetPartialFrequency(int slot, std::int32_t frame);
    float GetPartialLevel(int slot, std::int32_t frame) const;
    float GetPartialPan(int slot, std::int32_t frame) const;
    float GetFrameLevel(std::int32_t frame) const;
    float GetResidualValue(int bin, std::int32_t frame) const;
    float GetResidualLevel(int bin, std::int32_t frame) const;
    float GetResidualBand(float scale, int bin, float w0, std::int32_t frameA, float w1) const;
    float GetBandEnvelope(std::int32_t frame, float logFreq) const;
    float GetGlobalEnvelope(float logFreq) const;
    bool TakeChanged();

    // Where a voice at `seconds` reads: rows A and B blended with weights w0 and w1.
    struct PlaybackPosition
    {
        std::int32_t frameA = 0;
        std::int32_t frameB = 0;
        float w0 = 1.0f;
        float w1 = 0.0f;
    };
    PlaybackPosition GetPlaybackPosition(double seconds) const;
    // Blends slots 1..count-1 (count at most 511) at a playback position into pitch (relative to
    // the reference), level and pan; slot 0 is left alone. No allocation: audio-thread safe.
    void BlendFrame(const PlaybackPosition& at, float* pitch, float* level, float* pan,
                    int count) const;

    bool HasData() const { return mHasData != 0; }
    bool IsHarmonic() const { return mHarmonic != 0; }
    const char* GetName() const { return mName; }
    std::int32_t GetFrameCount() const { return mFrameCount; }
    std::int32_t GetPartialCount() const { return mPartialCount; }
    std::int32_t GetFFTSize() const { return mFftSize; }
    std::int32_t GetFFTOrder() const { return mFftOrder; }
    float GetSampleRate() const { return mSampleRate; }
    float GetFundamental() const { return mFundamental; }
    float GetReference() const { return mReference; }
    double GetReferenceLogFreq() const { return HzToLogFreq(mReference); }
    float GetFundamentalOffset() const { return mFundamentalOffset; }
    float GetFrameDuration() const { return mFrameDuration; }
    // Per-slot tables, 512 entries each.
    const float* GetBaseFrequencies() const { return mBaseFrequency; }
    const float* GetStretchOffsets() const { return mStretchOffset; }
    const float* GetBasePitches() const { return mBasePitch; }
    const float* GetBaseRatios() const { return mBaseRatio; }
    const float* GetSecondRatios() const { return mSecondRatio; }
    const float* GetWeights() const { return mWeight; }
    const float* GetGlobalEnvelopeTable() const { return mGlobalEnvelope; }

    // --- The .ord file body ---

    // Appends the 160-byte header of the current version.
    static void WriteHeader(std::vector<std::uint8_t>& out);
    // Appends the current-version body (everything after the header).
    void WriteBody(std::vector<std::uint8_t>& out) const;
    // True when the header names a resynthesis file ("RESY" and "N" at bytes 8..12).
    static bool AcceptHeader(std::span<const std::uint8_t> header);
    static int HeaderVersion(std::span<const std::uint8_t> header);
    // Body readers, the reader standing just after the header. Each checks the counts against
    // the fixed limits and the bytes left in the file before changing anything: a body that fails
    // is refused (false) and the data set stays as it was.
    bool ReadCurrent(CSpectrumFileReader& in, const char* name);
    bool ReadV200(CSpectrumFileReader& in, const char* name);
    bool ReadV100(CSpectrumFileReader& in, const char* name, std::int32_t quads,
                  std::int32_t partials);

    // --- Pen tools of the resynthesis view (user-interface thread) ---
    // A stroke is BeginStroke, any number of ContinueStroke and one EndStroke, at times in seconds
    // and frequencies in Hz. Each move applies the tool to the stretch between the previous and
    // the new position, widened by the settings' radii; cells change in place while voices may
    // read them. Layers: 2 partial levels (pitches for the time ramp), 3 residual, 4 pan. Tools:
    // 1 brush in a band, 2 brush over the whole range, 3 time ramp, 4 cross ramp. Other codes
    // edit nothing. The first pen-down after a load writes an undo snapshot.
    static constexpr int kLayerPartials = 2;
    static constexpr int kLayerResidual = 3;
    static constexpr int kLayerPan = 4;
    static constexpr int kToolBandBrush = 1;
    static constexpr int kToolWideBrush = 2;
    static constexpr int kToolTimeRamp = 3;
    static constexpr int kToolCrossRamp = 4;
    void BeginStroke(int layer, int tool, float time, float frequency,
                     const PenToolSettings& settings, const PenToolFlags& flags);
    void ContinueStroke(int layer, int tool, float time, float frequency,
                        const PenToolSettings& settings, const PenToolFlags& flags);
    void EndStroke(int layer, int tool, float time, float frequency,
                   const PenToolSettings& settings, const PenToolFlags& flags);
    // One tool pass over the current segment at a stroke phase (0 first move, 1 later moves,
    // 2 pen-up). wholeRange: 0 for tool 1, 1 for tool 2.
    void ApplyBrush(int layer, int phase, int wholeRange);
    void ApplyTimeRamp(int layer, int phase);
    void ApplyCrossRamp(int layer, int phase);

    // --- Bitmap import (user-interface thread) ---
    // The bitmap open dialog, then ImportBitmap of the chosen file under its title. True when a
    // bitmap was imported; a cancelled dialog or an unreadable file leaves the data set as it was.
    bool OpenBitmap();
    // Rebuilds the data set from a .bmp read as a spectrogram (columns are frames, rows 0 Hz at
    // the bottom to half the sample rate at the top, brightness is level) on a 40 Hz harmonic grid
    // of 511 slots; the name becomes "User\<title>.ord". False, and nothing changed, when the file
    // is not a readable bitmap.
    bool ImportBitmap(const char* title, OSFile& file);

    // Undo snapshots "Undo\<name><nn>" of this data set: indices, writing and file removal. A
    // name that would leave the data folder writes and removes nothing.
    void ResetUndo();
    void SaveUndo();
    void DeleteUndoFiles();
    std::int32_t GetUndoOldest() const { return mUndoOldest; }
    std::int32_t GetUndoNext() const { return mUndoNext; }

    // The pen's working state, kept between strokes.
    struct PenStroke
    {
        std::int32_t phase = 2; // 0 after pen-down, 1 after the first move, 2 after pen-up
        float startFrequency = 0.0f, previousFrequency = 0.0f, currentFrequency = 0.0f;
        float startTime = 0.0f, previousTime = 0.0f, currentTime = 0.0f;
        float settings[5] = {};
        float flags[5] = {};
        std::uint8_t direction = 1; // 1 when the current time is later than the previous one
        float segmentStartTime = 0.0f, segmentEndTime = 0.0f;
        float segmentStartFrequency = 0.0f, segmentEndFrequency = 0.0f;
        std::int32_t beforePhase = 0, afterPhase = 0;
        std::int32_t firstFrame = 0, lastFrame = -1;
        std::int32_t firstInterior = 0, lastInterior = -1;
        float centreFrequency = 0.0f, runningTime = 0.0f;
        float frequencyStep = 0.0f, timeStep = 0.0f;
    };
    const PenStroke& GetStroke() const { return mStroke; }

private:
    struct BodyCounts;
    void StoreStrokeInput(float time, float frequency, const PenToolSettings& settings,
                          const PenToolFlags& flags);
    void RunTool(int layer, int tool, int phase);
    bool PrepareSegment();
    bool TakesPart(std::int32_t frame, int phase) const;
    bool InBand(double frequency, double centre) const;
    double BrushWeight(std::int32_t frame, double frequency, double centre, double running,
                       bool pan) const;
    void BrushLevel(int phase, int wholeRange);
    void BrushResidual(int phase, int wholeRange);
    void BrushPan(int phase, int wholeRange);
    void TimeRampPitch(int phase);
    void TimeRampResidual(int phase);
    void TimeRampPan(int phase);
    void CrossRampLevel(int phase);
    void CrossRampResidual(int phase);
    void CrossRampPan(int phase);
    void RampPartialCellsAlongStroke(int phase, float* layer, bool clampToPan);
    bool ReadBody(CSpectrumFileReader& in, const char* name, const BodyCounts& counts);
    void InitSlotDefaults();
    void FreeLayers();
    void AllocateLayers(std::int32_t frames, std::int32_t partials);
    void ReadSlotTables(CSpectrumFileReader& in);
    bool InFrame(std::int32_t frame) const { return frame >= 0 && frame < mFrameCount; }
    bool InSlot(int slot) const { return slot >= 0 && slot < mPartialCount; }
    std::size_t Cell(std::int32_t frame, int slot) const
    {
        return static_cast<std::size_t>(frame) * static_cast<std::size_t>(mPartialCount) +
               static_cast<std::size_t>(slot);
    }
    int ResidualRowLength() const { return mFftSize / 2; }
    void Transform(CResynator* target, bool wavetable);

    // Scalars.
    std::uint8_t mHasData = 0;
    std::uint8_t mHarmonic = 0;
    char mName[kNameSize] = {};
    std::int32_t mFrameCount = 8;
    std::int32_t mPartialCount = kMaxPartials;
    std::int32_t mFftSize = kDefaultFFTSize;
    std::int32_t mFftOrder = 9;
    std::int32_t mRootKey = 60;
    std::int32_t mFineTune = 50;
    float mSampleRate = 44000.0f;
    float mFundamental = 1.0f;
    float mReference = 1.0f;
    float mFundamentalOffset = 0.0f;
    float mFrameDuration = 0.0f;

    // Per-slot tables (stored in the file in this order).
    float mBaseFrequency[kMaxPartials] = {};
    float mStretchOffset[kMaxPartials] = {};
    float mBasePitch[kMaxPartials] = {};
    float mBaseRatio[kMaxPartials] = {};
    float mSecondRatio[kMaxPartials] = {};
    float mWeight[kMaxPartials] = {};
    float mGlobalEnvelope[kBands] = {};

    // Layers, row-major by frame; either all exist or none.
    std::unique_ptr<float[]> mFrameLevel;
    std::unique_ptr<float[]> mLevel;
    std::unique_ptr<float[]> mPitch;
    std::unique_ptr<float[]> mPan;
    std::unique_ptr<float[]> mBandEnvelope;
    std::unique_ptr<float[]> mResidual; // rows of FFT size / 2

    std::int32_t mFillPosition[kMaxPartials] = {};
    std::uint8_t mChanged = 0;
    float mCachedFundamental = -1.0f; // invalid until Allocate, Clear or a frequency read
    float mCachedFundamentalLf = 0.0f;

    PenStroke mStroke;

    // Undo ring indices, 0..99.
    std::int32_t mUndoOldest = 0;
    std::int32_t mUndoNext = 0;
};
