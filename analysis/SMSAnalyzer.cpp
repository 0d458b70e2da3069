// The sample analyser: setup of the analysis by sound type, the file read, the slicing, the
// cleaning, the second pass and the hand-over to the imports.
#include "analysis/SMSAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/CleanTracks.h"
#include "analysis/SMSAnalysis.h"
#include "engine/PIBase.h"
#include "odsp/AudioFileIn.h"
#include "odsp/Err.h"
#include "odsp/SimplifyTracksConfig.h"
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

CSMSAnalyzer::CSMSAnalyzer() = default;

// The analysis is deleted through its virtual destructor before the members it may refer to.
CSMSAnalyzer::~CSMSAnalyzer()
{
    m_analysis.reset();
}

void CSMSAnalyzer::SetWindowSize(int windowSizeType)
{
    m_windowSizeType = windowSizeType;
    switch (windowSizeType) {
    case 1: m_sinWindowSize = 256; break;
    case 2: m_sinWindowSize = 512; break;
    case 3: m_sinWindowSize = 1024; break;
    case 4: m_sinWindowSize = 2048; break;
    case 6: m_sinWindowSize = 8192; break;
    default: m_sinWindowSize = 4096; break;
    }
}

void CSMSAnalyzer::SetupConfig(float fundamental)
{
    m_running = false;
    m_finished = false;
    m_resWindowSize = 512;
    m_hopSize = 256;
    m_zeroPadding = 2;
    const bool harmonic =
        m_soundType == kHarmonicI || m_soundType == kHarmonicII || m_soundType == kWavetable;
    const bool noise = m_soundType == kNoise;
    // Odd windows centre on a sample.
    if (m_sinWindowSize % 2 == 0)
        m_sinWindowSize += 1;
    m_resWindowSize = 513;

    const ODSP::EWindowType blackmanHarris(ODSP::EWindowType::eBlackmanHarris92);
    m_config.SetSinWindowSize(m_sinWindowSize);
    m_config.SetHopSize(m_hopSize);
    m_config.SetSinWindowType(blackmanHarris);
    m_config.SetSinZeroPadding(m_zeroPadding);
    m_config.SetResWindowSize(m_resWindowSize);
    m_config.SetResWindowType(blackmanHarris);

    m_config.GetPeakDetect().SetMagThreshold(-100);
    m_config.GetPeakDetect().SetMaxFreq(20000);
    m_config.GetSinTracking().SetnMaxSines(harmonic ? kHarmonicSines : kInharmonicSines);
    m_config.GetSinTracking().SetIsHarmonic(harmonic);
    m_config.GetSinTracking().SetThreshold(20);
    m_config.SetNoiseAnalysis(noise ? 1 : 0);
    ODSP::FundFreqDetectConfig& fund = m_config.GetFundFreqDetect();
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
    if (m_soundType == kPartialTracks)
        return StartHQ(framesPerSlice);

    SetupConfig(-1.0f);
    if (!m_analysis) {
        m_analysis = std::make_unique<ODSP::SMSAnalysis>();
        m_analysis->Configure(m_config);
    }
    m_running = false;
    m_framesPerSlice = std::max(framesPerSlice, 1);
    m_sliceCounter = 0;
    if (!ImportWave(m_segment))
        return false;

    m_running = true;
    ClearSegment(m_segment);
    m_analysis->Configure(m_config);
    m_analysis->Start();
    return true;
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
    if (!m_dlgFile.OpenWave(path))
        return false;
    // The name is taken only with the sound: a refused file leaves the last analysis's name
    // with its frames and audio.
    char name[kAnalysisNameSize];
    MakeAnalysisName(path.c_str(), name);

    ODSP::AudioFileConfig fileConfig;
    fileConfig.SetFilename(path);
    fileConfig.GetFiletype().SetValue(ODSP::EAudioFileType::eAuto);
    ODSP::AudioFileIn reader;
    try {
        if (!reader.Configure(fileConfig))
            return false;
    } catch (const ODSP::Err&) {
        return false;
    }

    // The file is read into audio of its own first, so that a file without frames or whose
    // read fails leaves the segment (the audio and frames of the last analysis) as it was and
    // is never analysed as silence.
    const TSize frames = reader.GetFrames();
    const float rate = reader.GetSampleRate();
    if (frames <= 0 || !(rate > 0))
        return false;
    ODSP::Audio audio;
    audio.SetSize(frames);
    audio.SetSampleRate(rate);
    reader.Start();
    const bool read = reader.Do(audio);
    reader.Stop();
    if (!read || audio.GetSize() != frames)
        return false;

    std::memcpy(m_analysisName, name, sizeof name);
    m_config.SetSamplingRate(rate);
    segment.SetEndTime(static_cast<double>(static_cast<float>(frames) / rate));
    segment.SetSamplingRate(rate);
    segment.SetCurrentFrameIndex(0);
    segment.SetAudio(audio);
    return true;
}

