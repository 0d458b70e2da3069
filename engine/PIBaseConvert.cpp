// The parameter interface: stored values into engine units (part, mix and global parameters),
// normalised reads, sample-rate changes and voice allocation.
#include "engine/PIBase.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ParamCurves.h"
#include "engine/ParamNames.h"
#include "engine/TLParameter.h"
#include "common/sys/GlobalData.h"
#include "engine/ProgramValues.h"

namespace {
// A host value scaled to its parameter's range; a value that is not a number stores and
// converts as 0.
float ScaleHostValue(float scale, float x)
{
    return scale * (std::isnan(x) ? 0.0f : x);
}

using namespace ParamCurves;
constexpr float kEps = CPIBase::kEpsilon;
constexpr float kSemitoneLf = 0.00520833f;    // one semitone in log-frequency units (1/192)
constexpr float kReferencePitch = 0.6470571f; // A4 in log-frequency units

// Word offsets into the voice record of the modulation sources of menu 110; 0 is the always-zero
// field (source "off", and every value that names no source).
int32_t ModulationSourceOffset(int32_t e)
{
    switch (e) {
    case 1: return VoiceSourceOffset(KeyTrack);
    case 2: return VoiceSourceOffset(BipolarVelocity);
    case 3: return VoiceSourceOffset(BipolarAftertouch);
    case 4: return VoiceSourceOffset(ModWheel);
    case 5: return VoiceSourceOffset(BipolarBreath);
    case 6: return VoiceSourceOffset(BipolarExpression);
    case 10: return VoiceSourceOffset(LfoOutput[0]);
    case 20: return VoiceSourceOffset(LfoOutput[1]);
    case 30: return VoiceSourceOffset(Env[1].Value);
    case 40: return VoiceSourceOffset(Env[2].Value);
    default: break;
    }
    // 11..13, 21..23, 31..33, 41..43: the source times mod wheel, velocity, aftertouch.
    const int32_t group = e / 10 - 1;
    const int32_t product = e % 10 - 1;
    if (e >= 11 && e <= 43 && product >= 0 && product <= 2)
        return static_cast<int32_t>((offsetof(VoiceRecord, ModProduct) +
                                     sizeof(float) * static_cast<size_t>(group * 3 + product)) /
                                    4);
    return 0;
}

// Ticks of a tempo-synced note value.
float Ticks(float x)
{
    return CPIBase::FormatNoteValue(x, nullptr, 0);
}
} // namespace

float* CPIBase::BankMixValues()
{
    return mBank != nullptr ? mBank->GetMixValues(0) : nullptr;
}

float* CPIBase::BankGlobalValues()
{
    return mBank != nullptr ? mBank->GetGlobalValues() : nullptr;
}

const float* CPIBase::BankMixValues() const
{
    return mBank != nullptr ? mBank->GetMixValues(0) : nullptr;
}

const float* CPIBase::BankGlobalValues() const
{
    return mBank != nullptr ? mBank->GetGlobalValues() : nullptr;
}

float CPIBase::FineDetune(float v)
{
    const float c = FineCents(v) * 0.0000520833f;
    return v < 50.0f ? kEps - c : c + kEps;
}

// ---- Part parameters ----

void CPIBase::SetPartParameter(float* values, float x, int part, int k, bool immediate)
{
    if (StorePartValue(values, x, part, k))
        ConvertPart(values, values[k], part, k, immediate);
}

bool CPIBase::StorePartValue(float* values, float x, int part, int k)
{
    return values != nullptr && StoredPartValue(x, part, k, values[k]);
}

bool CPIBase::StoredPartValue(float x, int part, int k, float& stored) const
{
    if (part != 0 || k < 0 || k >= kPartParams)
        return false;
    stored = SteppedPartValue(k, LimitPartValue(k, ScaleHostValue(mPart[k].scale, x)));
    return true;
}

