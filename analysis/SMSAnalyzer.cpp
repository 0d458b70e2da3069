// The sample analyser: setup of the analysis by sound type, the file read, the slicing, the
// cleaning, the second pass and the hand-over to the imports.
#include "analysis/SMSAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/AnalysisBudget.h"
#include "analysis/CleanTracks.h"
#include "analysis/FftwPlans.h"
#include "analysis/SMSAnalysis.h"
#include "analysis/SoundFileRefusal.h"
#include "common/sys/GlobalData.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "odsp/AudioFileIn.h"
#include "odsp/Err.h"
#include "odsp/SimplifyTracksConfig.h"
#include "platform/LargeBlock.h"
#include "platform/MessageSink.h"
#include "platform/Rounding.h"

using ODSP::TIndex;
using ODSP::TSize;

namespace {
constexpr float kDefaultReference = 260.0f;
constexpr float kDefaultLowest = 40.0f;
constexpr float kDefaultHighest = 1000.0f;
constexpr int kHarmonicSines = 512;
constexpr int kInharmonicSines = 2500;
} // namespace

CSMSAnalyzer::CSMSAnalyzer()
    : mMemoryBudget(CAnalysisBudget::kBytes), mHqIn(fftw_alloc_real(kMaxWindow)),
      mHqOut(fftw_alloc_complex(kMaxWindow / 2 + 1))
{ }

// The analysis is deleted through its virtual destructor before the members it may refer to.
CSMSAnalyzer::~CSMSAnalyzer()
{
    mAnalysis.reset();
    fftw_free(mHqIn);
    fftw_free(mHqOut);
}

void CSMSAnalyzer::LargeBlockFree::operator()(float* block) const
{
    platform::FreeLargeBlock(block, bytes);
}

void CSMSAnalyzer::SetWindowSize(int windowSizeType)
{
    mWindowSizeType = windowSizeType;
    switch (windowSizeType) {
    case 1: mSinWindowSize = 256; break;
    case 2: mSinWindowSize = 512; break;
    case 3: mSinWindowSize = 1024; break;
    case 4: mSinWindowSize = 2048; break;
    case 6: mSinWindowSize = 8192; break;
    default: mSinWindowSize = 4096; break;
    }
}

void CSMSAnalyzer::SetupConfig(float fundamental)
{
    mRunning = false;
    mFinished = false;
    mResWindowSize = 512;
    mHopSize = 256;
    mZeroPadding = 2;
    const bool harmonic =
        mSoundType == kHarmonicI || mSoundType == kHarmonicII || mSoundType == kWavetable;
    const bool noise = mSoundType == kNoise;
    // Odd windows centre on a sample.
    if (mSinWindowSize % 2 == 0)
        mSinWindowSize += 1;
    mResWindowSize = 513;

    const ODSP::EWindowType blackmanHarris(ODSP::EWindowType::eBlackmanHarris92);
    mConfig.SetSinWindowSize(mSinWindowSize);
    mConfig.SetHopSize(mHopSize);
    mConfig.SetSinWindowType(blackmanHarris);
    mConfig.SetSinZeroPadding(mZeroPadding);
    mConfig.SetResWindowSize(mResWindowSize);
    mConfig.SetResWindowType(blackmanHarris);

    mConfig.GetPeakDetect().SetMagThreshold(-100);
    mConfig.GetPeakDetect().SetMaxFreq(20000);
    mConfig.GetSinTracking().SetnMaxSines(harmonic ? kHarmonicSines : kInharmonicSines);
    mConfig.GetSinTracking().SetIsHarmonic(harmonic);
    mConfig.GetSinTracking().SetThreshold(20);
    mConfig.SetNoiseAnalysis(noise ? 1 : 0);
    ODSP::FundFreqDetectConfig& fund = mConfig.GetFundFreqDetect();
    if (fundamental > 0) {
        fund.SetReferenceFundFreq(fundamental);
        fund.SetLowestFundFreq(0.6f * fundamental);
        fund.SetHighestFundFreq(1.6f * fundamental);
    } else {
        fund.SetReferenceFundFreq(kDefaultReference);
        fund.SetLowestFundFreq(kDefaultLowest);
        fund.SetHighestFundFreq(kDefaultHighest);
    }
}

