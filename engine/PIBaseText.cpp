// The parameter interface: value texts of part, mix and global parameters, note values, note
// names and cents. Every text is bounded by its buffer (60 characters in the shared one).
#include "engine/PIBase.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/ParamCurves.h"
#include "engine/ParamNames.h"
#include "engine/TLParameter.h"
#include "engine/ProgramValues.h"

namespace {
using namespace ParamCurves;
// Added to normalised values before printing, as the curves add their epsilon, so a text is formed
// from the same sum the conversion uses.
constexpr float kTextEps = CPIBase::kEpsilon;

// A tempo-synced note length: its menu text, padded with spaces to seven characters, and its
// length in clock ticks at 96 to the quarter note.
struct NoteValue
{
    const char* text;
    float ticks;
};

// Tempo-synced note lengths in clock ticks (96 to the quarter note): "t" triplet, "-" dotted.
constexpr NoteValue kNoteValues[24] = {
    {"1/32t  ", 8},    {"1/32   ", 12},   {"1/32-  ", 18},   {"1/16t  ", 16},   {"1/16   ", 24},
    {"1/16-  ", 36},   {"1/8t   ", 32},   {"1/8    ", 48},   {"1/8-   ", 72},   {"1/4t   ", 64},
    {"1/4    ", 96},   {"1/4-   ", 144},  {"1/2t   ", 128},  {"1/2    ", 192},  {"1/2-   ", 288},
    {"1/1t   ", 256},  {"1/1    ", 384},  {"1/1-   ", 576},  {"2/1t   ", 512},  {"2/1    ", 768},
    {"2/1-   ", 1152}, {"4/1t   ", 1024}, {"4/1    ", 1536}, {"4/1-   ", 2304},
};

// Pitch-class names indexed by note % 12; FormatNoteName adds the octave number after them.
constexpr const char* kPitchClasses[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};

// Does nothing for a null or zero-sized buffer; otherwise the source is passed as an argument to
// "%s", so it is never read as a format, and snprintf cuts it to size - 1 characters and always
// terminates it.
void CopyBounded(char* text, size_t size, const char* source)
{
    if (text == nullptr || size == 0)
        return;
    std::snprintf(text, size, "%s", source);
}
} // namespace

// Every text is built in the one shared mValueText and a pointer to it is returned, so each call
// overwrites the text the previous call returned; longer results are cut to the buffer's size.
const char* CPIBase::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(mValueText, sizeof(mValueText), format, args);
    va_end(args);
    return mValueText;
}

// Copies a fixed text into the shared buffer and returns it, like Format.
const char* CPIBase::SetText(const char* text)
{
    CopyBounded(mValueText, sizeof(mValueText), text);
    return mValueText;
}

const char* CPIBase::TimeText(double t)
{
    const double a = std::fabs(t);
    if (a >= 100.0)
        return Format("%3.0f s", t);
    if (a >= 10.0)
        return Format("%4.1f s", t);
    if (a >= 1.0)
        return Format("%4.2f s", t);
    if (a >= 0.1)
        return Format("%4.3f s", t);
    return Format("%4.1f ms", t * 1000.0);
}

// A label only when labels are wanted and the parameter has a menu (menu > 0); otherwise the plain
// number, e.g. "3".
const char* CPIBase::MenuText(int32_t menu, int32_t value, bool withLabels)
{
    if (withLabels && menu > 0)
        return SetText(mMenus.GetLabel(menu, value));
    return Format("%d", value);
}

float CPIBase::FormatNoteValue(float x, char* text, size_t size)
{
    // Adding 0.4 before truncating picks the nearest entry unless the fraction is above 0.6: x =
    // 9.7 gives index 10, "1/4" with 96 ticks. Inputs below -0.4 or at 23.6 and above take the
    // 1/16 fallback; the ticks are returned whether or not the caller uses them.
    const double index = static_cast<double>(x) + 0.4;
    NoteValue note{"1/16   ", 24};
    // The comparison also sends NaN to the fallback.
    if (index >= 0.0 && index < 24.0)
        note = kNoteValues[static_cast<int>(index)];
    CopyBounded(text, size, note.text);
    return note.ticks;
}

// The note is clamped to 0..127 and the octave is note / 12 - 2, so 60 gives "C3", 0 gives "C-2"
// and 127 gives "G8".
void CPIBase::FormatNoteName(int note, char* text, size_t size)
{
    if (note < 0)
        note = 0;
    if (note > 127)
        note = 127;
    if (text != nullptr && size > 0)
        std::snprintf(text, size, "%s%d", kPitchClasses[note % 12], note / 12 - 2);
}