void CSMSAnalyzer::ClearSegment(ODSP::Segment& segment)
{
    segment.SetFramesArray(ODSP::List<ODSP::Frame>());
    segment.SetChildren(ODSP::List<ODSP::Segment>());
    segment.SetCurrentFrameIndex(0);
}

bool CSMSAnalyzer::ProcessSlice()
{
    if (m_soundType == kPartialTracks)
        return ProcessSliceHQ();
    if (!m_running || !m_analysis)
        return false;

    {
        ScopedRoundingMode rounding(RoundingMode::TowardZero);
        while (m_analysis->Do(m_segment)) {
            const int old = m_sliceCounter;
            m_sliceCounter = old + 1;
            if (old % m_framesPerSlice == 0)
                return true;
        }
        m_analysis->Stop();
    }
    if (m_soundType != kNoise)
        CleanTracks();
    m_finished = true;
    return false;
}

void CSMSAnalyzer::CleanTracks()
{
    ScopedRoundingMode rounding(RoundingMode::TowardZero);
    ODSP::SimplifyTracksConfig config;
    config.SetSamplingRate(m_config.GetSamplingRate());
    config.SetSpecSize((m_sinWindowSize - 1) / 2 + 1);
    config.SetFreqDev(20);
    config.SetMaxDropOut(2);
    config.SetMinLength(4);
    ODSP::CleanTracks cleaner;
    cleaner.Configure(config);
    cleaner.Start();
    cleaner.Do(m_segment);
    cleaner.Stop();
}

bool CSMSAnalyzer::StartSecondPass(int framesPerSlice)
{
    if (m_soundType != kHarmonicII && m_soundType != kWavetable)
        return false;
    // Nothing was ever started: there is no sound to analyse again.
    if (!m_analysis)
        return false;

    float f0 = 0.0f;
    const TSize frames = m_segment.GetFrameCount();
    if (frames > 0) {
        const ODSP::Frame& middle = m_segment.GetFrame(frames / 2);
        if (middle.HasFundamental()) {
            const ODSP::Fundamental copy(middle.GetFundamental());
            f0 = copy.GetFreq(0);
        }
    }
    SetupConfig(f0);
    m_framesPerSlice = std::max(framesPerSlice, 1);
    m_sliceCounter = 0;
    m_running = true;
    ClearSegment(m_segment);
    m_analysis->Configure(m_config);
    m_analysis->Start();
    return true;
}

void CSMSAnalyzer::ImportResult(CPIBase& pi, int part)
{
    if (!m_finished)
        return;
    const float frameDuration =
        m_soundType == kPartialTracks
            ? 0.0f
            : static_cast<float>(m_config.GetHopSize()) / m_config.GetSamplingRate();
    switch (m_soundType) {
    case kHarmonicI:
    case kHarmonicII:
    case kWavetable:
        pi.ImportAnalysis(m_soundType, m_segment, part, frameDuration, m_analysisName);
        break;
    case kComplex:
    case kNoise: pi.ImportComplexAnalysis(m_segment, part, frameDuration, m_analysisName); break;
    case kPartialTracks:
        pi.ImportPartialTracks(m_tracks, part, m_hqPrune, m_hqSmoothing, m_hqMode,
                               static_cast<float>(kHop) / static_cast<float>(m_hqRate), m_hqName);
        break;
    default: break;
    }
}

bool CSMSAnalyzer::StartHQ(int framesPerSlice)
{
    m_running = false;
    m_finished = false;
    m_framesPerSlice = std::max(framesPerSlice, 1);
    m_sliceCounter = 0;
    m_hqBlockCount = 0;
    const int n = std::clamp(m_sinWindowSize & ~1, 16, kMaxWindow);
    InitWindow(n);
    bool stereo = false;
    int rate = 0;
    int blocks = 0;
    double peak = 0.0;
    const size_t size = static_cast<size_t>(n);
    m_running =
        m_waveIO.ImportWave(n, kHop, std::span<double>(m_hqLeft.data(), size),
                            std::span<double>(m_hqRight.data(), size), stereo, rate, blocks, peak);
    if (!m_running)
        return false;
    SetHQFile(stereo, rate, peak);
    m_hqBlockCount = blocks;
    std::snprintf(m_hqName, sizeof m_hqName, "%s", m_waveIO.GetFileTitle());
    return true;
}

