// One part's resynthesis data set: frames of partial levels, pitches and pans, a residual
// spectrum per frame, per-slot base tables, band envelopes, and the body of the .ord file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "engine/LogFrequency.h"
#include "engine/ResynatorBitmap.h"
#include "engine/ResynatorFile.h"
#include "engine/ResynatorPen.h"
#include "engine/ResynatorPlayback.h"
#include "engine/ResynatorTransform.h"
#include "engine/ResynatorUndo.h"
#include "engine/SpectrumFileReader.h"

class OSFile;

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
    // What the layers of frames x partials take (Allocate's limits applied) in a data set whose
    // transform has fftSize points (its residual rows hold half as many values).
    static std::uint64_t LayerBytes(std::int32_t frames, std::int32_t partials,
                                    std::int32_t fftSize = kDefaultFFTSize);
    // What this data set's next Allocate (frames, partials) takes, its transform size kept.
    std::uint64_t AllocateBytes(std::int32_t frames, std::int32_t partials) const;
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
    void SetRootKey(int semitones);
    void SetFineTune(int cents);
    void UpdateReference();
    // Whole-set transformations (CResynatorTransform).
    void Normalize() { mTransform.Normalize(); }
    void NormalizeResidual() { mTransform.NormalizeResidual(); }
    void RebuildBandEnvelopes() { mTransform.RebuildBandEnvelopes(); }
    void ApplyStretch(float amount) { mTransform.ApplyStretch(amount); }
    void ComputeWeights() { mTransform.ComputeWeights(); }
    void UpdatePartialBases() { mTransform.UpdatePartialBases(); }
    void MakeHarmonic(CResynator* target) { mTransform.MakeHarmonic(target); }
    void MakeWavetable(CResynator* target) { mTransform.MakeWavetable(target); }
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
    bool TakeChanged();

    // What voices read (CResynatorPlayback): no allocation, audio-thread safe.
    using PlaybackPosition = CResynatorPlayback::PlaybackPosition;
    float GetResidualBand(float scale, int bin, float w0, std::int32_t frameA, float w1) const
    {
        return mPlayback.GetResidualBand(scale, bin, w0, frameA, w1);
    }
    float GetBandEnvelope(std::int32_t frame, float logFreq) const
    {
        return mPlayback.GetBandEnvelope(frame, logFreq);
    }
    float GetGlobalEnvelope(float logFreq) const { return mPlayback.GetGlobalEnvelope(logFreq); }
    PlaybackPosition GetPlaybackPosition(double seconds) const
    {
        return mPlayback.GetPlaybackPosition(seconds);
    }
    void BlendFrame(const PlaybackPosition& at, float* pitch, float* level, float* pan,
                    int count) const
    {
        mPlayback.BlendFrame(at, pitch, level, pan, count);
    }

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

    // --- The .ord file body (CResynatorFile) ---
    static void WriteHeader(std::vector<std::uint8_t>& out) { CResynatorFile::WriteHeader(out); }
    void WriteBody(std::vector<std::uint8_t>& out) const { mFile.WriteBody(out); }
    // The body handed to the sink in pieces (CResynatorFile::kBodyPieceBytes), never held whole.
    void WriteBody(const CResynatorFile::BodySink& sink) const { mFile.WriteBody(sink); }
    static bool AcceptHeader(std::span<const std::uint8_t> header)
    {
        return CResynatorFile::AcceptHeader(header);
    }
    static int HeaderVersion(std::span<const std::uint8_t> header)
    {
        return CResynatorFile::HeaderVersion(header);
    }
    bool ReadCurrent(CSpectrumFileReader& in, const char* name)
    {
        return mFile.ReadCurrent(in, name);
    }
    bool ReadV200(CSpectrumFileReader& in, const char* name) { return mFile.ReadV200(in, name); }
    bool ReadV100(CSpectrumFileReader& in, const char* name, std::int32_t quads,
                  std::int32_t partials)
    {
        return mFile.ReadV100(in, name, quads, partials);
    }

    // --- Pen tools of the resynthesis view (CResynatorPen, user-interface thread) ---
    // Layers: 2 partial levels (pitches for the time ramp), 3 residual, 4 pan. Tools: 1 brush in
    // a band, 2 brush over the whole range, 3 time ramp, 4 cross ramp. Other codes edit nothing.
    static constexpr int kLayerPartials = 2;
    static constexpr int kLayerResidual = 3;
    static constexpr int kLayerPan = 4;
    static constexpr int kToolBandBrush = 1;
    static constexpr int kToolWideBrush = 2;
    static constexpr int kToolTimeRamp = 3;
    static constexpr int kToolCrossRamp = 4;
    void BeginStroke(int layer, int tool, float time, float frequency,
                     const PenToolSettings& settings, const PenToolFlags& flags)
    {
        mPen.BeginStroke(layer, tool, time, frequency, settings, flags);
    }
    void ContinueStroke(int layer, int tool, float time, float frequency,
                        const PenToolSettings& settings, const PenToolFlags& flags)
    {
        mPen.ContinueStroke(layer, tool, time, frequency, settings, flags);
    }
    void EndStroke(int layer, int tool, float time, float frequency,
                   const PenToolSettings& settings, const PenToolFlags& flags)
    {
        mPen.EndStroke(layer, tool, time, frequency, settings, flags);
    }
    void ApplyBrush(int layer, int phase, int wholeRange)
    {
        mPen.ApplyBrush(layer, phase, wholeRange);
    }
    void ApplyTimeRamp(int layer, int phase) { mPen.ApplyTimeRamp(layer, phase); }
    void ApplyCrossRamp(int layer, int phase) { mPen.ApplyCrossRamp(layer, phase); }
    using PenStroke = CResynatorPen::PenStroke;
    const PenStroke& GetStroke() const { return mPen.GetStroke(); }

    // --- Bitmap import (CResynatorBitmap, user-interface thread) ---
    bool OpenBitmap() { return mBitmap.OpenBitmap(); }
    bool ImportBitmap(const char* title, OSFile& file) { return mBitmap.ImportBitmap(title, file); }

    // --- Undo snapshots "Undo\<name><nn>" (CResynatorUndo) ---
    void ResetUndo() { mUndo.ResetUndo(); }
    bool SaveUndo(std::string* failure = nullptr) { return mUndo.SaveUndo(failure); }
    void DeleteUndoFiles() { mUndo.DeleteUndoFiles(); }
    std::int32_t GetUndoOldest() const { return mUndo.GetUndoOldest(); }
    std::int32_t GetUndoNext() const { return mUndo.GetUndoNext(); }

private:
    // The collaborators work on the data set's fields directly.
    friend class CResynatorFile;
    friend class CResynatorPen;
    friend class CResynatorBitmap;
    friend class CResynatorPlayback;
    friend class CResynatorTransform;
    friend class CResynatorUndo;

    void InitSlotDefaults();
    void FreeLayers();
    void AllocateLayers(std::int32_t frames, std::int32_t partials);
    bool InFrame(std::int32_t frame) const { return frame >= 0 && frame < mFrameCount; }
    bool InSlot(int slot) const { return slot >= 0 && slot < mPartialCount; }
    std::size_t Cell(std::int32_t frame, int slot) const
    {
        return static_cast<std::size_t>(frame) * static_cast<std::size_t>(mPartialCount) +
               static_cast<std::size_t>(slot);
    }
    int ResidualRowLength() const { return mFftSize / 2; }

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

    CResynatorFile mFile{*this};
    CResynatorPen mPen{*this};
    CResynatorBitmap mBitmap{*this};
    CResynatorPlayback mPlayback{*this};
    CResynatorTransform mTransform{*this};
    CResynatorUndo mUndo{*this};
};