bool CSMSAnalyzer::Start(int framesPerSlice)
{
    mRefusal.clear();
    if (mSoundType == kPartialTracks)
        return StartHQ(framesPerSlice);

    SetupConfig(-1.0f);
    if (!mAnalysis) {
        mAnalysis = std::make_unique<ODSP::SMSAnalysis>();
        // Nothing after the analysis reads the branch spectra or the audio chunks: frames
        // without them keep a long sound's analysis within memory.
        mAnalysis->SetKeepsBranchSpectra(false);
        mAnalysis->SetFrameArena(&mFrameArena);
        mAnalysis->Configure(mConfig);
    }
    mRunning = false;
    mFramesPerSlice = std::max(framesPerSlice, 1);
    mSliceCounter = 0;
    if (!ImportWave(mSegment))
        return false;
    mPeakBytes = 0;
    mPass = 1;
    StartPass();
    return true;
}

void CSMSAnalyzer::StartPass()
{
    mRunning = true;
    ClearSegment(mSegment);
    mAnalysis->Configure(mConfig);
    const CAnalysisBudget::LaterStages later = LaterStages();
    CAnalysisBudget::LaterStages import = later;
    import.cleaning = false;
    mAnalysis->SetCleaningFollows(later.cleaning);
    mFramesAtEnd = mAnalysis->GetFramesAtEnd(mSegment);
    SetFrameBudget(CAnalysisBudget::LeastLaterBytes(
        static_cast<std::uint64_t>(std::max(mFramesAtEnd, 1)), import));
    // The harmonic import follows the only pass of type 1 and the second of types 5 and 6.
    mProjectsImport = mSoundType == kHarmonicI ||
                      (mPass == 2 && (mSoundType == kHarmonicII || mSoundType == kWavetable));
    mAnalysis->Start();
}

std::uint64_t CSMSAnalyzer::GetFrameBytes() const
{
    return mAnalysis ? mAnalysis->GetFrameBytes() : 0;
}

CAnalysisBudget::LaterStages CSMSAnalyzer::LaterStagesOf(int soundType)
{
    CAnalysisBudget::LaterStages later;
    later.cleaning = soundType != kNoise && soundType != kPartialTracks;
    later.linksPeaks = soundType == kComplex || soundType == kNoise;
    switch (soundType) {
    case kHarmonicI:
    case kComplex:
    case kNoise:
    case kPartialTracks: later.dataSets = 1; break;
    case kHarmonicII:
    case kWavetable: later.dataSets = 2; break;
    default: later.dataSets = 0; break;
    }
    return later;
}

void CSMSAnalyzer::SetFrameBudget(std::uint64_t importBytes)
{
    // The pass counts the cleaning's need itself, as its frames show it.
    const std::uint64_t taken = CAnalysisBudget::kFixedBytes +
                                4 * static_cast<std::uint64_t>(mSegment.GetAudio().GetSize()) +
                                importBytes;
    mAnalysis->SetFrameBudget(mMemoryBudget > taken ? mMemoryBudget - taken : 1);
}

float CSMSAnalyzer::FundamentalOf(int frame)
{
    if (frame < 0 || frame >= mSegment.GetFrameCount())
        return 0.0f;
    const ODSP::Frame& f = mSegment.GetFrame(frame);
    if (!f.HasFundamental())
        return 0.0f;
    const ODSP::Fundamental copy(f.GetFundamental());
    return copy.GetFreq(0);
}

void CSMSAnalyzer::ProjectImport()
{
    mProjectsImport = false;
    // The engine the part plays in runs at the process's rate unless a host runs instances at
    // different rates; the import itself checks its need again at its own rate.
    const auto rate = static_cast<float>(GlobalData().GetSampleRate());
    const int partials = CPIBase::HarmonicImportPartials(rate, FundamentalOf(mFramesAtEnd / 2));
    // The part's data set at the smallest transform it may have, and a rebuild's scratch set.
    std::uint64_t bytes = CResynator::LayerBytes(mFramesAtEnd, partials, 2);
    if (LaterStages().dataSets >= 2)
        bytes += CResynator::LayerBytes(mFramesAtEnd, partials);
    SetFrameBudget(bytes);
}

std::uint64_t CSMSAnalyzer::HeldBytes() const
{
    if (mSoundType == kPartialTracks)
        return CAnalysisBudget::kFixedBytes + mTracks.Bytes();
    // The frames as the pass counted them; the pieces they are cut from are touched only as
    // they are cut (and the blocks past them given back at the end of a pass), so the arena
    // holds at most part of one block more, which the fixed part covers.
    return CAnalysisBudget::kFixedBytes +
           4 * static_cast<std::uint64_t>(mSegment.GetAudio().GetSize()) + GetFrameBytes();
}

