// SMS resynthesis: defaults, frame times, a steady partial, silence of an empty residual.
#include "analysis/SMSSynthesis.h"
#include "odsp/ProcessingFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

using namespace ODSP;

SpectralPeakArray OnePartial(float freq, float mag)
{
    SpectralPeakArray peaks;
    peaks.AddIndexArray();
    peaks.UpdateLayout();
    peaks.SetPeakCount(1);
    peaks.GetFreqBuffer()[0] = freq;
    peaks.GetMagBuffer()[0] = mag;
    peaks.GetPhaseBuffer()[0] = 0;
    peaks.GetIndexArray()[0] = 0;
    return peaks;
}

Spectrum SilentResidual(TSize bins = 513)
{
    SpectrumConfig cfg;
    cfg.SetSize(bins);
    cfg.SetSpectralRange(22050);
    return Spectrum(cfg);
}

struct Blocks
{
    std::vector<float> summed, sinusoidal, residual;
};

// Runs frames of one steady partial and an empty residual; collects the three signals.
Blocks Render(SMSSynthesis& sms, int frames, float freq)
{
    Blocks out;
    Spectrum residual = SilentResidual();
    Spectrum sin, sum;
    Audio a, s, r;
    a.SetSize(512);
    s.SetSize(512);
    r.SetSize(512);
    for (int f = 0; f < frames; ++f) {
        SpectralPeakArray peaks = OnePartial(freq, 0.5f);
        EXPECT_TRUE(sms.Do(peaks, residual, sin, sum, a, s, r));
        out.summed.insert(out.summed.end(), a.GetBuffer().GetPtr(), a.GetBuffer().GetPtr() + 512);
        out.sinusoidal.insert(out.sinusoidal.end(), s.GetBuffer().GetPtr(),
                              s.GetBuffer().GetPtr() + 512);
        out.residual.insert(out.residual.end(), r.GetBuffer().GetPtr(),
                            r.GetBuffer().GetPtr() + 512);
    }
    return out;
}

double Rms(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(end - begin));
}

// Frequency of the strongest DFT bin of x[begin, begin + n), refined by a parabola.
double PeakFrequency(const std::vector<float>& x, std::size_t begin, std::size_t n, double rate)
{
    std::vector<double> mag(n / 2);
    for (std::size_t k = 1; k < n / 2; ++k) {
        std::complex<double> acc;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
            acc +=
                w * x[begin + i] * std::polar(1.0, -2 * M_PI * double(k) * double(i) / double(n));
        }
        mag[k] = std::abs(acc);
    }
    std::size_t best = 1;
    for (std::size_t k = 2; k + 1 < n / 2; ++k)
        if (mag[k] > mag[best])
            best = k;
    const double a = mag[best - 1], b = mag[best], c = mag[best + 1];
    const double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (double(best) + offset) * rate / double(n);
}