void CSMSAnalyzer::SetHQFile(bool stereo, int sampleRate, double filePeak)
{
    m_hqStereo = stereo;
    m_hqRate = sampleRate > 0 ? sampleRate : 44100;
    m_hqFilePeak = filePeak;
}

bool CSMSAnalyzer::ProcessSliceHQ()
{
    while (m_running) {
        // The series hold 131,072 frames: a longer file ends its analysis there.
        if (m_sliceCounter >= CPartialList::kMaxFrames) {
            m_running = false;
            break;
        }
        m_tracks.SetCurrentFrame(m_sliceCounter);
        m_running = m_waveIO.ReadImportBlock();
        if (!m_running)
            break;
        if (AnalyseFrame()) {
            PickPeaks();
            m_finished = true;
        }
        const int old = m_sliceCounter;
        m_sliceCounter = old + 1;
        if (old % m_framesPerSlice == 0)
            return true;
    }
    m_waveIO.CloseImport();
    // After the analysis the head's current frame is the last analysed frame.
    m_tracks.SetCurrentFrame(std::max(m_sliceCounter - 1, 0));
    return false;
}

void CSMSAnalyzer::InitWindow(int n)
{
    n = std::clamp(n & ~1, 2, kMaxWindow);
    m_hqWindow = n;
    m_running = false;
    m_finished = false;
    m_sliceCounter = 0;
    m_blockPeak = 0.0;
    m_blockRms = 0.0;
    std::fill(m_hqLeft.begin(), m_hqLeft.end(), 0.0);
    std::fill(m_hqRight.begin(), m_hqRight.end(), 0.0);
    std::fill(m_hqSecond.begin(), m_hqSecond.end(), 0.0);
    std::fill(m_hqMag.begin(), m_hqMag.end(), 0.0);
    std::fill(m_hqMagLeft.begin(), m_hqMagLeft.end(), 0.0);
    std::fill(m_hqWin.begin(), m_hqWin.end(), 0.0);
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < n; ++i)
        m_hqWin[static_cast<size_t>(i)] =
            0.42323 - 0.49755 * std::cos(kTwoPi * i / n) + 0.07922 * std::cos(2.0 * kTwoPi * i / n);
    m_tracks.Reset();
}

namespace {
// In-place transform of n windowed samples into magnitudes of bins 1 .. n/2 - 1 (others 0).
void SpectrumMagnitudes(CFFT& fft, double* work, int n, double* mag)
{
    fft.RealFFT(work, n);
    mag[0] = 0.0;
    for (int k = 1; k < n / 2; ++k)
        mag[k] = std::sqrt(work[k] * work[k] + work[n - k] * work[n - k]);
}
} // namespace

bool CSMSAnalyzer::AnalyseFrame()
{
    const int n = m_hqWindow;
    const int half = n / 2;
    double* work = m_hqWork.data();
    for (int i = 0; i < n; ++i)
        work[i] = m_hqLeft[static_cast<size_t>(i)] +
                  (m_hqStereo ? m_hqRight[static_cast<size_t>(i)] : 0.0);
    double peak = 0.0;
    double sum = 0.0;
    for (int i = 0; i < half; ++i) {
        peak = std::max(peak, std::fabs(work[i]));
        sum += work[i] * work[i];
    }
    m_blockPeak = peak;
    if (peak < 0.01)
        return false;
    m_blockRms = std::sqrt(sum / (half + 256));
    const double scale = m_hqFilePeak > 0.001 ? 4.0 / m_hqFilePeak : 1.0;
    for (int i = 0; i < n; ++i)
        work[i] *= m_hqWin[static_cast<size_t>(i)] * scale;
    SpectrumMagnitudes(m_fft, work, n, m_hqMag.data());
    if (m_hqStereo) {
        for (int i = 0; i < n; ++i)
            work[i] = m_hqLeft[static_cast<size_t>(i)] * m_hqWin[static_cast<size_t>(i)] * scale;
        SpectrumMagnitudes(m_fft, work, n, m_hqMagLeft.data());
        for (int i = 0; i < n; ++i)
            work[i] = m_hqRight[static_cast<size_t>(i)] * m_hqWin[static_cast<size_t>(i)] * scale;
        SpectrumMagnitudes(m_fft, work, n, m_hqSecond.data());
    }
    return true;
}