void CSMSAnalyzer::CountPeak(std::uint64_t more)
{
    mPeakBytes = std::max(mPeakBytes, HeldBytes() + more);
}

void CSMSAnalyzer::MakeAnalysisName(const char* path, char (&name)[kAnalysisNameSize])
{
    const size_t length = std::strlen(path);
    size_t begin = length;
    while (begin > 0 && length - begin < kNameTail) {
        const char c = path[begin - 1];
        if (c == '/' || c == ':' || c == '\\')
            break;
        --begin;
    }
    std::snprintf(name, kAnalysisNameSize, "User\\%s.ord", path + begin);
}

bool CSMSAnalyzer::ImportWave(ODSP::Segment& segment)
{
    std::string path;
    if (!mDlgFile.OpenWave(path))
        return false;
    // The name is taken only with the sound: a refused file leaves the last analysis's name
    // with its frames and audio.
    char name[kAnalysisNameSize];
    MakeAnalysisName(path.c_str(), name);
    const std::string soundFile = std::filesystem::path(path).filename().string();

    ODSP::AudioFileConfig fileConfig;
    fileConfig.SetFilename(path);
    fileConfig.GetFiletype().SetValue(ODSP::EAudioFileType::eAuto);
    ODSP::AudioFileIn reader;
    bool configured = false;
    try {
        configured = reader.Configure(fileConfig);
    } catch (const ODSP::Err&) {
        // A file that does not open as a sound throws: refused as one that does not configure.
    }
    if (!configured) {
        std::error_code error;
        Refuse(CSoundFileRefusal::Unreadable(soundFile, std::filesystem::exists(path, error)));
        return false;
    }

    // A file whose data ends before its header says opens as the shorter sound it still holds:
    // it is refused as the read of one that ends early is, not analysed in part.
    if (reader.IsTruncated()) {
        Refuse(CSoundFileRefusal::Truncated(soundFile));
        return false;
    }
    // The file is read into audio of its own first, so that a file without frames or whose
    // read fails leaves the segment (the audio and frames of the last analysis) as it was and
    // is never analysed as silence.
    const TSize frames = reader.GetFrames();
    const float rate = reader.GetSampleRate();
    if (frames <= 0 || !(rate > 0)) {
        Refuse(frames <= 0 ? CSoundFileRefusal::Empty(soundFile)
                           : CSoundFileRefusal::Unreadable(soundFile, true));
        return false;
    }
    // Refused from its header, before any of it is held: a sound whose samples and bare frames
    // alone pass the memory budget.
    const CAnalysisBudget::LaterStages later = LaterStages();
    const std::uint64_t least = CAnalysisBudget::LeastBytes(frames, mConfig.GetHopSize(), later);
    if (least > mMemoryBudget) {
        // The length it names is one that analyses whatever the sound holds, not the one its
        // least analysis would fit: a sound of full frames takes several times the least.
        const double promised = CAnalysisBudget::PromisedSeconds(rate, mConfig.GetHopSize(),
                                                                 MostPeaks(), later, mMemoryBudget);
        Refuse(CAnalysisBudget::RefusalText(soundFile, least, promised));
        return false;
    }
    // The samples are read straight into a block of their own (zeroed by the system, not
    // cleared first); it replaces the last sound's only once this one is read.
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    std::unique_ptr<float[], LargeBlockFree> block(
        static_cast<float*>(platform::AllocateLargeBlock(bytes)), LargeBlockFree{bytes});
    if (!block) {
        Refuse(CSoundFileRefusal::NoMemory(soundFile));
        return false;
    }
    ODSP::Audio audio;
    audio.GetBuffer().SetView(block.get(), frames);
    audio.SetSampleRate(rate);
    reader.Start();
    const bool read = reader.Do(audio);
    reader.Stop();
    if (!read || audio.GetSize() != frames) {
        Refuse(CSoundFileRefusal::Truncated(soundFile));
        return false;
    }
    // Damaged samples were read as silence: a sound with nothing else (silence, or not a
    // number throughout) is unreadable and never replaces the part's sound.
    const ODSP::DataArray& samples = audio.GetBuffer();
    bool audible = false;
    for (TSize i = 0; i < frames && !audible; ++i)
        audible = samples[i] != 0.0f;
    if (!audible) {
        Refuse(CSoundFileRefusal::Silent(soundFile));
        return false;
    }

    std::memcpy(mAnalysisName, name, sizeof name);
    mSoundFile = soundFile;
    mConfig.SetSamplingRate(rate);
    segment.SetEndTime(static_cast<double>(static_cast<float>(frames) / rate));
    segment.SetSamplingRate(rate);
    segment.SetCurrentFrameIndex(0);
    // The samples change hands instead of being copied: a long sound is held once, and the last
    // analysis's samples are freed with the local audio.
    if (!segment.HasAudio()) {
        segment.AddAudio();
        segment.UpdateLayout();
    }
    ODSP::Audio& held = segment.GetAudio();
    held.SetSampleRate(rate);
    held.SetBeginTime(audio.GetBeginTime());
    held.GetBuffer().Swap(audio.GetBuffer());
    mSamples = std::move(block);
    return true;
}