// FineCents gives the magnitude and stored values below 50 make it negative: v = 40 gives -2
// ("-2.00 c"), v = 100 gives 50 ("+50.0 c"); two decimals are shown below 10 cents.
void CPIBase::FormatCents(float v, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    float c = FineCents(v);
    if (v < 50.0f)
        c = -c;
    std::snprintf(text, size, std::fabs(c) < 10.0f ? "%+5.2f c" : "%+5.1f c",
                  static_cast<double>(c));
}

// With no bank, a null buffer or a zero size, or a which other than 1 or 2, the buffer is left
// untouched.
void CPIBase::GetSampleTuneText(int which, char* text, size_t size) const
{
    if (mBank == nullptr || text == nullptr || size == 0)
        return;
    const float* values = mBank->GetParams(0);
    if (which == 1) {
        // The stored key minus 60, plus 69, truncated: a stored 60 gives note 69, "A3"; the result
        // is clamped to 0..127 before FormatNoteName.
        const int64_t note = static_cast<int64_t>(
            TruncSaturate(static_cast<double>(values[kParamSampleKey] - 60.0f + 69.0f)));
        FormatNoteName(static_cast<int>(note < 0 ? 0 : note > 127 ? 127 : note), text, size);
    } else if (which == 2) {
        // The stored fine value minus 50 in whole cents: a stored 53 gives "  +3 cnt".
        const int64_t cents =
            static_cast<int64_t>(TruncSaturate(static_cast<double>(values[kParamSampleFine]))) - 50;
        std::snprintf(text, size, "%+4lld cnt", static_cast<long long>(cents));
    }
}

