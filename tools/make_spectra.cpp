// Makes the project's own analysed spectra (.ord) from code: a starter tone and a few sounds of
// different characters, built with the data set's writer API and written with WriteSpectrumFile.
//
// Usage: tool_make_spectra OUTPUT_FOLDER STAGING_FOLDER
// Writes OUTPUT_FOLDER/Data/<folder>/<name>.ord. The output depends only on this code: the same
// build gives the same bytes. Files are written through the program's own data folder, pointed
// at STAGING_FOLDER, and then moved under OUTPUT_FOLDER.
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "platform/Paths.h"
#include "platform/Random.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 44100.0f;

// One partial of one frame: frequency, level in dB and pan.
struct Point
{
    double hz = 0.0;
    double db = -100.0;
    double pan = 0.0;
};

struct SpectrumSpec
{
    const char* name; // stored name, '\' separated
    int frames;
    int partials;        // slots, slot 0 included
    double reference;    // Hz
    double frameSeconds; // seconds per frame
    bool harmonic;
    std::function<Point(int frame, double t, int slot)> partial;
    // Residual magnitude (linear, relative) of a bin centred on hz.
    std::function<double(int frame, double t, double hz)> residual;
};

double Smooth(double x) // 0..1 ease
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

double Db(double amplitude)
{
    return amplitude > 1e-5 ? 20.0 * std::log10(amplitude) : -100.0;
}

// A resonance of the body or the tube: dB gain around a centre, width in octaves.
double Formant(double hz, double centre, double octaves, double gainDb)
{
    const double d = std::log2(hz / centre) / octaves;
    return gainDb * std::exp(-d * d);
}

// False, with the reason, when the file could not be written.
bool Build(const SpectrumSpec& s, std::string& failure)
{
    auto r = std::make_unique<CResynator>();
    r->SetSampleRate(kRate);
    r->Allocate(s.frames, s.partials, static_cast<float>(s.reference),
                static_cast<float>(s.frameSeconds), s.name);
    for (int k = 1; k < s.partials; ++k)
        r->InitPartial(k);
    std::vector<double> sum(s.partials, 0.0);
    std::vector<int> count(s.partials, 0);
    const int bins = r->GetFFTSize() / 2;
    for (int f = 0; f < s.frames; ++f) {
        const double t = f * s.frameSeconds;
        double power = 0.0;
        for (int k = 1; k < s.partials; ++k) {
            Point p = s.partial(f, t, k);
            // Keep every partial below the Nyquist frequency and in the audible range.
            if (!(p.hz > 20.0) || p.hz > 0.45 * kRate) {
                p.hz = std::clamp(p.hz, 20.0, 0.45 * kRate);
                p.db = -100.0;
            }
            r->SetPartialPoint(static_cast<float>(p.hz), static_cast<float>(std::max(p.db, -100.0)),
                               static_cast<float>(std::clamp(p.pan, -1.0, 1.0)), k, f);
            sum[k] += p.hz;
            ++count[k];
            power += std::pow(10.0, p.db / 10.0);
        }
        r->SetFrameLevel(static_cast<float>(std::sqrt(power)), f);
        for (int b = 0; b < bins; ++b) {
            const double hz = b * kRate / r->GetFFTSize();
            r->SetResidualValue(static_cast<float>(std::max(s.residual(f, t, hz), 0.0)), b, f);
        }
    }
    for (int k = 1; k < s.partials; ++k) {
        r->ClosePartial(k);
        if (count[k] > 0)
            r->SetPartialBase(k, static_cast<float>(sum[k] / count[k]), 0.0f);
    }
    r->ComputeWeights();
    r->Normalize();
    r->SetHarmonic(s.harmonic);
    r->SetHasData(true);
    return WriteSpectrumFile(*r, false, &failure);
}

// The starter tone: a bowed brass. The attack opens bright with a breathy burst, the upper
// harmonics arrive later than the low ones, the sound settles into a warmer sustain with a
// vibrato that grows and then fades again so that the held last frame is centred.
//
// The built-in default program ("Init sound") names this file and stores sample key 18 and fine
// tune 98: root key -42 and +48 cents, the tuning of a 40 Hz reference. The tone is therefore
// stored on a 40 Hz fundamental, so that the default program plays every key at its own pitch.
// It is designed as heard on C4 (its colour, formants and noise in Hz of a C4) and scaled down
// to the stored reference.
constexpr double kStarterReference = 40.0;
constexpr double kStarterDesign = 261.63;
constexpr double kStarterScale = kStarterReference / kStarterDesign;