int CSMSAnalyzer::MostPeaks() const
{
    // Harmonic tracking fills every slot of a frame; free tracking keeps at most the peaks the
    // detection finds.
    const int sines = mConfig.GetSinTracking().GetnMaxSines();
    if (mConfig.GetSinTracking().GetIsHarmonic())
        return sines;
    return std::min(sines, static_cast<int>(mConfig.GetPeakDetect().GetMaxPeaks()));
}

void CSMSAnalyzer::ClearSegment(ODSP::Segment& segment)
{
    segment.SetFramesArray(ODSP::List<ODSP::Frame>());
    segment.SetChildren(ODSP::List<ODSP::Segment>());
    segment.SetCurrentFrameIndex(0);
    // No frame views the arena any more: the next pass writes into the memory this one used.
    if (&segment == &mSegment)
        mFrameArena.Recycle();
}

bool CSMSAnalyzer::ProcessSlice()
{
    if (mSoundType == kPartialTracks)
        return ProcessSliceHQ();
    if (!mRunning || !mAnalysis)
        return false;

    {
        ScopedRoundingMode rounding(RoundingMode::TowardZero);
        while (mAnalysis->Do(mSegment)) {
            if (mProjectsImport && mSegment.GetFrameCount() > mFramesAtEnd / 2)
                ProjectImport();
            const int old = mSliceCounter;
            mSliceCounter = old + 1;
            if (old % mFramesPerSlice == 0)
                return true;
        }
        mAnalysis->Stop();
    }
    if (mAnalysis->IsOverBudget()) {
        const double seconds = static_cast<double>(mSegment.GetFrameCount()) *
                               mConfig.GetHopSize() / mConfig.GetSamplingRate();
        StopOverBudget(seconds);
        return false;
    }
    // The frames at their most, with the cleaning's need; the blocks an earlier, larger pass
    // used beyond this one's frames go back before the cleaning.
    CountPeak(mAnalysis->GetCountedBytes() - mAnalysis->GetFrameBytes());
    mFrameArena.Trim();
    if (mSoundType != kNoise)
        CleanTracks();
    mFinished = true;
    return false;
}

void CSMSAnalyzer::StopOverBudget(double seconds)
{
    CountPeak();
    ClearSegment(mSegment);
    // Nothing views the frames' blocks any more: they go back to the system.
    mFrameArena.Trim();
    mRunning = false;
    mFinished = false;
    Refuse(CAnalysisBudget::StopText(mSoundFile, seconds));
}

void CSMSAnalyzer::Refuse(std::string reason)
{
    mRefusal = std::move(reason);
    platform::ShowMessage(mRefusal, "Analyze sample", platform::MessageIcon::Error);
}

void CSMSAnalyzer::StopImport(const std::string& soundName)
{
    CountPeak();
    if (mSoundType == kPartialTracks) {
        mTracks.Reset();
    } else {
        ClearSegment(mSegment);
        mFrameArena.Trim();
    }
    mRunning = false;
    mFinished = false;
    Refuse(CAnalysisBudget::ImportStopText(soundName));
}

void CSMSAnalyzer::ConfigureTrackCleaner(ODSP::CleanTracks& cleaner) const
{
    ODSP::SimplifyTracksConfig config;
    config.SetSamplingRate(mConfig.GetSamplingRate());
    config.SetSpecSize((mSinWindowSize - 1) / 2 + 1);
    config.SetFreqDev(20);
    config.SetMaxDropOut(2);
    config.SetMinLength(4);
    cleaner.Configure(config);
    cleaner.Start();
}