float CPIBase::SteppedPartValue(int k, float v)
{
    const int32_t e = TruncSaturate(static_cast<double>(v + 0.4999f));
    const float fe = static_cast<float>(e);
    switch (k) {
    case kParamLevel:
    case kParamSemitone:
    case kParamPhase:
    case kParamLock:
    case kParamGlideMode:
    case kParamGlideType:
    case kParamPriority:
    case kParamPlayMode:
    case kParamMFxType:
    case kParamMFxDual:
    case kParamMFxSync:
    case kParamDelayType:
    case kParamDelayMIDI:
    case kParamDistType:
    case kParamDistPoly:
    case kParamDistOn:
    case kParamDelayOn:
    case kParamMFxOn:
    case kParamReverbOn:
    case kParamArpeggio:
    case kParamArpRange:
    case kParamArpClock:
    case kParamArpMode:
    case kParamFilterType:
    case kParamLFO1Wave:
    case kParamLFO2Wave:
    case kParamLFO1Sync:
    case kParamLFO2Sync:
    case kParamEG1Trigger:
    case kParamEG2Trigger:
    case kParamEG3Trigger:
    case kParamEG4Trigger: return fe;
    case kParamSourceVelocity:
    case kParamSourceBright:
    case kParamSourceCutoff:
    case kParamSourcePosition:
    case kParamSourcePitch:
    case kParamSourceMorph:
        // A number that names no source is stored as "off".
        return ModulationSourceOffset(e) != 0 ? fe : 0.0f;
    case kParamPartials: return static_cast<float>(std::min(e, 128));
    case kParamVoices: return static_cast<float>((e >= 1 && e <= 32) ? e : 8);
    case kParamUnisono: return static_cast<float>((e >= 1 && e <= 40) ? e : 1);
    case kParamPZCount:
        // 0 stays 0, so the filter editor shows what the user chose; the engine takes one pair.
        return e == 0 ? 0.0f : static_cast<float>((e >= 1 && e <= 8) ? e : 1);
    default: return v;
    }
}

float CPIBase::PartUpperLimit(int k) const
{
    if (k < 0 || k >= kPartParams)
        return 0.0f;
    const ParamInfo& info = mPart[k];
    if (info.maximum > 0.0f)
        return info.maximum;
    // A menu-linked parameter before the menus are built: its scale.
    if (info.scale > 1.0f)
        return info.scale;
    // Entries without a descriptor. The sample key and fine tune hold a key number (root key +
    // 60) and cents + 50; the forced-release rates are fractions per block (above 1 the envelope
    // overshoots and diverges); every other one keeps the stored range of most parameters, so no
    // value a stored program carries there is lost.
    switch (k) {
    case kParamSampleKey: return 127.0f;
    case kParamSampleFine: return 100.0f;
    case kParamEG1Forced:
    case kParamEG2Forced:
    case kParamEG3Forced:
    case kParamEG4Forced: return 1.0f;
    default: return 128.0f;
    }
}

float CPIBase::LimitPartValue(int k, float v) const
{
    // A value far outside its range (a hostile chunk, a host sending -1e30) would reach
    // conversions whose curves are only finite over the range: a negative shelf frequency or a
    // blur factor above 1 made the output NaN for good. There was no lower clamp at all.
    if (std::isnan(v) || !(v > 0.0f))
        return 0.0f;
    const float upper = PartUpperLimit(k);
    return v > upper ? upper : v;
}

void CPIBase::LimitPartValues(float* values) const
{
    if (values == nullptr)
        return;
    for (int k = 0; k < kPartParams; ++k)
        values[k] = LimitPartValue(k, values[k]);
}

void CPIBase::ConvertPartValue(float* values, int part, int k, bool immediate)
{
    if (values == nullptr || part != 0 || k < 0 || k >= kPartParams)
        return;
    ConvertPart(values, values[k], part, k, immediate);
}

