// The sample analyser: setup of the analysis by sound type, the file read, the slicing, the
// cleaning, the second pass and the hand-over to the imports.
#include "analysis/SMSAnalyzer.h"

#include <algorithm>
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

namespace
{
constexpr float kDefaultReference = 260.0f;
constexpr float kDefaultLowest = 40.0f;
constexpr float kDefaultHighest = 1000.0f;
constexpr int kHarmonicSines = 512;
constexpr int kInharmonicSines = 2500;
}  // namespace

CSMSAnalyzer::CSMSAnalyzer() = default;

// The analysis is deleted through its virtual destructor before the members it may refer to.
CSMSAnalyzer::~CSMSAnalyzer() { m_analysis.reset(); }

void CSMSAnalyzer::SetWindowSize(int windowSizeType)
{
    m_windowSizeType = windowSizeType;
    switch (windowSizeType)
    {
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
    const bool harmonic = m_soundType == kHarmonicI || m_soundType == kHarmonicII || m_soundType == kWavetable;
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
    if (fundamental > 0)
    {
        fund.SetReferenceFundFreq(fundamental);
        fund.SetLowestFundFreq(0.6f * fundamental);
        fund.SetHighestFundFreq(1.6f * fundamental);
    }
    else
    {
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
    if (!m_analysis)
    {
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
    while (begin > 0 && length - begin < kNameTail)
    {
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
    try
    {
        if (!reader.Configure(fileConfig))
            return false;
    }
    catch (const ODSP::Err&)
    {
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
        while (m_analysis->Do(m_segment))
        {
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
    if (frames > 0)
    {
        const ODSP::Frame& middle = m_segment.GetFrame(frames / 2);
        if (middle.HasFundamental())
        {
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
    const float frameDuration = static_cast<float>(m_config.GetHopSize()) / m_config.GetSamplingRate();
    switch (m_soundType)
    {
    case kHarmonicI:
    case kHarmonicII:
    case kWavetable:
        pi.ImportAnalysis(m_soundType, m_segment, part, frameDuration, m_analysisName);
        break;
    case kComplex:
    case kNoise:
        pi.ImportComplexAnalysis(m_segment, part, frameDuration, m_analysisName);
        break;
    case kPartialTracks:
        // The own partial tracker's import (partial tracks into the part) goes here.
        break;
    default:
        break;
    }
}

bool CSMSAnalyzer::StartHQ(int framesPerSlice)
{
    // The own FFT partial tracker starts here: its wave import and its window.
    m_running = false;
    m_finished = false;
    m_framesPerSlice = std::max(framesPerSlice, 1);
    m_sliceCounter = 0;
    return false;
}

bool CSMSAnalyzer::ProcessSliceHQ()
{
    // The own FFT partial tracker's blocks are analysed here.
    return false;
}

ODSP::SpectralPeakArray* CSMSAnalyzer::FramePeaks(int frame)
{
    if (frame < 0 || frame >= m_segment.GetFrameCount())
        return nullptr;
    ODSP::Frame& f = m_segment.GetFrame(frame);
    return f.HasSpectralPeakArray() ? &f.GetSpectralPeakArray() : nullptr;
}

int CSMSAnalyzer::GetFrameCount() { return m_segment.GetFrameCount(); }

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