TEST(SMSSynthesis, DefaultsAndFactory)
{
    // Defaults: hop 512, 1024-point transforms, a 513-bin sine spectrum, 512-sample
    // overlap-adds; the factory builds one by name; its ports and controls are named.
    SMSSynthesisConfig cfg;
    EXPECT_EQ(cfg.GetHopSize(), 512);
    EXPECT_EQ(cfg.GetSpectralSynth().GetIFFT().GetAudioSize(), 1024);
    EXPECT_EQ(cfg.GetSpectralSynth().GetCircularShift().GetAmount(), 512.0f);
    EXPECT_EQ(cfg.GetSpectralSynth().GetAnalWindowSize(), 1025);
    EXPECT_EQ(cfg.GetSynthSineSpectrum().GetSpectrumSize(), 513);
    for (const OverlapAddConfig* ola :
         {&cfg.GetOverlapAddSin(), &cfg.GetOverlapAddRes(), &cfg.GetOverlapAddGlobal()})
        EXPECT_EQ(ola->GetFrameSize(), 512);

    std::unique_ptr<Processing> p(ProcessingFactory::Instance().Create("SMSSynthesis"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetClassName(), "SMSSynthesis");
    EXPECT_EQ(p->GetExecState(), Processing::Ready);
    for (const char* name : {"InputSinPeaks", "InputResSpectrum"})
        EXPECT_NE(p->GetInPorts().Get(name), nullptr) << name;
    for (const char* name : {"OutputSinSpectrum", "OutputSpectrum", "OutputAudio", "OutputResAudio",
                             "OutputSinAudio"}) {
        ASSERT_NE(p->GetOutPorts().Get(name), nullptr) << name;
    }
    EXPECT_EQ(p->GetOutPorts().Get("OutputAudio")->GetSize(), 512);
    EXPECT_NE(p->GetInControls().Get("CurrentTime"), nullptr);
    EXPECT_NE(p->GetInControls().Get("CurrentPitch"), nullptr);
}

TEST(SMSSynthesis, FrameTimesFollowTheCounterUntilATimeIsSent)
{
    // Without a sent time frame k is stamped k * 512 / 44100 s; a sent time is used as it is.
    SMSSynthesis sms;
    Spectrum residual = SilentResidual(), sin, sum;
    Audio a, s, r;
    a.SetSize(512);
    s.SetSize(512);
    r.SetSize(512);
    for (int k = 0; k < 3; ++k) {
        SpectralPeakArray peaks = OnePartial(1000, 0.5f);
        sms.Do(peaks, residual, sin, sum, a, s, r);
        EXPECT_FLOAT_EQ(sms.GetPhaseManagement().GetCurrentTime().GetLastValue(),
                        k * 512.0f / 44100.0f)
            << k;
    }
    sms.GetCurrentTime().DoControl(2.5f);
    sms.GetCurrentPitch().DoControl(220);
    SpectralPeakArray peaks = OnePartial(1000, 0.5f);
    sms.Do(peaks, residual, sin, sum, a, s, r);
    EXPECT_EQ(sms.GetPhaseManagement().GetCurrentTime().GetLastValue(), 2.5f);
    EXPECT_EQ(sms.GetPhaseManagement().GetCurrentPitch().GetLastValue(), 220.0f);
    EXPECT_EQ(sms.GetFrameCount(), 4);
}

TEST(SMSSynthesis, SteadyPartialBecomesASteadyTone)
{
    // One partial at 1000 Hz over many frames comes out of the sinusoidal and summed signals
    // as a tone of 1000 Hz at an even level; the empty residual gives exact silence, and the
    // summed signal equals the sinusoidal one.
    SMSSynthesis sms;
    const Blocks out = Render(sms, 12, 1000);
    for (std::size_t i = 0; i < out.residual.size(); ++i)
        ASSERT_EQ(out.residual[i], 0.0f) << i;
    const double level = Rms(out.sinusoidal, 2048, 6144);
    EXPECT_GT(level, 1e-3);
    for (std::size_t b = 2; b < 12; ++b)
        EXPECT_NEAR(Rms(out.sinusoidal, b * 512, (b + 1) * 512), level, 0.1 * level) << b;
    EXPECT_NEAR(PeakFrequency(out.sinusoidal, 2048, 2048, 44100), 1000.0, 5.0);
    for (std::size_t i = 0; i < out.summed.size(); ++i)
        ASSERT_NEAR(out.summed[i], out.sinusoidal[i], 1e-4 * level + 1e-6) << i;
}

TEST(SMSSynthesis, SummedSignalCarriesTheResidual)
{
    // A residual of one bin alone reaches the residual and summed signals, not the sinusoidal
    // one; the summed signal is the synthesis of sinusoidal plus residual spectra.
    SMSSynthesis sms;
    Spectrum residual = SilentResidual();
    residual.GetMagBuffer()[94] = 40; // about 4 kHz, a whole number of cycles per hop
    Spectrum sin, sum;
    Audio a, s, r;
    a.SetSize(512);
    s.SetSize(512);
    r.SetSize(512);
    std::vector<float> summed, sinusoidal, res;
    for (int f = 0; f < 8; ++f) {
        SpectralPeakArray peaks = OnePartial(500, 0.5f);
        ASSERT_TRUE(sms.Do(peaks, residual, sin, sum, a, s, r));
        EXPECT_EQ(sum.GetSize(), residual.GetSize());
        for (TSize i = 0; i < 512; ++i) {
            summed.push_back(a.GetBuffer()[i]);
            sinusoidal.push_back(s.GetBuffer()[i]);
            res.push_back(r.GetBuffer()[i]);
        }
    }
    EXPECT_GT(Rms(res, 1024, 4096), 1e-4);
    EXPECT_NEAR(PeakFrequency(res, 1024, 2048, 44100), 94 * 44100.0 / 1024, 5.0);
    EXPECT_NEAR(PeakFrequency(sinusoidal, 1024, 2048, 44100), 500.0, 5.0);
    const double scale = Rms(summed, 1024, 4096);
    for (std::size_t i = 1024; i < summed.size(); ++i)
        ASSERT_NEAR(summed[i], sinusoidal[i] + res[i], 1e-3 * scale) << i;
}

TEST(SMSSynthesis, PortFormStreamsFrames)
{
    // Through ports, each frame of peaks and residual gives one block on each audio port and
    // one spectrum on each spectrum port; the summed tone keeps its level from block to block.
    SMSSynthesis sms;
    OutPort<SpectralPeakArray> peaks("peaks", nullptr);
    OutPort<Spectrum> residual("residual", nullptr);
    for (OutPortBase* p : std::initializer_list<OutPortBase*>{&peaks, &residual}) {
        p->SetSize(1);
        p->SetHop(1);
    }
    AudioInPort summed("summed", nullptr), sinusoidal("sinusoidal", nullptr), res("res", nullptr);
    InPort<Spectrum> sumSpectrum("sum spectrum", nullptr);
    sumSpectrum.SetSize(1);
    sumSpectrum.SetHop(1);
    peaks.ConnectToIn(sms.GetInputSinPeaks());
    residual.ConnectToIn(sms.GetInputResSpectrum());
    sms.GetOutputAudio().ConnectToIn(summed);
    sms.GetOutputSinAudio().ConnectToIn(sinusoidal);
    sms.GetOutputResAudio().ConnectToIn(res);
    sms.GetOutputSpectrum().ConnectToIn(sumSpectrum);
    for (AudioInPort* in : {&summed, &sinusoidal, &res}) {
        in->SetSize(512);
        in->SetHop(512);
    }
    sms.Start();
    ASSERT_EQ(sms.GetExecState(), Processing::Running);
    std::vector<double> levels;
    for (int f = 0; f < 6; ++f) {
        peaks.GetData() = OnePartial(2000, 0.5f);
        residual.GetData() = SilentResidual();
        peaks.Produce();
        residual.Produce();
        ASSERT_TRUE(sms.CanProcess()) << f;
        EXPECT_TRUE(sms.Do());
        for (AudioInPort* in : {&summed, &sinusoidal, &res})
            ASSERT_TRUE(in->CanConsume()) << f;
        ASSERT_TRUE(sumSpectrum.CanConsume());
        EXPECT_EQ(sumSpectrum.GetData().GetSize(), 513);
        const DataArray& block = summed.GetAudio().GetBuffer();
        levels.push_back(Rms(std::vector<float>(block.GetPtr(), block.GetPtr() + 512), 0, 512));
        for (TSize i = 0; i < 512; ++i)
            ASSERT_EQ(res.GetAudio().GetBuffer()[i], 0.0f);
        for (AudioInPort* in : {&summed, &sinusoidal, &res})
            in->Consume();
        sumSpectrum.Consume();
    }
    sms.Stop();
    EXPECT_GT(levels[2], 1e-3);
    for (std::size_t b = 3; b < levels.size(); ++b)
        EXPECT_NEAR(levels[b], levels[2], 0.1 * levels[2]) << b;
}

} // namespace