void CPIBase::ConvertPart(float* values, float v, int part, int k, bool immediate)
{
    const float n = Normalized(v);
    const int32_t e = TruncSaturate(static_cast<double>(v + 0.4999f));
    const float fe = static_cast<float>(e);

    // Every store writes a stepped parameter's whole step already; a block converted as it
    // came (a render's copy, a program being applied) is brought to it here as well.
    values[k] = SteppedPartValue(k, v);
    if (mEngine == nullptr) {
        // Without an engine only the stored snapping applies.
        return;
    }
    CEngineData& data = mEngine->Data;
    EngineWord* T = data.TargetRow[part];
    EngineWord* V = data.ValueRow[part];
    const float rate = GetSampleRate();
    const float msPerBlock = GetMsPerBlock();

    // Rows that write the target slot; the immediate flag then copies it into the value slot.
    bool target = true;
    bool copy = true;
    float t = 0.0f;

    switch (k) {
    case kParamBright:
    case kParamPositionADSR:
    case kParamPositionControl: t = Bipolar(n) + kEps; break;
    case kParamCutoff: t = (n + kEps) * 0.625f; break;
    case kParamSlope: t = Square128(v) * 12.0f + kEps; break;
    case kParamResonance: t = Square128(v) + kEps; break;
    case kParamBandwidth:
    case kParamRNoise:
    case kParamPositionKey:
    case kParamCutoffKey:
    case kParamModWheel:
    case kParamRSync:
    case kParamMFxLevel:
    case kParamDelayLevel:
    case kParamDistTone: t = n + kEps; break;
    case kParamLevel: t = static_cast<float>((static_cast<double>(e) - 40.0) / 100.0) + kEps; break;
    case kParamEQLow:
    case kParamEQHigh:
        t = ShelfGainDb(v);
        copy = false;
        break;
    case kParamEQLowFreq:
        t = LowShelfHz(n);
        copy = false;
        break;
    case kParamEQHighFreq:
        t = HighShelfHz(n);
        copy = false;
        break;
    case kParamVolume:
        t = e == 0 ? kEps
                   : static_cast<float>(
                         std::pow(10.0, static_cast<double>((0.625f * v - 60.0f) / 20.0f))) +
                         kEps;
        break;
    case kParamPan: t = PanShare(n); break;
    case kParamCutoffADSR:
    case kParamCutoffControl: {
        const float u = Bipolar(n);
        t = 0.625f * u * std::fabs(u);
        break;
    }
    case kParamVelocity:
    case kParamAmountBright:
    case kParamAmountMorph: t = Centred(v) + kEps; break;
    case kParamDepth:
        t = n + kEps;
        copy = false;
        break;
    case kParamAmountPitch: {
        const float u = (n - 0.5f) * 2.0f;
        t = u * std::fabs(u) + kEps;
        break;
    }
    case kParamPitchbend: t = 2.0f * std::clamp((v - 64.0f) / 126.0f + kEps, -0.5f, 0.5f); break;
    case kParamMFxDelay: t = ModDelayFraction(n, rate); break;
    case kParamMFxDepth: {
        const float a = n + kEps;
        t = a * a * a;
        break;
    }
    case kParamMFxFeedback: t = ModFeedback(v); break;
    case kParamDelayFeedback: t = DelayFeedbackGain(n); break;
    case kParamDistLevel:
        t = static_cast<float>(
                std::pow(10.0, static_cast<double>((0.15625f * v - 20.0f) / 20.0f))) +
            kEps;
        break;
    case kParamDistDrive:
        t = 0.03125f * static_cast<float>(
                           std::pow(10.0, static_cast<double>((0.5625f * v - 12.0f) / 20.0f))) +
            kEps;
        break;
    default: target = false; break;
    }

    if (target) {
        T[k].f = t;
        if (immediate && copy)
            V[k].f = t;
        if (k >= kParamEQLow && k <= kParamEQHighFreq)
            DesignShelf(k >= kParamEQHigh);
        return;
    }

    switch (k) {
    case kParamSourceVelocity:
    case kParamSourceBright:
    case kParamSourceCutoff:
    case kParamSourcePosition:
    case kParamSourcePitch:
    case kParamSourceMorph: {
        const int32_t offset = ModulationSourceOffset(e);
        V[k].i = offset;
        break;
    }
    case kParamGlide: {
        const double b = StoredTime(v, e, 1000.0) * 1000.0 / static_cast<double>(msPerBlock);
        V[k].f = static_cast<float>(1.0 - std::exp(std::log(0.2) / b));
        break;
    }
    case kParamBend: V[k].f = fe * kSemitoneLf; break;
    case kParamSemitone:
        V[k].f = static_cast<float>(static_cast<double>(e) - 48.0) * kSemitoneLf + kReferencePitch +
                 kEps;
        break;
    case kParamFine: V[k].f = FineDetune(v); break;
    case kParamPartials: {
        const int32_t count = std::min(e, 128);
        // A negative stored count would give a negative partial count: none instead.
        V[k].i = 4 * std::max(count, 0);
        break;
    }
    case kParamPhase:
    case kParamLock: V[k].f = e != 0 ? 1.0f : 0.0f; break;
    case kParamGlideMode:
    case kParamGlideType:
    case kParamPriority:
    case kParamPlayMode:
    case kParamMFxType:
    case kParamMFxDual:
    case kParamDelayType:
    case kParamDistType:
    case kParamDistPoly:
    case kParamDistOn:
    case kParamDelayOn:
    case kParamMFxOn:
    case kParamArpeggio:
    case kParamArpRange:
    case kParamArpClock:
    case kParamArpMode:
    case kParamFilterType: V[k].i = e; break;
    case kParamEnsemble: V[k].f = EnsembleDepth(n); break;
    case kParamSpread:
        V[k].f = n + kEps;
        mEngine->DataSets[part].ApplyStretch(n + kEps);
        break;
    case kParamPosition:
    case kParamStartPos:
    case kParamEndPos:
    case kParamLoopStart:
    case kParamLoopLength:
    case kParamEGTime:
    case kParamPartialFreqVar:
    case kParamPartialPhaseVar:
    case kParamPartialDepth:
    case kParamEG1Sustain:
    case kParamEG2Sustain:
    case kParamEG3Sustain:
    case kParamEG4Sustain:
    case kParamRKey: V[k].f = n + kEps; break;
    case kParamTime: V[k].f = e == 0 ? 0.0f : static_cast<float>(StretchRate(n)); break;
    case kParamBlurF:
    case kParamBlurA: {
        // The fraction of the way a voice's partials and noise move per block at 44.1 kHz; the
        // blur lasts as long in time at other rates.
        const float fraction = std::exp(-6.0f * n);
        V[k].f = mEngine->TLParameter.PerBlock(fraction);
        break;
    }
    case kParamMFxRate:
        V[k].f = values[kParamMFxSync] >= 0.5f ? 1.0f / Ticks(n * 23.0f) : ModFreeRate(n);
        break;
    case kParamDelay1:
    case kParamDelay2:
        if (values[kParamDelayMIDI] == 0.0f) {
            // A fraction of the 44.1 kHz line, kept in seconds at other rates (the line grows
            // with the rate).
            const float a = 0.99f * n + kEps;
            const float ratio = rate / 44100.0f;
            V[k].f = std::min(a * a * ratio, 0.99f * std::max(ratio, 1.0f));
        } else {
            V[k].f = Ticks((n + kEps) * 10.0f);
        }
        break;
    case kParamDelayCutoff:
        V[k].f = DelayDampingHz(n);
        UpdateDelayDamping(part);
        break;
    case kParamDelayMIDI:
        V[k].i = e;
        SetPartParameter(values, GetPartNormalized(values, part, kParamDelay1), part, kParamDelay1,
                         immediate);
        SetPartParameter(values, GetPartNormalized(values, part, kParamDelay2), part, kParamDelay2,
                         immediate);
        RequestRedrawAfterConversion();
        break;
    case kParamDistCutoff:
        V[k].f = DistortionCutoffHz(v);
        UpdateDistortionFilters(part);
        break;
    case kParamMFxSync:
        V[k].i = e;
        SetPartParameter(values, GetPartNormalized(values, part, kParamMFxRate), part,
                         kParamMFxRate, immediate);
        RequestRedrawAfterConversion();
        break;
    case kParamReverbOn:
        V[k].i = e;
        data.GlobalValues[kGlobalReverbOn].i = e;
        if (float* global = BankGlobalValues())
            global[kGlobalReverbOn] = fe;
        break;
    case kParamReverbPreset:
        V[k].i = e;
        data.GlobalValues[kGlobalReverbPreset].i = e;
        break;
    case kParamReverbPredelay: {
        // Samples at 44.1 kHz: other rates keep the time.
        const int32_t samples =
            TruncSaturate(static_cast<double>(ReverbPredelay(n) * (rate / 44100.0f)));
        V[k].i = samples;
        data.GlobalValues[kGlobalReverbPredelay].i = samples;
        UpdateReverb();
        break;
    }
    case kParamReverbTime: {
        const float seconds =
            e == kReverbEndless ? kReverbEndlessSeconds : static_cast<float>(ReverbSeconds(v));
        V[k].f = seconds;
        data.GlobalValues[kGlobalReverbTime].f = seconds;
        UpdateReverb();
        break;
    }
    case kParamReverbSize: {
        const float metres = ReverbMetres(n);
        V[k].f = metres;
        data.GlobalValues[kGlobalReverbSize].f = metres;
        UpdateReverb();
        break;
    }
    case kParamReverbStructure:
    case kParamReverbFusion:
    case kParamReverbDamping:
        V[k].f = n + kEps;
        data.GlobalValues[k - kParamReverbStructure + kGlobalReverbStructure].f = n + kEps;
        UpdateReverb();
        break;
    case kParamReverbLevel:
        data.MixTargets[part][kMixReverb] = ReverbSendGain(v);
        if (float* mix = BankMixValues())
            mix[kMixReverb] = fe;
        break;
    case kParamVoices: {
        const int32_t voices = (e >= 1 && e <= 32) ? e : 8;
        if (voices != data.MixValues[part][kMixVoices].i) {
            if (float* mix = BankMixValues())
                mix[kMixVoices] = static_cast<float>(voices);
            data.MixValues[part][kMixVoices].i = voices;
            AllocateVoices();
        }
        break;
    }
    case kParamLFO1Wave:
    case kParamLFO2Wave:
        if (e >= 0 && e <= 6)
            V[k].i = e;
        break;
    case kParamLFO1Sync:
    case kParamLFO2Sync:
        if (V[k].i != e) {
            V[k].i = e;
            ResetLfoPhases(part, k, e);
        }
        break;
    case kParamLFO1Rate:
    case kParamLFO2Rate: {
        const float sync = values[k - 1]; // the LFO's sync mode
        V[k].f = LfoRateSynced(sync) ? 1.0f / Ticks(n * 23.0f) : n + kEps;
        break;
    }
    case kParamLFO1Level:
    case kParamLFO2Level: V[k].f = v < 0.2f ? 1.0f : msPerBlock * 0.001f / LfoFadeSeconds(v); break;
    case kParamPartialFreq: V[k].f = PartialLfoRate(n); break;
    case kParamEG1Delay:
    case kParamEG2Delay:
    case kParamEG3Delay:
    case kParamEG4Delay:
        V[k].i = TruncSaturate(StoredTime(v, e, 1000.0) * 1000.0 / static_cast<double>(msPerBlock));
        break;
    case kParamEG1Attack:
    case kParamEG1Decay:
    case kParamEG1Release:
    case kParamEG2Attack:
    case kParamEG2Decay:
    case kParamEG2Release:
    case kParamEG3Attack:
    case kParamEG3Decay:
    case kParamEG3Release:
    case kParamEG4Attack:
    case kParamEG4Decay:
    case kParamEG4Release: V[k].f = n; break;
    case kParamEG1Trigger:
    case kParamEG2Trigger:
    case kParamEG3Trigger:
    case kParamEG4Trigger:
        // Stages 0..2 only: a negative stored trigger would address no stage.
        V[k].i = (e >= 0 && e < 3) ? e : 1;
        break;
    case kParamEG1AfterAttack:
    case kParamEG2AfterAttack:
    case kParamEG3AfterAttack:
    case kParamEG4AfterAttack: V[k].i = e != 0 ? 5 : 1; break;
    case kParamUnisono: {
        const int32_t unison = (e >= 1 && e <= 40) ? e : 1;
        V[k].i = unison;
        break;
    }
    case kParamPZCount: {
        // The engine filters with at least one pair (the program keeps a count of 0).
        const int32_t pairs = (e >= 1 && e <= 8) ? e : 1;
        V[k].i = pairs;
        break;
    }
    case kParamSampleKey:
    case kParamSampleFine:
        V[k].f = v;
        ApplySampleTuning(values, part, k);
        break;
    default:
        // Every other parameter (0, undefined entries, the pole-zero coordinates and 219..263)
        // reaches the engine unconverted.
        V[k].f = v;
        break;
    }
}