// Only part 0 and slots 0..kPartParams - 1 have texts; anything else, or null values, gives "n/a".
const char* CPIBase::GetParameterDisplay(const float* values, int part, int k, bool withLabels)
{
    if (values == nullptr || part != 0 || k < 0 || k >= kPartParams)
        return SetText("n/a");
    const float v = values[k];
    const double vd = static_cast<double>(v);
    const float n = Normalized(v);
    // e rounds to the nearest whole number with an exact half going down: 2.5 gives 2, 2.5001
    // gives 3.
    const int32_t e = TruncSaturate(static_cast<double>(v + 0.4999f));
    const int64_t e64 = e;
    const ParamInfo& info = mPart[k];

    // What the conversion gives the engine is worked out from the stored value here: the texts
    // are asked for on the user-interface thread while a render converts into the engine's rows.
    const float rate = GetSampleRate();

    switch (k) {
    // The middle of the range is 0 dB; the ends are -9 and +9 dB.
    case kParamBright: return Format("%+3.2f dB", static_cast<double>((n - 0.5f) * 18.0f));
    case kParamCutoff: return Format("%5.2f", static_cast<double>(n * 10.0f));
    case kParamSlope: return Format("%4.2f dB", static_cast<double>(Square128(v) * 72.0f));
    case kParamResonance: return Format("%4.2f", static_cast<double>(Square128(v)));
    case kParamBandwidth:
    case kParamCutoffKey:
    case kParamBlurF:
    case kParamBlurA:
    case kParamRKey: return Format("%4.2f", static_cast<double>(n));
    case kParamPosition:
    case kParamStartPos:
    case kParamEndPos:
    case kParamLoopStart:
    case kParamLoopLength:
    case kParamPartialFreqVar:
    case kParamPartialPhaseVar:
    case kParamPartialDepth: return Format("%4.3f", static_cast<double>(n));
    // Whole decibels with the stored 40 as 0 dB.
    case kParamLevel: return Format("%+3d dB", TruncSaturate(vd - 40.0));
    case kParamRNoise: return Format("%+3.2f", static_cast<double>((n - 0.5f) * 2.0f));
    case kParamEQLow:
    case kParamEQHigh: return Format("%+0.1f dB", static_cast<double>(ShelfGainDb(v)));
    case kParamEQLowFreq: return Format("%0.1f", static_cast<double>(LowShelfHz(n)));
    case kParamEQHighFreq: return Format("%0.1f k", static_cast<double>(HighShelfHz(n) / 1000.0f));
    // Integer arithmetic: e = 127 gives 10160 / 127 - 60 = +20 dB, e = 64 gives 5120 / 127 = 40,
    // so -20 dB; e = 0 has its own text.
    case kParamVolume:
        if (e == 0)
            return SetText("-100 dB");
        return Format("%+3lld dB", static_cast<long long>((e64 * 80) / 127 - 60));
    // The middle of the range, n = 0.5, gives +0; the ends give -64 and +64.
    case kParamPan: return Format("%+2.0f", PanSteps(n));
    case kParamPositionADSR:
    case kParamPositionControl:
    case kParamAmountBright: return Format("%4.3f", static_cast<double>(Bipolar(n)));
    case kParamPositionKey: return Format("%4.3f", static_cast<double>((n - 0.5f) * 2.0f));
    case kParamCutoffADSR:
    // A signed square, 10 t |t|: n = 0.75 gives t = 0.5 and " 2.50"; the range is -10..10.
    case kParamCutoffControl: {
        const float t = Bipolar(n);
        return Format("%5.2f", static_cast<double>(10.0f * t * std::fabs(t)));
    }
    case kParamVelocity: return Format("%0.1fdB", static_cast<double>(ShelfGainDb(v)));
    case kParamDepth: return Format("%6.2f", static_cast<double>(v / 1.27f));
    // A signed square in cents, up to 2400 either way: n = 0.75 gives u = 0.5 and +600.
    case kParamAmountPitch: {
        const float u = (n - 0.5f) * 2.0f;
        return Format("%+5.0f", static_cast<double>(2400.0f * u * std::fabs(u)));
    }
    case kParamSourceVelocity:
    case kParamSourceBright:
    case kParamSourceCutoff:
    case kParamSourcePosition:
    case kParamSourcePitch:
    case kParamSourceMorph:
    case kParamGlideMode:
    case kParamGlideType:
    case kParamPriority:
    case kParamPlayMode:
    case kParamMFxType:
    case kParamDelayType:
    case kParamDistType:
    case kParamArpeggio:
    case kParamArpRange:
    case kParamArpClock:
    case kParamArpMode:
    case kParamVoices:
    case kParamLFO1Wave:
    case kParamLFO1Sync:
    case kParamLFO2Wave:
    case kParamLFO2Sync:
    case kParamEG1Trigger:
    case kParamEG2Trigger:
    case kParamEG3Trigger:
    case kParamEG4Trigger:
    case kParamFilterType:
    // These are menus; e is the menu entry.
    case kParamUnisono: return MenuText(info.valueMenu, e, withLabels);
    // e = 0 gives 1e-7 s, which TimeText shows as "0.0 ms".
    case kParamGlide: return TimeText(StoredTime(v, e, 1320.0));
    case kParamBend: return Format("+/-%d", e);
    // The stored 48 is no transposition.
    case kParamSemitone: return Format("%+3lld", static_cast<long long>(e64 - 48));
    // FormatCents writes straight into the shared buffer, which is then returned.
    case kParamFine: FormatCents(v, mValueText, sizeof(mValueText)); return mValueText;
    case kParamPartials:
        // e = 0 gives 1, 1..128 give 4e (e = 32 gives 128) and anything above 128 gives 512.
        return Format("%lld", static_cast<long long>(e > 128 ? 512 : e == 0 ? 1 : 4 * e64));
    case kParamEnsemble:
        return Format("%5.3f", static_cast<double>(EnsembleDepth(n)) * 12.0 * 16.0);
    case kParamSpread: return Format("%6.2f", static_cast<double>(v / 1.28f));
    case kParamRSync: return Format("%3.0f %%", static_cast<double>(v / 1.28f));
    // e = 0 reads "0"; otherwise 10^(2n - 1), so the middle gives " 1.00" and the ends 0.1 and 10.
    case kParamTime:
        if (e == 0)
            return SetText("0");
        return Format("%5.2f", StretchRate(n));
    case kParamMFxRate:
        // Synced: n x 23 indexes the whole note-value table; the returned ticks are not needed for
        // the text.
        if (values[kParamMFxSync] >= 0.5f) {
            FormatNoteValue(n * 23.0f, mValueText, sizeof(mValueText));
            return mValueText;
        }
        return Format("%5.3f", static_cast<double>(LogFreqToHz(ModFreeRate(n))) / kEngineBlockSize);
    case kParamMFxSpread: return Format(" %5.1f", static_cast<double>(n * 100.0f));
    case kParamMFxDelay: {
        // The line fraction times 4095000 / rate, that is 4095 samples' worth, in ms at the
        // current rate; one decimal is kept up to 9.9 ms.
        const double r =
            static_cast<double>(ModDelayFraction(n, rate)) * 4095000.0 / static_cast<double>(rate);
        return Format(r <= 9.9 ? "%3.1f ms" : "%3.0f ms", r);
    }
    case kParamMFxDepth: return Format("%5.3f", static_cast<double>(n + kTextEps));
    case kParamMFxFeedback: return Format("%3.2f", static_cast<double>(ModFeedback(v)));
    case kParamMFxLevel:
    case kParamDelayLevel: return Format("%3.2f", static_cast<double>(n + kTextEps));
    case kParamDelayFeedback: return Format("%3.2f", static_cast<double>(DelayFeedbackGain(n)));
    case kParamDelay1:
    case kParamDelay2:
        // Synced: n x 10 reaches only the table's first eleven entries, 1/32t up to 1/4.
        if (values[kParamDelayMIDI] != 0.0f) {
            FormatNoteValue(n * 10.0f, mValueText, sizeof(mValueText));
            return mValueText;
        }
        {
            // A square curve printed as 44100 Hz milliseconds: v = 128 gives a = 0.99 and about
            // 728 ms.
            const double a = vd * 0.99 / 128.0;
            // The delay keeps its time at every rate (the line grows with the rate).
            return Format("%4.0f ms", a * a * 32767000.0 / 44100.0);
        }
    case kParamDelayCutoff:
    case kParamDistCutoff: {
        // Corners below 1000 Hz print in Hz, the rest in kHz with "k": delay damping at n = 1 is
        // 345 x 64 = 22080 Hz, "22.1 k".
        const double hz =
            static_cast<double>(k == kParamDelayCutoff ? DelayDampingHz(n) : DistortionCutoffHz(v));
        if (hz < 1000.0)
            return Format("%3.0f Hz", hz);
        return Format("%4.1f k", hz / 1000.0);
    }
    case kParamDistTone: return Format("%5.3f", static_cast<double>(n + kTextEps));
    // Integer division: e = 127 gives 0 dB, e = 0 gives -20 dB.
    case kParamDistLevel: return Format("%+3.0f dB", static_cast<double>((e64 * 20) / 127 - 20));
    // e = 127 gives +48 dB, e = 0 gives -12 dB.
    case kParamDistDrive: return Format("%+3.0f dB", static_cast<double>((e64 * 60) / 127 - 12));
    case kParamReverbPredelay:
        // The predelay keeps its time at every rate: 4410 samples are 0.1 s.
        return Format(" %4.3f s", static_cast<double>(ReverbPredelay(n)) / 44100.0);
    case kParamReverbTime: {
        // The stored 127 is endless; otherwise, e.g., v = 100 gives 0.05 x 1024 = 51.2 s, and 100
        // s and above lose a decimal.
        if (e == kReverbEndless)
            return SetText("endless");
        const double s = ReverbSeconds(v);
        return Format(s < 100.0 ? " %4.2f s" : " %5.1f s", s);
    }
    case kParamReverbSize: return Format(" %4.1f m", static_cast<double>(ReverbMetres(n)));
    case kParamReverbStructure:
    case kParamReverbFusion:
    case kParamReverbDamping: return Format(" %3.2f", static_cast<double>(n + kTextEps));
    // Linear in n from -40 dB to +12 dB.
    case kParamReverbLevel: return Format("%+3.0f dB", static_cast<double>(n * 52.0f - 40.0f));
    case kParamEGTime: return Format("%5.1f %%", static_cast<double>(n + kTextEps) * 100.0);
    case kParamLFO1Rate:
    case kParamLFO2Rate: {
        const float sync = values[k - 1]; // the LFO's sync mode
        // Each LFO's sync slot sits right before its rate slot, so values[k - 1] is the sync of
        // the LFO being shown.
        if (LfoRateSynced(sync)) {
            FormatNoteValue(n * 23.0f, mValueText, sizeof(mValueText));
            return mValueText;
        }
        return Format("%5.2f", static_cast<double>(LogFreqToHz(n + kTextEps)) / kEngineBlockSize);
    }
    case kParamLFO1Level:
    // Below a stored 0.2 there is no fade; at 128 the fade is 20 s.
    case kParamLFO2Level: return Format("%4.3f s", static_cast<double>(LfoFadeSeconds(v)));
    case kParamPartialFreq: return Format("%6.2f", PartialLfoRate(static_cast<double>(n)));
    case kParamEG1Delay:
    case kParamEG1Attack:
    case kParamEG1Decay:
    case kParamEG1Release:
    case kParamEG2Delay:
    case kParamEG2Attack:
    case kParamEG2Decay:
    case kParamEG2Release:
    case kParamEG3Delay:
    case kParamEG3Attack:
    case kParamEG3Decay:
    case kParamEG3Release:
    case kParamEG4Delay:
    case kParamEG4Attack:
    case kParamEG4Decay:
    case kParamEG4Release:
        // e = 0 gives a linear time under a millisecond; otherwise 10^(v / 25) / 660, so v = 50
        // gives 0.152 s and v = 128 about 200 s.
        return TimeText(e == 0 ? vd * 0.0017 : std::pow(10.0, vd / 25.0) / 660.0);
    case kParamEG1Sustain:
    case kParamEG2Sustain:
    case kParamEG3Sustain:
    case kParamEG4Sustain: return Format("%5.3f", static_cast<double>(n + kTextEps));
    // Any other slot shows its rounded value.
    default: return Format("%d", e);
    }
}

