// The sample analyser: a sound file the user picks, analysed into frames of tracked peaks, a
// fundamental and a residual spectrum, cleaned, and imported into a part's data set.
//
// User-interface thread only (the resynthesis view's menu commands and idle ticks, or a tool).
// The analysis runs in slices: Start reads the whole file and starts the analysis, each
// ProcessSlice feeds a few hops of it (one in the first slice, then frames-per-slice), the last
// slice cleans the tracks. Sound types 5 and 6 then run a second pass tuned to the first pass's
// fundamental (StartSecondPass). ImportResult hands the finished frames to the part's import.
// Every call may allocate; none touches the engine except ImportResult, which goes through the
// parameter interface's imports (they hold the part's busy flag while they rebuild it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisBudget.h"
#include "analysis/FrameArena.h"
#include "odsp/SMSAnalysisConfig.h"
#include "odsp/Segment.h"
#include "common/sys/DlgFile.h"
#include "engine/FFT.h"
#include "engine/PartialList.h"
#include "common/sys/WaveIO.h"

#include <fftw3.h>

class CPIBase;

namespace ODSP {
class CleanTracks;
class SMSAnalysis;
} // namespace ODSP

// Held by the analyser and used by nothing beyond its construction.
class CSFile
{
public:
    virtual ~CSFile() = default;
};

class CHQAnalyzer
{
public:
    CDlgFile dlgFile;
    CSFile file;
    int flag = 1;
    int field1 = 0;
    int field2 = 0;
    double sampleRate = 44100.0;
    int size1 = 4096;
    int size2 = 4096;
};

class CSMSAnalyzer
{
public:
    // Menu 315 "Sound type:" values.
    enum SoundType
    {
        kHarmonicI = 1,     // "Harmonic I": harmonic tracking, harmonic import
        kComplex = 2,       // "Complex": free tracking, complex import
        kNoise = 3,         // free tracking with noise analysis, no track cleaning
        kPartialTracks = 4, // the own FFT partial tracker
        kHarmonicII = 5,    // "Harmonic II": two passes, harmonic rebuild
        kWavetable = 6      // "Wavetable": two passes, wavetable rebuild
    };

    // "User\" + at most 31 characters of the file name + ".ord" and the terminator.
    static constexpr size_t kNameTail = 31;
    static constexpr size_t kAnalysisNameSize = 5 + kNameTail + 4 + 1;

    CSMSAnalyzer();
    virtual ~CSMSAnalyzer();
    CSMSAnalyzer(const CSMSAnalyzer&) = delete;
    CSMSAnalyzer& operator=(const CSMSAnalyzer&) = delete;

    // Asks for a sound file ("Import wave file..."), reads its first channel whole and starts
    // the analysis; frames per slice below 1 count as 1. False, with the part, the frames found
    // before and the running and finished flags cleared, when the dialog is cancelled or the
    // file cannot be opened, read, or has no frames (GetRefusal says which).
    bool Start(int framesPerSlice);
    // One slice of the running analysis; true while it goes on. The slice that reaches the end
    // stops the analysis and cleans the tracks (not for sound type 3) and answers false, as does
    // every later call (repeating the stop and the cleaning).
    bool ProcessSlice();
    // Sound types 5 and 6: restarts the analysis of the same sound from an empty frame list,
    // its fundamental searched between 0.6 and 1.6 times the first pass's middle-frame
    // fundamental. False for every other type, before any analysis was started, and after a pass
    // that stopped at the memory budget.
    bool StartSecondPass(int framesPerSlice);
    // Hands the finished analysis to the part's import by sound type; before the analysis has
    // finished, nothing. When the import could not write the part's spectrum file, the analysis
    // no longer counts as finished and GetRefusal says so (the part keeps the new data set, but
    // no program is pointed at the file; see CPIBase::ImportAnalysis).
    void ImportResult(CPIBase& pi, int part);
    // Menu 314 "Window size:": 1 -> 256, 2 -> 512, 3 -> 1024, 4 -> 2048, 6 -> 8192, others ->
    // 4096 samples; reaches the analysis at the next start.
    void SetWindowSize(int windowSizeType);

    // What the view draws: the frames found so far.
    int GetFrameCount();
    // The frame's peak frequencies (Hz) and magnitudes (dB); null beyond the frames.
    float* GetFramePeakFreqs(int frame);
    float* GetFramePeakMags(int frame);
    int GetFramePeakCount(int frame);
    // Percent done of the running analysis: blocks of the own partial tracker's file, or frames
    // found against the frames the imported sound holds; 0 before a start.
    float GetProgress();