void CPIBase::DesignShelf(bool high)
{
    CEngine& engine = *mEngine;
    const EngineWord* T = engine.Data.TargetRow[0];
    const float rate = GetSampleRate();
    if (high) {
        engine.Equaliser[2].Design(CBiQuad::kHighShelf, T[kParamEQHigh].f, T[kParamEQHighFreq].f,
                                   rate, 0.0f);
        engine.Equaliser[3].CopyCoefficients(engine.Equaliser[2]);
    } else {
        engine.Equaliser[0].Design(CBiQuad::kLowShelf, T[kParamEQLow].f, T[kParamEQLowFreq].f, rate,
                                   0.0f);
        engine.Equaliser[1].CopyCoefficients(engine.Equaliser[0]);
    }
}

float CPIBase::GetPartNormalized(const float* values, int part, int index) const
{
    if (values == nullptr || part != 0 || index < 0 || index >= kPartParams)
        return 0.0f;
    return values[index] / mPart[index].scale;
}

float CPIBase::PartHostRange(int index) const
{
    if (index < 0 || index >= kPartParams)
        return 1.0f;
    const float scale = mPart[index].scale;
    if (scale > 1.0f)
        return scale;
    // The sample key and fine tune are the parameters stored unscaled over a range of their
    // own; the entries without a descriptor keep taking and answering their stored value.
    if (index == kParamSampleKey || index == kParamSampleFine)
        return PartUpperLimit(index);
    return 1.0f;
}