SpectrumSpec StarterTone()
{
    SpectrumSpec s;
    s.name = "Other\\_init.ord";
    s.frames = 160;
    s.partials = 61;
    s.reference = kStarterReference;
    s.frameSeconds = 0.01;
    s.harmonic = true;
    s.partial = [](int, double t, int k) {
        const double vibratoDepth =
            0.22 * Smooth((t - 0.35) / 0.4) * (1.0 - Smooth((t - 1.2) / 0.35));
        const double vibrato = vibratoDepth * std::sin(2.0 * kPi * 5.4 * t); // semitones
        const double scoop = -0.6 * std::exp(-t / 0.04);                     // attack pitch scoop
        const double hz = 261.63 * k * std::exp2((vibrato + scoop) / 12.0);
        // Upper harmonics speak later: onset time grows with the harmonic number.
        const double onset = 0.012 + 0.0025 * k;
        const double attack = Smooth(t / onset);
        const double brightness = 0.55 + 0.45 * std::exp(-t / 0.18); // 1 at the start, 0.55 held
        const double tilt = -(11.0 - 5.0 * brightness) * std::log2(static_cast<double>(k));
        const double body = Formant(hz, 1100.0, 0.9, 7.0) + Formant(hz, 2900.0, 0.6, 4.0);
        const double shimmer = 1.5 * std::sin(2.0 * kPi * (0.7 + 0.13 * k) * t + k);
        Point p;
        p.hz = hz * kStarterScale;
        p.db = tilt + body + shimmer + Db(attack);
        p.pan = 0.12 * std::sin(1.7 * k);
        return p;
    };
    s.residual = [](int, double t, double storedHz) {
        const double hz = storedHz / kStarterScale;
        const double burst = std::exp(-t / 0.05);
        const double breath = 0.06 + 0.02 * std::sin(2.0 * kPi * 3.1 * t);
        const double shape = std::pow(10.0, (Formant(hz, 2500.0, 1.2, 12.0) - 24.0) / 20.0);
        const double air = hz > 6000.0 ? std::exp(-(hz - 6000.0) / 5000.0) : 1.0;
        return (burst + breath) * shape * air;
    };
    return s;
}

// A bright sawtooth lead on C3 with a closing filter sweep and a hiss of air above 5 kHz.
SpectrumSpec Bright()
{
    SpectrumSpec s;
    s.name = "Other\\Bright.ord";
    s.frames = 120;
    s.partials = 121;
    s.reference = 130.81;
    s.frameSeconds = 0.01;
    s.harmonic = true;
    s.partial = [](int, double t, int k) {
        const double hz = 130.81 * k * (1.0 + 0.0008 * std::sin(2.0 * kPi * 0.9 * t + 0.3 * k));
        const double cutoff = 3000.0 + 9000.0 * std::exp(-t / 0.25);
        const double lowpass = hz > cutoff ? -18.0 * std::log2(hz / cutoff) : 0.0;
        const double resonance = Formant(hz, cutoff, 0.15, 6.0);
        Point p;
        p.hz = hz;
        p.db =
            -6.0 * std::log2(static_cast<double>(k)) + lowpass + resonance + Db(Smooth(t / 0.006));
        p.pan = (k % 2 ? 0.08 : -0.08);
        return p;
    };
    s.residual = [](int, double t, double hz) {
        const double hiss = hz > 5000.0 ? 0.05 : 0.05 * std::pow(hz / 5000.0 + 1e-3, 2.0);
        return hiss * (0.6 + 0.4 * std::exp(-t / 0.1));
    };
    return s;
}

// A dark, slowly breathing pad on A3: few soft harmonics, each drifting and panning on its own.
SpectrumSpec WarmPad()
{
    SpectrumSpec s;
    s.name = "Pads\\WarmPad.ord";
    s.frames = 150;
    s.partials = 25;
    s.reference = 220.0;
    s.frameSeconds = 0.02;
    s.harmonic = true;
    s.partial = [](int, double t, int k) {
        const double rate = 0.11 + 0.037 * k;
        const double drift = 0.07 * std::sin(2.0 * kPi * rate * t + 1.3 * k); // semitones
        const double hz = 220.0 * k * std::exp2(drift / 12.0);
        const double swell = Smooth(t / (0.6 + 0.05 * k));
        const double breathe = 2.5 * std::sin(2.0 * kPi * 0.23 * t + 0.5 * k);
        Point p;
        p.hz = hz;
        p.db = -13.0 * std::log2(static_cast<double>(k)) + Formant(hz, 500.0, 1.0, 5.0) + breathe +
               Db(swell);
        p.pan = 0.55 * std::sin(2.0 * kPi * 0.07 * t + 2.1 * k);
        return p;
    };
    s.residual = [](int, double t, double hz) {
        const double low = std::exp(-hz / 900.0);
        return 0.02 * low * Smooth(t / 1.0);
    };
    return s;
}