    // The most an analysis may take, from the file to the part's new data set
    // (CAnalysisBudget::kBytes unless a test or tool lowers it; it reaches the analysis at the
    // next start of a pass): a sound whose samples, bare frames and least data set alone pass
    // it is refused at the start, from the file's header; an analysis whose frames with their
    // cleaning (or the own partial tracker's tracks), with what the import will take, would
    // pass it stops with a message, its frames or tracks dropped and nothing imported (the
    // import counts its least until the middle frame of the pass before a harmonic import tells
    // its partials); an import whose own need would pass what is left is refused the same way,
    // the part kept.
    void SetMemoryBudget(std::uint64_t bytes) { mMemoryBudget = bytes; }
    std::uint64_t GetMemoryBudget() const { return mMemoryBudget; }
    // The stages that follow the passes of a sound type, as its budget counts them.
    static CAnalysisBudget::LaterStages LaterStagesOf(int soundType);
    // Configures and starts a track cleaner the way the end of a pass cleans its tracks (this
    // analysis's sampling rate and sinusoidal window), so that the cleaning can be run and
    // measured on its own.
    void ConfigureTrackCleaner(ODSP::CleanTracks& cleaner) const;
    // What the frames stored by the running or last pass take on the heap.
    std::uint64_t GetFrameBytes() const;
    // The most the analysis since the last start has held against its budget at once (its
    // fixed part, the samples, the frames with their cleaning or the tracks, the import).
    std::uint64_t GetPeakBytes() const { return mPeakBytes; }

    // Why the last start was refused or the last analysis stopped, in words for the user: the
    // file's name and what is wrong (not there or not a sound file, empty, silent or not a
    // number throughout, truncated, too long for the memory budget, its analysis or its import
    // past the budget), or that the analysis's file could not be written. Each is also said once
    // through the platform's message sink, caption "Analyze sample". Empty before any start,
    // after a start that went on and after a cancelled dialog.
    const std::string& GetRefusal() const { return mRefusal; }

    bool IsRunning() const { return mRunning; }
    bool IsFinished() const { return mFinished; }
    int GetSoundType() const { return mSoundType; }
    // The view writes the sound type directly (menu 315).
    void SetSoundType(int soundType) { mSoundType = soundType; }
    int GetWindowSizeType() const { return mWindowSizeType; }
    int GetSinWindowSize() const { return mSinWindowSize; }
    int GetFramesPerSlice() const { return mFramesPerSlice; }
    int GetSliceCounter() const { return mSliceCounter; }
    // --- The own FFT partial tracker (sound type 4) ---
    static constexpr int kMaxWindow = 8192;
    static constexpr int kHop = 256;
    // Clears the flags, counters and buffers, makes the three-term Blackman-Harris window of
    // n samples (n at most 8192, even) and starts a new track list.
    void InitWindow(int n);
    // The block's samples (both channels summed for a stereo file) into the magnitude spectrum;
    // false (no content) when the block's peak among its first n / 2 samples is below 0.01.
    bool AnalyseFrame();
    // The spectrum's peaks continue the tracks or start new ones; tracks without a continuation
    // get a missed point.
    void PickPeaks();
    // The pan of a bin from its left and right magnitudes: 0 for a mono file; 1 or 0 when a <= 0
    // (b > 0 or not); else 0.5 ln(b / a) limited to -1 .. 1.
    float LogRatio(double a, double b) const;
    // Test access to the block buffers and the file's state.
    double* HQLeft() { return mHqLeft.data(); }
    double* HQRight() { return mHqRight.data(); }
    void SetHQFile(bool stereo, int sampleRate, double filePeak);
    CPartialList& Tracks() { return mTracks; }
    double BlockRms() const { return mBlockRms; }
    const double* Magnitudes() const { return mHqMag.data(); }
    // The imported file's title, confined to its last plain component: "Data\<title>.ord".
    const char* GetHQName() const { return mHqName; }

    // "User\<file name>.ord"; empty before the first file was chosen.
    const char* GetAnalysisName() const { return mAnalysisName; }
    const ODSP::SMSAnalysisConfig& GetConfig() const { return mConfig; }
    ODSP::Segment& GetSegment() { return mSegment; }

    // The analysis name of a chosen path: the characters after its last '/', ':' or '\' (the
    // whole text when it has none), at most the last 31 of them, as "User\%s.ord".
    static void MakeAnalysisName(const char* path, char (&name)[kAnalysisNameSize]);

private:
    // Fills the configuration for the sound type; f <= 0 means no fundamental is known.
    void SetupConfig(float fundamental);
    // The dialog and the whole first channel into the segment (the analyser's own: its audio
    // then views mSamples); false leaves the segment as it is.
    bool ImportWave(ODSP::Segment& segment);
    void ClearSegment(ODSP::Segment& segment);
    void CleanTracks();
    // Drops the frames of an analysis that passed the memory budget and says so.
    void StopOverBudget(double seconds);
    // Keeps the reason of a refusal or stop and says it.
    void Refuse(std::string reason);
    CAnalysisBudget::LaterStages LaterStages() const { return LaterStagesOf(mSoundType); }
    // The most tracked peaks a frame of the configured analysis keeps.
    int MostPeaks() const;
    // What the analysis's frames and their cleaning may take: the budget less the fixed part,
    // the samples and what the import is known to take at least.
    void SetFrameBudget(std::uint64_t importBytes);
    // The harmonic import's need, known from the middle frame of the pass it follows (the
    // middle frame's fundamental gives its partials, at the process's sample rate): the frames
    // of the rest of the pass get what it leaves.
    void ProjectImport();
    // The first fundamental candidate of a frame (0 without one).
    float FundamentalOf(int frame);
    // What the analysis holds now against its budget: the fixed part, the samples and the
    // frames (or the tracks); and the peak kept up to date with `more` held beside it.
    std::uint64_t HeldBytes() const;
    void CountPeak(std::uint64_t more = 0);
    // Refuses an import that would pass what the budget leaves: the frames or tracks are dropped
    // as at a stop, with the message of the import.
    void StopImport(const std::string& soundName);
    // Empties the frames and starts a pass over the segment's audio with the configuration.
    void StartPass();
    ODSP::SpectralPeakArray* FramePeaks(int frame);

