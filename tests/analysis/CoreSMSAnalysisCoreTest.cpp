// Analysis core: configuration defaults and setters, stream centring, the step at which the
// first frame appears, the results of a harmonic tone (fundamental, tracked peaks, residual with
// the sines removed), the odd-hop alert and the factory entry.
#include "analysis/SMSAnalysisCore.h"

#include "odsp/ProcessingFactory.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace ODSP;

namespace {

// The sizes the sample analyser uses: sinusoidal window 4097, residual 513, hop 256.
SMSAnalysisConfig AnalyserConfig(int sinWindow = 4097, int resWindow = 513, int hop = 256)
{
    SMSAnalysisConfig c;
    c.SetSamplingRate(44100);
    c.SetSinWindowSize(sinWindow);
    c.SetResWindowSize(resWindow);
    c.SetHopSize(hop);
    return c;
}

// A core fed by an out port of its own, as the analysis composite feeds it.
struct FedCore
{
    std::unique_ptr<SMSAnalysisCore> core = std::make_unique<SMSAnalysisCore>();
    AudioOutPort provider{"Audio provider", nullptr};
    TIndex fed = 0;

    explicit FedCore(const SMSAnalysisConfig& config)
    {
        provider.ConnectToIn(core->GetInputAudio());
        core->Configure(config);
        provider.SetSize(config.GetHopSize());
        provider.SetHop(config.GetHopSize());
    }
    // Writes the next hop of the signal (zeros past its end) and runs the core when it can.
    bool Step(const std::vector<float>& signal)
    {
        const TSize hop = provider.GetHop();
        if (provider.CanProduce()) {
            for (TSize i = 0; i < hop; ++i) {
                const TIndex s = fed + i;
                provider.GetData(i) = s < static_cast<TIndex>(signal.size()) ? signal[s] : 0.0f;
            }
            provider.Produce();
            fed += hop;
        }
        return core->CanProcess() && core->Do();
    }
};

// A tone of five harmonics of f0 with amplitudes 0.5 / k.
std::vector<float> Harmonic(double f0, TSize n, double rate = 44100)
{
    std::vector<float> s(n);
    for (TSize i = 0; i < n; ++i) {
        double v = 0;
        for (int k = 1; k <= 5; ++k)
            v += 0.5 / k * std::sin(2 * std::numbers::pi * k * f0 * i / rate);
        s[i] = static_cast<float>(v);
    }
    return s;
}

TEST(SMSAnalysisConfigTest, DefaultsAndSettersKeepTheStagesInStep)
{
    SMSAnalysisConfig c;
    EXPECT_EQ(c.GetprSamplingRate(), 44100);
    EXPECT_EQ(c.GetNoiseAnalysis(), 0);
    EXPECT_EQ(c.GetSinSpectralAnalysis().GetWindowGenerator().GetType().GetValue(),
              EWindowType::eHamming);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetWindowGenerator().GetType().GetValue(),
              EWindowType::eBlackmanHarris92);
    EXPECT_EQ(c.GetPeakDetect().GetMagThreshold(), -60.0f);
    EXPECT_EQ(c.GetSinWindowSize(), 2049);
    EXPECT_EQ(c.GetResWindowSize(), 1025);
    EXPECT_EQ(c.GetHopSize(), 512);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetprHopSize(), 512);
    EXPECT_EQ(c.GetSinSpectralAnalysis().GetFFT().GetAudioSize(), 2048);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetFFT().GetAudioSize(), 1024);
    EXPECT_EQ(c.GetSynthSineSpectrum().GetSpectrumSize(), 513);

    c.SetSamplingRate(22050.9f);
    EXPECT_EQ(c.GetprSamplingRate(), 22050);
    EXPECT_EQ(c.GetSamplingRate(), 22050.0f);
    EXPECT_EQ(c.GetSinSpectralAnalysis().GetprSamplingRate(), 22050);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetprSamplingRate(), 22050);
    EXPECT_EQ(c.GetSynthSineSpectrum().GetSamplingRate(), 22050.9f);

    c.SetResWindowSize(513);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetFFT().GetAudioSize(), 512);
    EXPECT_EQ(c.GetSynthSineSpectrum().GetSpectrumSize(), 257);
    c.SetSinWindowSize(4097);
    c.SetSinZeroPadding(1);
    EXPECT_EQ(c.GetSinSpectralAnalysis().GetFFT().GetAudioSize(), 8192);
    c.SetHopSize(128);
    EXPECT_EQ(c.GetSinSpectralAnalysis().GetprHopSize(), 128);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetprHopSize(), 128);
    c.SetSinWindowType(EWindowType(EWindowType::eBlackmanHarris92));
    c.SetResWindowType(EWindowType(EWindowType::eHamming));
    EXPECT_EQ(c.GetSinSpectralAnalysis().GetWindowGenerator().GetType().GetValue(),
              EWindowType::eBlackmanHarris92);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetWindowGenerator().GetType().GetValue(),
              EWindowType::eHamming);
}