// The low ten bits select the mix value and any higher bit gives "n/a": type 1026 is refused even
// though its low bits are 2.
const char* CPIBase::GetMixDisplay(uint32_t type, int part)
{
    const uint32_t t = type & 1023u;
    const float* mix = BankMixValues();
    if (mix == nullptr || part != 0 || (type >> 10) != 0 || t >= static_cast<uint32_t>(kMixParams))
        return SetText("n/a");
    const float v = mix[t];
    const float n = Normalized(v);
    const int32_t d = TruncSaturate(static_cast<double>(v));
    switch (t) {
    // The raw stored value, unlike the chorus's normalised one.
    case kMixReverb: return Format("   %5.3f", static_cast<double>(v));
    case kMixChorus: return Format("   %5.3f", static_cast<double>(n + kTextEps));
    case kMixLevel:
        // d truncates rather than rounds, so any stored value below 1 reads " off".
        if (d == 0)
            return SetText(" off");
        // n = 1 gives +12 dB, n = 0.25 gives 76 x 0.5 - 64 = -26 dB.
        return Format(" %+3.0f dB", LevelDb(n));
    case kMixPan: return Format("%+2.0f", PanSteps(n));
    case kMixMute:
    case kMixSolo:
        // Mute and solo have no text: the buffer keeps its previous content.
        return mValueText;
    // Mix menus always show labels.
    default: return MenuText(mMix[t].valueMenu, d, true);
    }
}