    // Dispatch points of the own FFT partial tracker (sound type 4); until it exists the start
    // answers false and the slice does nothing.
    bool StartHQ(int framesPerSlice);
    bool ProcessSliceHQ();
    // The transform of the window's n windowed samples into the magnitudes of bins 1 .. n/2 - 1
    // (bin 0 is 0), divided by n.
    void SpectrumMagnitudes(const double* work, double* mag);

    int mSliceCounter = 0;
    bool mRunning = false;
    bool mFinished = false;
    int mFramesPerSlice = 1;
    int mWindowSizeType = 5;
    int mSoundType = kHarmonicII;
    int mSinWindowSize = 4096;
    int mResWindowSize = 512;
    int mHopSize = 256;
    int mZeroPadding = 2;
    ODSP::SMSAnalysisConfig mConfig;
    std::unique_ptr<ODSP::SMSAnalysis> mAnalysis;
    // The stored frames' arrays (declared before the segment, whose frames view it).
    CFrameArena mFrameArena;
    // The analysed sound's samples, which the segment's audio views: one large block taken on
    // huge-page boundaries, so that reading a long sound faults its memory in a few large
    // pages rather than a 4 KiB page at a time (declared before the segment too).
    struct LargeBlockFree
    {
        std::size_t bytes;
        void operator()(float* block) const;
    };
    std::unique_ptr<float[], LargeBlockFree> mSamples;
    ODSP::Segment mSegment;
    CDlgFile mDlgFile;
    char mAnalysisName[kAnalysisNameSize] = {};
    std::string mSoundFile; // the analysed file's name, for messages
    std::string mRefusal;   // why the last start was refused or the last analysis stopped
    std::uint64_t mMemoryBudget;
    std::uint64_t mPeakBytes = 0;
    int mPass = 1;
    // The pass's frames at its end, and whether the import's need is still to be projected from
    // its middle frame (the pass before a harmonic import).
    int mFramesAtEnd = 0;
    bool mProjectsImport = false;
    int mHqBlockCount = 0; // blocks of the own tracker's file, for the progress
    CWaveIO mWaveIo;
    CFFT mFft;
    CHQAnalyzer mHqAnalyzer;
    int mHqWindow = 4096;
    int mHqRate = 44100;
    bool mHqStereo = false;
    double mHqFilePeak = 0.0;
    double mBlockPeak = 0.0;
    double mBlockRms = 0.0;
    std::vector<double> mHqLeft = std::vector<double>(kMaxWindow);
    std::vector<double> mHqRight = std::vector<double>(kMaxWindow);
    std::vector<double> mHqSecond = std::vector<double>(kMaxWindow); // second channel's spectrum
    std::vector<double> mHqWin = std::vector<double>(kMaxWindow);
    std::vector<double> mHqWork = std::vector<double>(kMaxWindow);
    std::vector<double> mHqMag = std::vector<double>(kMaxWindow / 2);
    std::vector<double> mHqMagLeft = std::vector<double>(kMaxWindow / 2);
    // The window's transform: the process's plan for its length, and aligned arrays it runs on.
    fftw_plan mHqPlan = nullptr;
    double* mHqIn = nullptr;
    fftw_complex* mHqOut = nullptr;
    // The current block's peak table, per bin.
    std::vector<char> mPeakFlag = std::vector<char>(kMaxWindow / 2);
    std::vector<float> mPeakFreq = std::vector<float>(kMaxWindow / 2);
    std::vector<float> mPeakMag = std::vector<float>(kMaxWindow / 2);
    std::vector<float> mPeakPan = std::vector<float>(kMaxWindow / 2);
    // The block's peak bins in ascending order, and per bin the position in it of the first
    // peak at or above the bin.
    std::vector<int> mPeakBins = std::vector<int>();
    std::vector<int> mFirstPeakFrom = std::vector<int>(kMaxWindow / 2);
    CPartialList mTracks;
    const bool mHqPrune = false;
    const float mHqSmoothing = 3.0f;
    const bool mHqMode = false;
    char mHqName[5 + CWaveIO::kShownTitle + 4 + 1 + 8] = {};
};