float CPIBase::PartNormalizedFromHost(int index, float hostValue) const
{
    if (index < 0 || index >= kPartParams)
        return hostValue;
    const float value = hostValue * (PartHostRange(index) / mPart[index].scale);
    if (index == kParamSampleKey || index == kParamSampleFine) {
        // A whole key or cent value read by the host comes back a float step off (53 / 100 x
        // 100 is 52.999996), and the tuning truncates: such a value is the whole number.
        const float whole = std::round(value);
        if (std::fabs(value - whole) < 1e-3f)
            return whole;
    }
    return value;
}

// ---- Mix parameters ----

bool CPIBase::SetMixParameter(uint32_t type, int part, float x)
{
    float v = 0.0f;
    if (!StoreMixValue(type, part, x, v))
        return false;
    return ConvertMixValue(type & 1023u, part, v);
}

bool CPIBase::StoreMixValue(uint32_t type, int part, float x, float& scaled)
{
    // The type may carry the part above its low 10 bits; only part 0 and types 0..15 exist.
    const uint32_t t = type & 1023u;
    if (part != 0 || (type >> 10) != 0 || t >= static_cast<uint32_t>(kMixParams))
        return false;
    float* mix = BankMixValues();
    if (mix == nullptr)
        return false;
    const float v = ScaleHostValue(mMix[t].scale, x);
    mix[t] = v;
    scaled = v;
    if (mEngine == nullptr)
        return true;
    switch (t) {
    case kMixKeyLow:
    case kMixKeyHigh: RequestRedrawAfterConversion(); break;
    case kMixSolo:
        // One part may be solo: the bank holds the switch as a whole number.
        mix[kMixSolo] = static_cast<float>(TruncSaturate(static_cast<double>(v + 0.1f)));
        RequestRedrawAfterConversion();
        break;
    default: break;
    }
    return true;
}