// A struck glass bell on C5: inharmonic modes, beating pairs and a short strike noise.
SpectrumSpec GlassBell()
{
    static const double kRatios[] = {0.5,   1.0,   1.183, 1.506, 2.0,  2.514, 2.662, 3.011,
                                     4.166, 5.433, 6.796, 8.215, 9.71, 11.3,  13.0,  14.8};
    constexpr int kModes = sizeof kRatios / sizeof kRatios[0];
    SpectrumSpec s;
    s.name = "Bells\\GlassBell.ord";
    s.frames = 150;
    s.partials = 2 * kModes + 1;
    s.reference = 523.25;
    s.frameSeconds = 0.02;
    s.harmonic = false;
    s.partial = [](int, double t, int k) {
        const int mode = (k - 1) / 2;
        const bool twin = (k - 1) % 2 == 1;
        const double ratio = kRatios[mode];
        // Each mode is a pair a little apart, so it beats; higher modes die away faster.
        const double hz = 523.25 * ratio + (twin ? 0.8 + 0.3 * mode : 0.0);
        const double decay = 2.4 / (1.0 + 0.45 * mode * mode / 4.0);
        const double strike = Smooth(t / 0.004);
        Point p;
        p.hz = hz;
        p.db = -2.5 * mode - (twin ? 4.0 : 0.0) - 8.686 * t / decay + Db(strike) +
               (mode == 1 ? 4.0 : 0.0);
        p.pan = twin ? 0.3 : -0.3 + 0.04 * mode;
        return p;
    };
    s.residual = [](int, double t, double hz) {
        const double strike = std::exp(-t / 0.025);
        return strike * std::exp(-std::fabs(hz - 4000.0) / 3000.0);
    };
    return s;
}

// A deep plucked bass on A1: bright for an instant, then the upper harmonics fall away quickly.
SpectrumSpec DeepBass()
{
    SpectrumSpec s;
    s.name = "Bass\\DeepBass.ord";
    s.frames = 120;
    s.partials = 41;
    s.reference = 55.0;
    s.frameSeconds = 0.01;
    s.harmonic = true;
    s.partial = [](int, double t, int k) {
        const double hz = 55.0 * k * std::sqrt(1.0 + 0.00004 * k * k); // a stiff string
        const double cutoff = 250.0 + 2500.0 * std::exp(-t / 0.07);
        const double lowpass = hz > cutoff ? -24.0 * std::log2(hz / cutoff) : 0.0;
        Point p;
        p.hz = hz;
        p.db = -4.0 * std::log2(static_cast<double>(k)) + lowpass - 6.0 * t + Db(Smooth(t / 0.004));
        p.pan = 0.0;
        return p;
    };
    s.residual = [](int, double t, double hz) {
        return 0.3 * std::exp(-t / 0.015) * std::exp(-hz / 2500.0);
    };
    return s;
}

// Wind: a dense, restless cloud of partials over a broad band of moving noise.
SpectrumSpec Wind()
{
    SpectrumSpec s;
    s.name = "Noise\\Wind.ord";
    s.frames = 150;
    s.partials = 161;
    s.reference = 440.0;
    s.frameSeconds = 0.02;
    s.harmonic = false;
    // Per-slot centre, wander rate and phase from our own generator, seeded: reproducible.
    auto table = std::make_shared<std::vector<double>>();
    CRandom random(20261214u);
    for (int k = 0; k < 161 * 3; ++k)
        table->push_back(random.Next() / static_cast<double>(kRandomMax));
    s.partial = [table](int, double t, int k) {
        const double u = (*table)[k * 3], v = (*table)[k * 3 + 1], w = (*table)[k * 3 + 2];
        const double centre = 300.0 * std::exp2(u * 4.5); // 300 Hz .. 6.8 kHz
        const double hz = centre * std::exp2(0.25 * std::sin(2.0 * kPi * (0.2 + v) * t + 6.0 * w));
        const double gust = 0.5 + 0.5 * std::sin(2.0 * kPi * 0.31 * t + 3.0 * u);
        Point p;
        p.hz = hz;
        p.db = -18.0 - 6.0 * std::fabs(std::log2(hz / 1200.0)) + 14.0 * (gust - 1.0) +
               6.0 * std::sin(2.0 * kPi * (1.1 + 2.0 * w) * t) + Db(Smooth(t / 0.3));
        p.pan = 2.0 * w - 1.0;
        return p;
    };
    s.residual = [](int, double t, double hz) {
        const double centre = 1200.0 * std::exp2(1.2 * std::sin(2.0 * kPi * 0.27 * t));
        return std::pow(10.0, Formant(hz, centre, 1.4, 20.0) / 20.0) * Smooth(t / 0.3);
    };
    return s;
}

bool MoveInto(const std::string& from, const std::string& to)
{
    platform::EnsureFolder(platform::FolderPart(to));
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER STAGING_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::string staging = argv[2];
    // The program writes below its data folder; point that (and the settings) at the staging
    // folder before anything reads the environment.
    setenv("XDG_DATA_HOME", (staging + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (staging + "/config").c_str(), 1);
    const std::string dataFolder = platform::DataFolderFromEnvironment();
    platform::EnsureFolder(dataFolder + "Data");

    const SpectrumSpec specs[] = {StarterTone(), Bright(),   WarmPad(),
                                  GlassBell(),   DeepBass(), Wind()};
    int failures = 0;
    for (const auto& s : specs) {
        std::string failure;
        if (!Build(s, failure)) {
            std::fprintf(stderr, "tool_make_spectra: %s\n", failure.c_str());
            ++failures;
            continue;
        }
        const std::string from = SpectrumFilePath(s.name);
        const std::string rel = platform::ToNativeSeparators(s.name);
        if (from.empty() || !MoveInto(from, output + "/Data/" + rel)) {
            std::fprintf(stderr, "tool_make_spectra: could not write %s\n", s.name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