TEST(SMSAnalysisCoreTest, ConfigurationSizesTheInputsAndStartCentresBothWindows)
{
    // Both windows are centred on the first sample after half the larger region of zeros.
    struct Case
    {
        int sinWindow, resWindow, hop;
        TSize sinPos, resPos;
    } cases[] = {
        {4097, 513, 256, 0, 1792},
        {257, 513, 128, 128, 0},
        {1025, 1025, 256, 0, 0},
    };
    for (const Case& c : cases) {
        FedCore fed(AnalyserConfig(c.sinWindow, c.resWindow, c.hop));
        SMSAnalysisCore& core = *fed.core;
        EXPECT_EQ(core.GetSinSpectralAnalysis().GetInput().GetSize(), c.sinWindow - 1);
        EXPECT_EQ(core.GetResSpectralAnalysis().GetInput().GetSize(), c.resWindow - 1);
        EXPECT_EQ(core.GetSinSpectralAnalysis().GetInput().GetHop(), c.hop);
        EXPECT_EQ(core.GetResSpectralAnalysis().GetInput().GetHop(), c.hop);
        core.Start();
        ASSERT_EQ(core.GetExecState(), Processing::Running) << core.GetStatus();
        EXPECT_EQ(core.GetSinSpectralAnalysis().GetInput().GetRegion().GetPos(), c.sinPos)
            << c.sinWindow;
        EXPECT_EQ(core.GetResSpectralAnalysis().GetInput().GetRegion().GetPos(), c.resPos)
            << c.sinWindow;
        EXPECT_EQ(fed.provider.GetRegion().GetPos(), std::max(c.sinWindow, c.resWindow) / 2);
        EXPECT_EQ(fed.provider.GetSize(), c.hop);
    }
}

TEST(SMSAnalysisCoreTest, FirstFrameWhenTheLargerWindowIsFull)
{
    ScopedRoundingMode mode(RoundingMode::TowardZero);
    FedCore fed(AnalyserConfig());
    fed.core->Start();
    const std::vector<float> silence;
    for (int step = 0; step < 7; ++step)
        EXPECT_FALSE(fed.Step(silence)) << step;
    EXPECT_TRUE(fed.Step(silence));
    EXPECT_TRUE(fed.Step(silence));

    // A core whose inputs are fed nothing does not run.
    SMSAnalysisCore idle;
    idle.Start();
    EXPECT_FALSE(idle.Do());
}

// A bin's magnitude in whichever form the spectrum holds it.
float MagnitudeAt(const Spectrum& s, TIndex bin)
{
    return s.HasMagBuffer() ? s.GetMagBuffer()[bin]
                            : Spectrum::MagnitudeOf(s.GetComplexArray()[bin]);
}