void CSMSAnalyzer::CleanTracks()
{
    // The cleaner is configured under the same rounding as it cleans.
    ScopedRoundingMode rounding(RoundingMode::TowardZero);
    ODSP::CleanTracks cleaner;
    ConfigureTrackCleaner(cleaner);
    cleaner.Do(mSegment);
    cleaner.Stop();
}

bool CSMSAnalyzer::StartSecondPass(int framesPerSlice)
{
    if (mSoundType != kHarmonicII && mSoundType != kWavetable)
        return false;
    // Nothing was ever started, or the first pass stopped at the memory budget: there is no
    // analysis to tune the second pass by.
    if (!mAnalysis || mAnalysis->IsOverBudget())
        return false;

    const float f0 = FundamentalOf(mSegment.GetFrameCount() / 2);
    SetupConfig(f0);
    mFramesPerSlice = std::max(framesPerSlice, 1);
    mSliceCounter = 0;
    mPass = 2;
    StartPass();
    return true;
}

void CSMSAnalyzer::ImportResult(CPIBase& pi, int part)
{
    if (!mFinished)
        return;
    const float frameDuration =
        mSoundType == kPartialTracks
            ? 0.0f
            : static_cast<float>(mConfig.GetHopSize()) / mConfig.GetSamplingRate();
    // The import gets what the frames (or tracks), the samples and the fixed part leave.
    const std::uint64_t held = HeldBytes();
    CPIBase::ImportMemory memory;
    memory.allowance = mMemoryBudget > held ? mMemoryBudget - held : 0;
    std::string writeFailure;
    switch (mSoundType) {
    case kHarmonicI:
    case kHarmonicII:
    case kWavetable:
        pi.ImportAnalysis(mSoundType, mSegment, part, frameDuration, mAnalysisName, &memory,
                          &writeFailure);
        break;
    case kComplex:
    case kNoise:
        pi.ImportComplexAnalysis(mSegment, part, frameDuration, mAnalysisName, &memory,
                                 &writeFailure);
        break;
    case kPartialTracks:
        pi.ImportPartialTracks(mTracks, part, mHqPrune, mHqSmoothing, mHqMode,
                               static_cast<float>(kHop) / static_cast<float>(mHqRate), mHqName,
                               &memory, &writeFailure);
        break;
    default: break;
    }
    if (memory.refused) {
        StopImport(mSoundType == kPartialTracks ? std::string(mHqName) : mSoundFile);
        return;
    }
    if (!writeFailure.empty()) {
        // The part holds the analysis, but nothing on disk does: not a finished analysis for
        // whoever checks (the tool's exit status), and said where the user looks.
        mFinished = false;
        Refuse(CSoundFileRefusal::NotSaved(
            mSoundType == kPartialTracks ? std::string(mHqName) : mSoundFile, writeFailure));
    }
    // What was held when the import began (it deletes tracks on the way) and the import's need.
    mPeakBytes = std::max(mPeakBytes, held + memory.bytes);
}

bool CSMSAnalyzer::StartHQ(int framesPerSlice)
{
    mRunning = false;
    mFinished = false;
    mFramesPerSlice = std::max(framesPerSlice, 1);
    mSliceCounter = 0;
    mHqBlockCount = 0;
    const int n = std::clamp(mSinWindowSize & ~1, 16, kMaxWindow);
    InitWindow(n);
    bool stereo = false;
    int rate = 0;
    int blocks = 0;
    double peak = 0.0;
    const size_t size = static_cast<size_t>(n);
    std::string path;
    if (!mDlgFile.OpenWave(path, CDlgFile::WaveReader::PcmWave))
        return false;
    const std::string soundFile = std::filesystem::path(path).filename().string();
    if (!mWaveIo.ImportWaveFile(path.c_str(), n, kHop, std::span<double>(mHqLeft.data(), size),
                                std::span<double>(mHqRight.data(), size), stereo, rate, blocks,
                                peak)) {
        std::error_code error;
        switch (mWaveIo.LastResult()) {
        case CWaveFile::kWaveCannotOpen:
            Refuse(CSoundFileRefusal::Unreadable(soundFile, std::filesystem::exists(path, error)));
            break;
        case CWaveFile::kWaveTruncated: Refuse(CSoundFileRefusal::Truncated(soundFile)); break;
        default: Refuse(CSoundFileRefusal::NotPcmWave(soundFile)); break;
        }
        return false;
    }
    // A file of silence has nothing to analyse.
    if (!(peak > 0.0)) {
        mWaveIo.CloseImport();
        Refuse(CSoundFileRefusal::Silent(soundFile));
        return false;
    }
    mRunning = true;
    SetHQFile(stereo, rate, peak);
    mHqBlockCount = blocks;
    std::snprintf(mHqName, sizeof mHqName, "%s", mWaveIo.GetFileTitle());
    mPeakBytes = 0;
    return true;
}