const char* CPIBase::GetGlobalDisplay(uint32_t index)
{
    const float* global = BankGlobalValues();
    // Any index from kGlobalParams up gives "n/a".
    if (global == nullptr || index >= static_cast<uint32_t>(kGlobalParams))
        return SetText("n/a");
    const float v = global[index];
    const double vd = static_cast<double>(v);
    const float n = Normalized(v);
    const int32_t d = TruncSaturate(vd);
    switch (index) {
    case kGlobalMaster:
        if (d == 0)
            return SetText(" off");
        return Format(" %+3.0f dB", LevelDb(n));
    // Centred on the stored 64: d = 0 gives -64.
    case kGlobalPan: return Format("%+3lld", static_cast<long long>(static_cast<int64_t>(d) - 64));
    case kGlobalReverb: return Format("   %5.3f", static_cast<double>(n + kTextEps));
    case kGlobalReverbPredelay:
        return Format(" %4.3f s", static_cast<double>(ReverbPredelay(n)) / 44100.0);
    case kGlobalReverbTime: {
        if (d == kReverbEndless)
            return SetText("endless");
        const double s = ReverbSeconds(v);
        return Format(s < 100.0 ? " %4.2f s" : " %5.1f s", s);
    }
    case kGlobalReverbSize: return Format(" %4.1f m", static_cast<double>(ReverbMetres(n)));
    case kGlobalReverbStructure:
    case kGlobalReverbFusion:
    case kGlobalReverbDamping: return Format(" %3.2f", static_cast<double>(n + kTextEps));
    // Global menus always show labels.
    default: return MenuText(mGlobal[index].valueMenu, d, true);
    }
}