float CSMSAnalyzer::LogRatio(double a, double b) const
{
    if (!m_hqStereo)
        return 0.0f;
    if (a <= 0.0)
        return b > 0.0 ? 1.0f : 0.0f;
    if (!(b > 0.0))
        return -1.0f;
    return static_cast<float>(std::clamp(0.5 * std::log(b / a), -1.0, 1.0));
}

void CSMSAnalyzer::PickPeaks()
{
    const int n = m_hqWindow;
    const int half = n / 2;
    const double rate = static_cast<double>(m_hqRate);
    const int frame = m_tracks.CurrentFrame();
    const double* mag = m_hqMag.data();
    m_tracks.SetRms(frame, static_cast<float>(m_blockRms));
    std::fill(m_peakFlag.begin(), m_peakFlag.end(), 0);
    for (int i = 2; i <= half - 2; ++i) {
        const double m = mag[i];
        const double l = mag[i - 1];
        const double r = mag[i + 1];
        if (!(m >= 5e-5 && m > l && m > r))
            continue;
        const double delta = -0.5 * ((m - r) - (m - l)) / ((m - l) + (m - r));
        const size_t b = static_cast<size_t>(i);
        m_peakFlag[b] = 1;
        m_peakFreq[b] = static_cast<float>((i + delta) * rate / n);
        m_peakMag[b] = static_cast<float>(m);
        m_peakPan[b] = LogRatio(m_hqMagLeft[b], m_hqSecond[b]);
    }

    // Continuations: flag 1 is a free peak, 2 a taken one.
    for (CPartialList* t = m_tracks.NextNew(); t != nullptr; t = t->NextNew()) {
        const double f = t->lastFreq;
        const double a = t->lastAmp;
        if (!(f > 0.0 && a > 1e-7))
            continue;
        const int centre = static_cast<int>(std::lround(n * f / rate));
        int best = -1;
        double bestCost = 0.0;
        for (int i = std::max(centre - 10, 0); i <= std::min(centre + 10, half - 1); ++i) {
            const size_t b = static_cast<size_t>(i);
            if (m_peakFlag[b] != 1)
                continue;
            const double pm = m_peakMag[b];
            const double d = m_peakFreq[b] - f;
            const double cost = std::max(a / pm, pm / a) * d * d / 100.0;
            if (best < 0 || cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        }
        if (best >= 0 && bestCost < 1.4) {
            const size_t b = static_cast<size_t>(best);
            t->AddPoint(m_peakFreq[b], m_peakMag[b], m_peakPan[b], true);
            m_peakFlag[b] = 2;
        }
    }
    for (int i = 0; i < half; ++i) {
        const size_t b = static_cast<size_t>(i);
        if (m_peakFlag[b] == 1) {
            m_tracks.NewTrack(m_peakFreq[b], m_peakMag[b], m_peakPan[b]);
            m_peakFlag[b] = 2;
        }
    }
    // Tracks that found no continuation hold their frequency with the block's magnitude there.
    for (CPartialList* t = m_tracks.NextNew(); t != nullptr; t = t->NextNew()) {
        if (t->lastFrame != frame - 1)
            continue;
        const int bin =
            std::clamp(static_cast<int>(std::lround(n * t->lastFreq / rate)), 0, half - 1);
        const size_t b = static_cast<size_t>(bin);
        t->AddPoint(t->lastFreq, static_cast<float>(mag[b]),
                    LogRatio(m_hqMagLeft[b], m_hqSecond[b]), false);
    }
}

ODSP::SpectralPeakArray* CSMSAnalyzer::FramePeaks(int frame)
{
    if (frame < 0 || frame >= m_segment.GetFrameCount())
        return nullptr;
    ODSP::Frame& f = m_segment.GetFrame(frame);
    return f.HasSpectralPeakArray() ? &f.GetSpectralPeakArray() : nullptr;
}

int CSMSAnalyzer::GetFrameCount()
{
    return m_segment.GetFrameCount();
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

float CSMSAnalyzer::GetProgress() const
{
    if (m_hqBlockCount == 0)
        return 0.0f;
    return static_cast<float>(m_sliceCounter) * 100.0f / static_cast<float>(m_hqBlockCount);
}