bool CPIBase::MixValueResetsVoices(uint32_t type)
{
    switch (type & 1023u) {
    case kMixChannel:
    case kMixOutput:
    case kMixKeyLow:
    case kMixKeyHigh:
    case kMixVoices: return true;
    default: return false;
    }
}

bool CPIBase::ConvertMixValue(uint32_t t, int part, float v)
{
    if (part != 0 || t >= static_cast<uint32_t>(kMixParams) || mEngine == nullptr)
        return false;
    const int32_t d = TruncSaturate(static_cast<double>(v + 0.1f));
    const float n = Normalized(v);
    CEngineData& data = mEngine->Data;
    float* targets = data.MixTargets[part];
    EngineWord* values = data.MixValues[part];

    switch (t) {
    case kMixReverb: targets[kMixReverb] = d == 0 ? kEps : ReverbSendGain(v); return false;
    case kMixChorus: targets[kMixChorus] = n + kEps; return false;
    case kMixLevel: targets[kMixLevel] = d == 0 ? kEps : LevelGain(n); return false;
    case kMixPan: targets[kMixPan] = PanShare(n); return false;
    case kMixChannel:
    case kMixOutput: values[t].i = d; return true;
    case kMixKeyLow:
    case kMixKeyHigh:
        if (d != 0) {
            values[t].i = d;
        } else {
            values[kMixKeyLow].i = 0;
            values[kMixKeyHigh].i = 0;
        }
        return true;
    case kMixMute: values[kMixMute].i = d; return false;
    case kMixVoices: {
        mEngine->Reset(-1);
        values[kMixVoices].i = d;
        AllocateVoices();
        if (mBank != nullptr)
            mBank->GetParams(part)[kParamVoices] = static_cast<float>(d);
        return true;
    }
    case kMixSolo:
        // One part may be solo: clear the solo of part 0 first.
        data.MixValues[0][kMixSolo].i = 0;
        values[kMixSolo].i = d;
        values[kMixSoloActive].i = d;
        return false;
    default:
        // 7, 8, 12, 13, 15: the bank keeps the value.
        return false;
    }
}