TEST(SMSAnalysisCoreTest, HarmonicToneGivesFundamentalTrackedPeaksAndResidualWithoutSines)
{
    // With the residual branch in magnitudes and phases (the default) and in complex values
    // alone: the fundamental, every harmonic among the tracked peaks, the sines removed from
    // the residual, and the two forms' residuals the same within rounding.
    ScopedRoundingMode mode(RoundingMode::TowardZero);
    const double f0 = 220.0;
    const std::vector<float> tone = Harmonic(f0, 44100);
    std::vector<std::vector<float>> residuals;
    for (const bool complex : {false, true}) {
        SCOPED_TRACE(complex ? "complex residual" : "magnitude-and-phase residual");
        FedCore fed(AnalyserConfig());
        fed.core->SetResidualInComplex(complex);
        EXPECT_EQ(fed.core->ResidualInComplex(), complex);
        fed.core->Start();
        int frames = 0;
        for (int step = 0; step < 40; ++step)
            frames += fed.Step(tone) ? 1 : 0;
        ASSERT_EQ(frames, 33);
        SMSAnalysisCore& core = *fed.core;

        const Spectrum* sinSpec = GetLastWrittenData<Spectrum>(core.GetSinusoidalBranchSpectrum());
        const Spectrum* resBranch = GetLastWrittenData<Spectrum>(core.GetResidualBranchSpectrum());
        const Spectrum* residual = GetLastWrittenData<Spectrum>(core.GetResidualSpectrum());
        const SpectralPeakArray* peaks =
            GetLastWrittenData<SpectralPeakArray>(core.GetSinusoidalPeaks());
        const Fundamental* fund = GetLastWrittenData<Fundamental>(core.GetFundamental());
        ASSERT_TRUE(sinSpec && resBranch && residual && peaks && fund);
        EXPECT_EQ(sinSpec->GetSize(), 2049);
        EXPECT_EQ(resBranch->GetSize(), 257);
        EXPECT_EQ(residual->GetSize(), 257);
        EXPECT_EQ(residual->HasMagBuffer(), !complex);
        EXPECT_EQ(residual->HasComplexArray(), complex);
        EXPECT_EQ(resBranch->HasMagBuffer(), !complex);

        EXPECT_NEAR(fund->GetFreq(0), f0, 1.0);

        // Every harmonic is among the tracked peaks, each with a track index.
        ASSERT_GE(peaks->GetPeakCount(), 5);
        for (int k = 1; k <= 5; ++k) {
            bool found = false;
            for (TIndex i = 0; i < peaks->GetPeakCount(); ++i)
                if (std::fabs(peaks->GetFreqBuffer()[i] - k * f0) < 2.0) {
                    found = true;
                    EXPECT_GE(peaks->GetIndexArray()[i], 0) << k;
                }
            EXPECT_TRUE(found) << "harmonic " << k;
        }

        // The sines are removed from the residual transform: around each harmonic the residual
        // keeps a small part of the branch's energy.
        const double binHz = 44100.0 / 512.0;
        for (int k = 1; k <= 5; ++k) {
            double branch = 0, rest = 0;
            const int centre = static_cast<int>(std::lround(k * f0 / binHz));
            for (int b = centre - 1; b <= centre + 1; ++b) {
                branch += std::pow(MagnitudeAt(*resBranch, b), 2);
                rest += std::pow(MagnitudeAt(*residual, b), 2);
            }
            EXPECT_LT(rest, branch * 0.01) << "harmonic " << k;
        }
        residuals.emplace_back();
        for (TIndex b = 0; b < residual->GetSize(); ++b)
            residuals.back().push_back(MagnitudeAt(*residual, b));
    }
    // An angle made and undone costs a few roundings of the branch's largest values.
    ASSERT_EQ(residuals.size(), 2u);
    float largest = 0.0f;
    for (const float m : residuals[0])
        largest = std::max(largest, m);
    for (std::size_t b = 0; b < residuals[0].size(); ++b)
        EXPECT_NEAR(residuals[1][b], residuals[0][b], 1e-5f * largest + 1e-6f * residuals[0][b])
            << "bin " << b;
}

TEST(SMSAnalysisCoreTest, OddHopIsReplacedByTheSinusoidalInputSize)
{
    SMSAnalysisConfig c = AnalyserConfig(257, 257, 64);
    c.SetHopSize(63);
    FedCore fed(c);
    EXPECT_EQ(fed.provider.GetSize(), 63);
    testing::internal::CaptureStdout();
    fed.core->Start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "SMSAnalysisCore::ConcreteStart() Alert!! setting size mSinSpec... : 256\n");
    EXPECT_EQ(fed.provider.GetSize(), 256);
    EXPECT_EQ(fed.provider.GetHop(), 256);

    // An even size starts silently.
    FedCore even(AnalyserConfig(257, 257, 64));
    testing::internal::CaptureStdout();
    even.core->Start();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(SMSAnalysisCoreTest, RegisteredInTheFactoryAndConfiguredAtBirth)
{
    std::unique_ptr<Processing> p(ProcessingFactory::Instance().Create("SMSAnalysisCore"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetClassName(), "SMSAnalysisCore");
    EXPECT_EQ(p->GetExecState(), Processing::Ready);
    auto* core = dynamic_cast<SMSAnalysisCore*>(p.get());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetChildren().size(), 7u);
    EXPECT_EQ(core->GetChildren()[0], &core->GetSinSpectralAnalysis());
    EXPECT_EQ(core->GetChildren()[6], &core->GetSpectrumSubstracter());
    EXPECT_EQ(core->GetSinSpectralAnalysis().GetInput().GetSize(), 2048);
    EXPECT_EQ(core->GetResSpectralAnalysis().GetInput().GetSize(), 1024);
}

} // namespace