void CSMSAnalyzer::SetHQFile(bool stereo, int sampleRate, double filePeak)
{
    mHqStereo = stereo;
    // A mono sound's pans are all 0 where a point was written: its tracks keep none.
    mTracks.SetKeepsPans(stereo);
    mHqRate = sampleRate > 0 ? sampleRate : 44100;
    mHqFilePeak = filePeak;
}

bool CSMSAnalyzer::ProcessSliceHQ()
{
    while (mRunning) {
        // The series hold 131,072 frames: a longer file ends its analysis there.
        if (mSliceCounter >= CPartialList::kMaxFrames) {
            mRunning = false;
            break;
        }
        mTracks.SetCurrentFrame(mSliceCounter);
        mRunning = mWaveIo.ReadImportBlock();
        if (!mRunning)
            break;
        if (AnalyseFrame()) {
            PickPeaks();
            mFinished = true;
        }
        // The tracks grow with the sound's content, not its length: only their running total
        // tells when they would pass the budget, with the least the import will take for the
        // whole file.
        const std::uint64_t leastImport = CAnalysisBudget::LeastLaterBytes(
            static_cast<std::uint64_t>(std::min(mHqBlockCount, CPartialList::kMaxFrames)),
            LaterStages());
        if (mTracks.Bytes() + CAnalysisBudget::kFixedBytes + leastImport > mMemoryBudget) {
            CountPeak();
            mWaveIo.CloseImport();
            const double seconds = static_cast<double>(mSliceCounter) * kHop / mHqRate;
            mTracks.Reset();
            mRunning = false;
            mFinished = false;
            Refuse(CAnalysisBudget::StopText(mHqName, seconds));
            return false;
        }
        const int old = mSliceCounter;
        mSliceCounter = old + 1;
        if (old % mFramesPerSlice == 0)
            return true;
    }
    mWaveIo.CloseImport();
    // After the analysis the head's current frame is the last analysed frame.
    mTracks.SetCurrentFrame(std::max(mSliceCounter - 1, 0));
    CountPeak();
    return false;
}

void CSMSAnalyzer::InitWindow(int n)
{
    n = std::clamp(n & ~1, 2, kMaxWindow);
    mHqWindow = n;
    mHqPlan = CFftwPlans::RealForwardDouble(n);
    mRunning = false;
    mFinished = false;
    mSliceCounter = 0;
    mBlockPeak = 0.0;
    mBlockRms = 0.0;
    std::fill(mHqLeft.begin(), mHqLeft.end(), 0.0);
    std::fill(mHqRight.begin(), mHqRight.end(), 0.0);
    std::fill(mHqSecond.begin(), mHqSecond.end(), 0.0);
    std::fill(mHqMag.begin(), mHqMag.end(), 0.0);
    std::fill(mHqMagLeft.begin(), mHqMagLeft.end(), 0.0);
    std::fill(mHqWin.begin(), mHqWin.end(), 0.0);
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < n; ++i)
        mHqWin[static_cast<size_t>(i)] =
            0.42323 - 0.49755 * std::cos(kTwoPi * i / n) + 0.07922 * std::cos(2.0 * kTwoPi * i / n);
    mTracks.Reset();
}

void CSMSAnalyzer::SpectrumMagnitudes(const double* work, double* mag)
{
    const int n = mHqWindow;
    mag[0] = 0.0;
    if (mHqPlan == nullptr || mHqIn == nullptr || mHqOut == nullptr) {
        std::fill(mag, mag + n / 2, 0.0);
        return;
    }
    std::copy(work, work + n, mHqIn);
    fftw_execute_dft_r2c(mHqPlan, mHqIn, mHqOut);
    // The bins divided by n, as the tracker's thresholds expect.
    const double scale = 1.0 / n;
    for (int k = 1; k < n / 2; ++k) {
        const double re = mHqOut[k][0] * scale;
        const double im = mHqOut[k][1] * scale;
        mag[k] = std::sqrt(re * re + im * im);
    }
}