float CPIBase::GetMixNormalized(uint32_t type, int part) const
{
    // As for the write: the part in the bits above 10 must be 0 too.
    const uint32_t t = type & 1023u;
    const float* mix = BankMixValues();
    if (mix == nullptr || part != 0 || (type >> 10) != 0 || t >= static_cast<uint32_t>(kMixParams))
        return 0.0f;
    return mix[t] / mMix[t].scale;
}

bool CPIBase::MixValuesResetEngine() const
{
    return mEngine != nullptr && BankMixValues() != nullptr;
}

// ---- Global parameters ----

void CPIBase::SetGlobalParameter(uint32_t index, float x)
{
    float v = 0.0f;
    if (StoreGlobalValue(index, x, v))
        ConvertGlobalValue(index, v);
}

bool CPIBase::StoreGlobalValue(uint32_t index, float x, float& scaled)
{
    if (index >= static_cast<uint32_t>(kGlobalParams))
        return false;
    float* global = BankGlobalValues();
    if (global == nullptr)
        return false;
    const float v = ScaleHostValue(mGlobal[index].scale, x);
    global[index] = static_cast<float>(TruncSaturate(static_cast<double>(v + 0.1f)));
    scaled = v;
    return true;
}

void CPIBase::ConvertGlobalValue(uint32_t index, float v)
{
    if (index >= static_cast<uint32_t>(kGlobalParams) || mEngine == nullptr)
        return;
    const int32_t a = TruncSaturate(static_cast<double>(v + 0.1f));
    const float n = Normalized(v);
    CEngineData& data = mEngine->Data;

    switch (index) {
    case kGlobalMaster: data.GlobalTargets[kGlobalMaster] = a == 0 ? kEps : LevelGain(n); break;
    case kGlobalPan: data.GlobalTargets[kGlobalPan] = PanShare(n); break;
    case kGlobalReverb: data.GlobalTargets[kGlobalReverb] = 1.0f; break;
    case kGlobalReverbPreset:
    case kGlobalReverbOn: data.GlobalValues[index].i = a; break;
    case kGlobalReverbPredelay:
        data.GlobalValues[kGlobalReverbPredelay].i =
            TruncSaturate(static_cast<double>(ReverbPredelay(n) * (GetSampleRate() / 44100.0f)));
        UpdateReverb();
        break;
    case kGlobalReverbTime:
        data.GlobalValues[kGlobalReverbTime].f =
            a == kReverbEndless ? kReverbEndlessSeconds : static_cast<float>(ReverbSeconds(v));
        UpdateReverb();
        break;
    case kGlobalReverbSize:
        data.GlobalValues[kGlobalReverbSize].f = ReverbMetres(n);
        UpdateReverb();
        break;
    case kGlobalReverbStructure:
    case kGlobalReverbFusion:
    case kGlobalReverbDamping:
        data.GlobalValues[index].f = n + kEps;
        UpdateReverb();
        break;
    default: break;
    }
}