bool CSMSAnalyzer::AnalyseFrame()
{
    const int n = mHqWindow;
    const int half = n / 2;
    double* work = mHqWork.data();
    for (int i = 0; i < n; ++i)
        work[i] =
            mHqLeft[static_cast<size_t>(i)] + (mHqStereo ? mHqRight[static_cast<size_t>(i)] : 0.0);
    double peak = 0.0;
    double sum = 0.0;
    for (int i = 0; i < half; ++i) {
        peak = std::max(peak, std::fabs(work[i]));
        sum += work[i] * work[i];
    }
    mBlockPeak = peak;
    if (peak < 0.01)
        return false;
    mBlockRms = std::sqrt(sum / (half + 256));
    const double scale = mHqFilePeak > 0.001 ? 4.0 / mHqFilePeak : 1.0;
    for (int i = 0; i < n; ++i)
        work[i] *= mHqWin[static_cast<size_t>(i)] * scale;
    SpectrumMagnitudes(work, mHqMag.data());
    if (mHqStereo) {
        for (int i = 0; i < n; ++i)
            work[i] = mHqLeft[static_cast<size_t>(i)] * mHqWin[static_cast<size_t>(i)] * scale;
        SpectrumMagnitudes(work, mHqMagLeft.data());
        for (int i = 0; i < n; ++i)
            work[i] = mHqRight[static_cast<size_t>(i)] * mHqWin[static_cast<size_t>(i)] * scale;
        SpectrumMagnitudes(work, mHqSecond.data());
    }
    return true;
}

float CSMSAnalyzer::LogRatio(double a, double b) const
{
    if (!mHqStereo)
        return 0.0f;
    if (a <= 0.0)
        return b > 0.0 ? 1.0f : 0.0f;
    if (!(b > 0.0))
        return -1.0f;
    return static_cast<float>(std::clamp(0.5 * std::log(b / a), -1.0, 1.0));
}

namespace {
// lround for the non-negative bin positions of the tracker: the nearest whole bin, halves up,
// without a call into the maths library for every track of every block.
int NearestBin(double x)
{
    const auto whole = static_cast<long>(x);
    return static_cast<int>(x - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole);
}
} // namespace