float CPIBase::GetGlobalNormalized(uint32_t index) const
{
    const float* global = BankGlobalValues();
    if (global == nullptr || index >= static_cast<uint32_t>(kGlobalParams))
        return 0.0f;
    return global[index] / mGlobal[index].scale;
}

// ---- Sample rate and voices ----

float CPIBase::GetSampleRate() const
{
    if (mEngine != nullptr)
        return static_cast<float>(mEngine->TLParameter.SampleRate());
    return static_cast<float>(GlobalData().GetSampleRate());
}

float CPIBase::GetMsPerBlock() const
{
    if (mEngine != nullptr)
        return mEngine->TLParameter.MsPerBlock();
    return GlobalData().GetMsPerBlock();
}

void CPIBase::SetSampleRate(uint32_t rate)
{
    if (rate == 0 || rate > 10000000u)
        return;
    GlobalData().SetSampleRate(static_cast<int32_t>(rate));
    // The engine's own curves and effect stages first: every conversion below reads the rate
    // from them.
    if (mEngine != nullptr)
        mEngine->SetSampleRate(static_cast<double>(rate));
    if (mBank != nullptr) {
        // Every conversion whose result depends on the rate is made again: the modulation delay,
        // the delay times, the reverb's predelay, the blur, the filters designed in Hz (shelves,
        // delay damping, distortion tone), the glide, the envelope delays and the LFO fade-ins.
        // Filters designed for one rate are wrong at another: a shelf held below a low rate's
        // Nyquist frequency would stay there.
        float* values = mBank->GetParams(0);
        for (int k :
             {kParamMFxDelay, kParamDelay1, kParamDelay2, kParamEQLow, kParamEQLowFreq,
              kParamEQHigh, kParamEQHighFreq, kParamDelayCutoff, kParamDistCutoff, kParamGlide,
              kParamLFO1Level, kParamLFO2Level, kParamEG1Delay, kParamEG2Delay, kParamEG3Delay,
              kParamEG4Delay, kParamReverbPredelay, kParamBlurF, kParamBlurA})
            SetPartParameter(values, GetPartNormalized(values, 0, k), 0, k, true);
    }
    UpdateReverb();
}

void CPIBase::AllocateVoices()
{
    if (mEngine == nullptr)
        return;
    CEngineData& data = mEngine->Data;
    const int32_t n = data.MixValues[0][kMixVoices].i;
    const int32_t count = n <= 0 ? 0 : std::min(n, kEngineVoices);
    data.PartSlot[0] = n > 0 ? 0 : -1;
    for (int v = 0; v < count; ++v)
        data.VoicePart[v] = 0;
    data.VoiceCount = count;
    mEngine->ShownVoiceCount.store(count, std::memory_order_relaxed);
}

void CPIBase::ResetLfoPhases(int part, int k, int value)
{
    if (mEngine == nullptr || value != 0 || (k != kParamLFO1Sync && k != kParamLFO2Sync))
        return;
    const int lfo = k == kParamLFO1Sync ? 0 : 1;
    CEngineData& data = mEngine->Data;
    for (int v = 0; v < kEngineVoices; ++v)
        if (data.VoicePart[v] == part)
            data.Voices[v].LfoPhase[lfo] = 1 << 24;
}