void CSMSAnalyzer::PickPeaks()
{
    const int n = mHqWindow;
    const int half = n / 2;
    const double rate = static_cast<double>(mHqRate);
    const int frame = mTracks.CurrentFrame();
    const double* mag = mHqMag.data();
    mTracks.SetRms(frame, static_cast<float>(mBlockRms));
    std::fill(mPeakFlag.begin(), mPeakFlag.end(), 0);
    mPeakBins.clear();
    for (int i = 2; i <= half - 2; ++i) {
        const double m = mag[i];
        const double l = mag[i - 1];
        const double r = mag[i + 1];
        if (!(m >= 5e-5 && m > l && m > r))
            continue;
        const double delta = -0.5 * ((m - r) - (m - l)) / ((m - l) + (m - r));
        const size_t b = static_cast<size_t>(i);
        mPeakFlag[b] = 1;
        mPeakFreq[b] = static_cast<float>((i + delta) * rate / n);
        mPeakMag[b] = static_cast<float>(m);
        mPeakPan[b] = LogRatio(mHqMagLeft[b], mHqSecond[b]);
        mPeakBins.push_back(i);
    }
    // The first peak at or above each bin: a track looks at the few peaks within its reach
    // instead of every bin there.
    {
        std::size_t p = 0;
        for (int i = 0; i < half; ++i) {
            while (p < mPeakBins.size() && mPeakBins[p] < i)
                ++p;
            mFirstPeakFrom[static_cast<size_t>(i)] = static_cast<int>(p);
        }
    }
    const int peaks = static_cast<int>(mPeakBins.size());

    // Continuations: flag 1 is a free peak, 2 a taken one. The tracks' latest points are read
    // from the head's packed table, in creation order.
    const std::size_t tracks = mTracks.LatestPoints().size();
    for (std::size_t h = 0; h < tracks; ++h) {
        const CPartialList::Latest& latest = mTracks.LatestPoints()[h];
        const double f = latest.freq;
        const double a = latest.amp;
        if (!(f > 0.0 && a > 1e-7))
            continue;
        const int centre = NearestBin(n * f / rate);
        const int from = std::max(centre - 10, 0);
        const int to = std::min(centre + 10, half - 1);
        if (from > to)
            continue;
        int best = -1;
        double bestCost = 0.0;
        // The free peaks within ten bins, lowest first: the lowest of equal costs wins.
        for (int p = mFirstPeakFrom[static_cast<size_t>(from)]; p < peaks; ++p) {
            const int i = mPeakBins[static_cast<size_t>(p)];
            if (i > to)
                break;
            const size_t b = static_cast<size_t>(i);
            if (mPeakFlag[b] != 1)
                continue;
            const double d = mPeakFreq[b] - f;
            // The amplitude factor is at least 1, so the cost is at least d * d / 100: a peak
            // whose distance alone reaches the best cost so far (or the 1.4 a continuation must
            // stay below) cannot win, and its three divisions are spared. The margin keeps the
            // comparison on the safe side of the rounding.
            const double reach = best < 0 ? 1.4 : std::min(bestCost, 1.4);
            if (d * d > reach * 100.0000001)
                continue;
            const double pm = mPeakMag[b];
            const double cost = std::max(a / pm, pm / a) * d * d / 100.0;
            if (best < 0 || cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        }
        if (best >= 0 && bestCost < 1.4) {
            const size_t b = static_cast<size_t>(best);
            latest.track->AddPoint(mPeakFreq[b], mPeakMag[b], mPeakPan[b], true);
            mPeakFlag[b] = 2;
        }
    }
    for (const int i : mPeakBins) {
        const size_t b = static_cast<size_t>(i);
        if (mPeakFlag[b] == 1) {
            mTracks.NewTrack(mPeakFreq[b], mPeakMag[b], mPeakPan[b]);
            mPeakFlag[b] = 2;
        }
    }
    // Tracks that found no continuation hold their frequency with the block's magnitude there.
    for (std::size_t h = 0; h < mTracks.LatestPoints().size(); ++h) {
        const CPartialList::Latest& latest = mTracks.LatestPoints()[h];
        if (latest.frame != frame - 1)
            continue;
        const float freq = latest.freq;
        const double at = n * freq / rate;
        const int bin = at > 0.0 ? std::min(NearestBin(at), half - 1) : 0;
        const size_t b = static_cast<size_t>(bin);
        latest.track->AddPoint(freq, static_cast<float>(mag[b]),
                               LogRatio(mHqMagLeft[b], mHqSecond[b]), false);
    }
}

ODSP::SpectralPeakArray* CSMSAnalyzer::FramePeaks(int frame)
{
    if (frame < 0 || frame >= mSegment.GetFrameCount())
        return nullptr;
    ODSP::Frame& f = mSegment.GetFrame(frame);
    return f.HasSpectralPeakArray() ? &f.GetSpectralPeakArray() : nullptr;
}

int CSMSAnalyzer::GetFrameCount()
{
    return mSegment.GetFrameCount();
}

float* CSMSAnalyzer::GetFramePeakFreqs(int frame)
{
    ODSP::SpectralPeakArray* peaks = FramePeaks(frame);
    return peaks && peaks->HasFreqBuffer() ? peaks->GetFreqBuffer().GetPtr() : nullptr;
}

float* CSMSAnalyzer::GetFramePeakMags(int frame)
{
    ODSP::SpectralPeakArray* peaks = FramePeaks(frame);
    return peaks && peaks->HasMagBuffer() ? peaks->GetMagBuffer().GetPtr() : nullptr;
}

int CSMSAnalyzer::GetFramePeakCount(int frame)
{
    ODSP::SpectralPeakArray* peaks = FramePeaks(frame);
    return peaks ? peaks->GetPeakCount() : 0;
}

float CSMSAnalyzer::GetProgress()
{
    if (mSoundType != kPartialTracks) {
        // One frame every hop of the sound's samples.
        const double samples = static_cast<double>(mSegment.GetAudio().GetSize());
        if (!(samples > 0.0) || mHopSize <= 0)
            return 0.0f;
        const double done = static_cast<double>(mSegment.GetFrameCount()) * mHopSize / samples;
        return static_cast<float>(std::clamp(done, 0.0, 1.0) * 100.0);
    }
    if (mHqBlockCount == 0)
        return 0.0f;
    return static_cast<float>(mSliceCounter) * 100.0f / static_cast<float>(mHqBlockCount);
}
