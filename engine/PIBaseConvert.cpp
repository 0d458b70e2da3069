// The parameter interface: stored values into engine units (part, mix and global parameters),
// normalised reads, sample-rate changes and voice allocation.
#include "engine/PIBase.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/TLParameter.h"
#include "plugin/GlobalData.h"
#include "plugin/VSTProgram.h"

namespace
{
constexpr float kEps = CPIBase::kEpsilon;
constexpr float kSemitone = 0.00520833f;   // one semitone in log-frequency units (1/192)
constexpr float kReferencePitch = 0.6470571f;   // A4 in log-frequency units

// Word offsets into the voice record of the modulation sources of menu 110; 0 is the always-zero
// field (source "off", and every value that names no source).
int32_t ModulationSourceOffset(int32_t e)
{
    switch (e)
    {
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

// A time in seconds from a stored time value: 10^(v / 25) / divisor, or 1e-7 s for 0.
double StoredTime(float v, int32_t e, double divisor)
{
    return e == 0 ? 1e-7 : std::pow(10.0, static_cast<double>(v) / 25.0) / divisor;
}

// Ticks of a tempo-synced note value.
float Ticks(float x)
{
    return CPIBase::FormatNoteValue(x, nullptr, 0);
}
}  // namespace

float* CPIBase::BankMixValues()
{
    return m_bank != nullptr ? m_bank->GetMixValues(0) : nullptr;
}

float* CPIBase::BankGlobalValues()
{
    return m_bank != nullptr ? m_bank->GetGlobalValues() : nullptr;
}

const float* CPIBase::BankMixValues() const
{
    return m_bank != nullptr ? m_bank->GetMixValues(0) : nullptr;
}

const float* CPIBase::BankGlobalValues() const
{
    return m_bank != nullptr ? m_bank->GetGlobalValues() : nullptr;
}

float CPIBase::FineDetune(float v)
{
    const double d = static_cast<double>(v) - 50.0;
    const float c = static_cast<float>(d * d / 50.0) * 0.0000520833f;
    return v < 50.0f ? kEps - c : c + kEps;
}

// ---- Part parameters ----

void CPIBase::SetPartParameter(float* values, float x, int part, int k, bool immediate)
{
    if (values == nullptr || part != 0 || k < 0 || k >= kPartParams)
        return;
    // A value that is not a number stores and converts as 0.
    if (std::isnan(x))
        x = 0.0f;
    const ParamInfo& info = m_part[k];
    float v = info.scale * x;
    if (info.maximum > 0.0f && v > info.maximum)
        v = info.maximum;
    values[k] = v;
    ConvertPart(values, v, part, k, immediate);
}

void CPIBase::ConvertPart(float* values, float v, int part, int k, bool immediate)
{
    const float n = v * 0.0078125f;
    const int32_t e = TruncSaturate(static_cast<double>(v + 0.4999f));
    const float fe = static_cast<float>(e);

    if (m_engine == nullptr)
    {
        // Without an engine only the stored snapping applies.
        return;
    }
    CEngineData& data = m_engine->Data;
    EngineWord* T = data.TargetRow[part];
    EngineWord* V = data.ValueRow[part];
    const float rate = GetSampleRate();
    const float msPerBlock = GetMsPerBlock();

    // Rows that write the target slot; the immediate flag then copies it into the value slot.
    bool target = true;
    bool copy = true;
    float t = 0.0f;

    switch (k)
    {
    case 1:
    case 14:
    case 16:
        t = 2.0f * n - 1.0f + kEps;
        break;
    case 2:
        t = (n + kEps) * 0.625f;
        break;
    case 3:
        t = v * v * 12.0f / 16384.0f + kEps;
        break;
    case 4:
        t = v * v / 16384.0f + kEps;
        break;
    case 5:
    case 7:
    case 15:
    case 18:
    case 30:
    case 55:
    case 72:
    case 77:
    case 83:
        t = n + kEps;
        break;
    case 6:
        values[k] = fe;
        t = static_cast<float>((static_cast<double>(e) - 40.0) / 100.0) + kEps;
        break;
    case 8:
    case 10:
        t = ((v - 64.0f) / 64.0f + kEps) * 40.0f;
        copy = false;
        break;
    case 9:
        t = (n + kEps) * 180.0f + 20.0f;
        copy = false;
        break;
    case 11:
        t = (n + kEps) * 12000.0f + 4000.0f;
        copy = false;
        break;
    case 12:
        t = e == 0 ? kEps
                   : static_cast<float>(std::pow(10.0, static_cast<double>((0.625f * v - 60.0f) / 20.0f))) + kEps;
        break;
    case 13:
        t = 1.0f - n + kEps;
        break;
    case 17:
    case 19:
    {
        const float u = 2.0f * n - 1.0f;
        t = 0.625f * u * std::fabs(u);
        break;
    }
    case 20:
    case 22:
    case 24:
        t = (v - 64.0f) / 64.0f + kEps;
        break;
    case 21:
        t = n + kEps;
        copy = false;
        break;
    case 23:
    {
        const float u = (n - 0.5f) * 2.0f;
        t = u * std::fabs(u) + kEps;
        break;
    }
    case 31:
        t = 2.0f * std::clamp((v - 64.0f) / 126.0f + kEps, -0.5f, 0.5f);
        break;
    case 69:
    {
        const float a = n + kEps;
        t = a * a * (rate / 44100.0f) + 0.00002f;
        break;
    }
    case 70:
    {
        const float a = n + kEps;
        t = a * a * a;
        break;
    }
    case 71:
        t = (v - 64.0f) * 0.99f / 64.0f + kEps;
        break;
    case 76:
        t = 0.99f * n + kEps;
        break;
    case 84:
        t = static_cast<float>(std::pow(10.0, static_cast<double>((0.15625f * v - 20.0f) / 20.0f))) + kEps;
        break;
    case 85:
        t = 0.03125f * static_cast<float>(std::pow(10.0, static_cast<double>((0.5625f * v - 12.0f) / 20.0f))) +
            kEps;
        break;
    default:
        target = false;
        break;
    }

    if (target)
    {
        T[k].f = t;
        if (immediate && copy)
            V[k].f = t;
        if (k >= 8 && k <= 11)
            DesignShelf(k >= 10);
        return;
    }

    switch (k)
    {
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    {
        const int32_t offset = ModulationSourceOffset(e);
        V[k].i = offset;
        values[k] = offset != 0 ? fe : 0.0f;
        break;
    }
    case 40:
    {
        const double b = StoredTime(v, e, 1000.0) * 1000.0 / static_cast<double>(msPerBlock);
        V[k].f = static_cast<float>(1.0 - std::exp(std::log(0.2) / b));
        break;
    }
    case 41:
        V[k].f = fe * kSemitone;
        break;
    case 43:
        values[k] = fe;
        V[k].f = static_cast<float>(static_cast<double>(e) - 48.0) * kSemitone + kReferencePitch + kEps;
        break;
    case 44:
        V[k].f = FineDetune(v);
        break;
    case 45:
    {
        const int32_t count = std::min(e, 128);
        values[k] = static_cast<float>(count);
        // A negative stored count would give a negative partial count: none instead.
        V[k].i = 4 * std::max(count, 0);
        break;
    }
    case 46:
    case 150:
        values[k] = fe;
        V[k].f = e != 0 ? 1.0f : 0.0f;
        break;
    case 47:
    case 48:
    case 49:
    case 56:
    case 65:
    case 66:
    case 73:
    case 80:
    case 81:
    case 87:
    case 88:
    case 89:
    case 99:
    case 100:
    case 101:
    case 102:
    case 149:
        values[k] = fe;
        V[k].i = e;
        break;
    case 50:
    {
        const float a = n + kEps;
        V[k].f = a * 0.0625f * a;
        break;
    }
    case 51:
        V[k].f = n + kEps;
        m_engine->DataSets[part].ApplyStretch(n + kEps);
        break;
    case 57:
    case 59:
    case 60:
    case 61:
    case 62:
    case 103:
    case 114:
    case 115:
    case 116:
    case 120:
    case 127:
    case 134:
    case 141:
    case 153:
        V[k].f = n + kEps;
        break;
    case 58:
        V[k].f = e == 0 ? 0.0f : static_cast<float>(std::pow(10.0, static_cast<double>((n - 0.5f) * 2.0f)));
        break;
    case 63:
    case 64:
        V[k].f = std::exp(-6.0f * n);
        break;
    case 67:
        V[k].f = values[86] >= 0.5f ? 1.0f / Ticks(n * 23.0f) : (n + kEps) * 0.8f;
        break;
    case 74:
    case 75:
        if (values[79] == 0.0f)
        {
            const float a = 0.99f * n + kEps;
            V[k].f = std::min(a * a * (rate / 44100.0f), 0.99f);
        }
        else
        {
            V[k].f = Ticks((n + kEps) * 10.0f);
        }
        break;
    case 78:
        V[k].f = static_cast<float>(345.0 * std::pow(2.0, 6.0 * static_cast<double>(n)));
        UpdateDelayDamping(part);
        break;
    case 79:
        values[k] = fe;
        V[k].i = e;
        SetPartParameter(values, GetPartNormalized(values, part, 74), part, 74, immediate);
        SetPartParameter(values, GetPartNormalized(values, part, 75), part, 75, immediate);
        RequestRedraw();
        break;
    case 82:
        V[k].f = static_cast<float>(40.0 * std::pow(2.0, static_cast<double>(8.0f * v / 127.0f)));
        UpdateDistortionFilters(part);
        break;
    case 86:
        values[k] = fe;
        V[k].i = e;
        SetPartParameter(values, GetPartNormalized(values, part, 67), part, 67, immediate);
        RequestRedraw();
        break;
    case 90:
        values[k] = fe;
        V[k].i = e;
        data.GlobalValues[12].i = e;
        if (float* global = BankGlobalValues())
            global[12] = fe;
        break;
    case 91:
        V[k].i = e;
        data.GlobalValues[5].i = e;
        break;
    case 92:
    {
        const int32_t samples = TruncSaturate(static_cast<double>(n * 4410.0f + 1.0f));
        V[k].i = samples;
        data.GlobalValues[6].i = samples;
        UpdateReverb();
        break;
    }
    case 93:
    {
        const float seconds =
            e == 127 ? 999999.0f : static_cast<float>(0.05 * std::pow(2.0, static_cast<double>(v) / 10.0));
        V[k].f = seconds;
        data.GlobalValues[7].f = seconds;
        UpdateReverb();
        break;
    }
    case 94:
    {
        const float metres = (n + kEps) * 99.0f + 1.0f;
        V[k].f = metres;
        data.GlobalValues[8].f = metres;
        UpdateReverb();
        break;
    }
    case 95:
    case 96:
    case 97:
        V[k].f = n + kEps;
        data.GlobalValues[k - 86].f = n + kEps;
        UpdateReverb();
        break;
    case 98:
        data.MixTargets[part][0] =
            static_cast<float>(std::pow(10.0, static_cast<double>((0.40625f * v - 40.0f) / 20.0f))) + kEps;
        if (float* mix = BankMixValues())
            mix[0] = fe;
        break;
    case 104:
    {
        const int32_t voices = (e >= 1 && e <= 32) ? e : 8;
        values[k] = static_cast<float>(voices);
        if (voices != data.MixValues[part][10].i)
        {
            if (float* mix = BankMixValues())
                mix[10] = static_cast<float>(voices);
            data.MixValues[part][10].i = voices;
            AllocateVoices();
        }
        break;
    }
    case 105:
    case 109:
        values[k] = fe;
        if (e >= 0 && e <= 6)
            V[k].i = e;
        break;
    case 106:
    case 110:
        values[k] = fe;
        if (V[k].i != e)
        {
            V[k].i = e;
            ResetLfoPhases(part, k, e);
        }
        break;
    case 107:
    case 111:
    {
        const float sync = values[k - 1];
        V[k].f = (sync == 1.0f || sync == 4.0f) ? 1.0f / Ticks(n * 23.0f) : n + kEps;
        break;
    }
    case 108:
    case 112:
        V[k].f = v < 0.2f ? 1.0f : msPerBlock * 0.001f / (v * 20.0f / 128.0f);
        break;
    case 113:
        V[k].f = 0.01f * std::exp(std::log(5000.0f) * n);
        break;
    case 117:
    case 124:
    case 131:
    case 138:
        V[k].i = TruncSaturate(StoredTime(v, e, 1000.0) * 1000.0 / static_cast<double>(msPerBlock));
        break;
    case 118:
    case 119:
    case 121:
    case 125:
    case 126:
    case 128:
    case 132:
    case 133:
    case 135:
    case 139:
    case 140:
    case 142:
        V[k].f = n;
        break;
    case 123:
    case 130:
    case 137:
    case 144:
        values[k] = fe;
        // Stages 0..2 only: a negative stored trigger would address no stage.
        V[k].i = (e >= 0 && e < 3) ? e : 1;
        break;
    case 145:
    case 146:
    case 147:
    case 148:
        V[k].i = e != 0 ? 5 : 1;
        break;
    case 151:
    {
        const int32_t unison = (e >= 1 && e <= 40) ? e : 1;
        values[k] = static_cast<float>(unison);
        V[k].i = unison;
        break;
    }
    case 218:
    {
        const int32_t pairs = (e >= 1 && e <= 8) ? e : 1;
        values[k] = static_cast<float>(pairs);
        V[k].i = pairs;
        break;
    }
    default:
        // Every other parameter (0, undefined entries, the pole-zero coordinates and 219..263)
        // reaches the engine unconverted.
        V[k].f = v;
        break;
    }
}

void CPIBase::DesignShelf(bool high)
{
    CEngine& engine = *m_engine;
    const EngineWord* T = engine.Data.TargetRow[0];
    const float rate = GetSampleRate();
    if (high)
    {
        engine.Equaliser[2].Design(CBiQuad::kHighShelf, T[10].f, T[11].f, rate, 0.0f);
        engine.Equaliser[3].CopyCoefficients(engine.Equaliser[2]);
    }
    else
    {
        engine.Equaliser[0].Design(CBiQuad::kLowShelf, T[8].f, T[9].f, rate, 0.0f);
        engine.Equaliser[1].CopyCoefficients(engine.Equaliser[0]);
    }
}

float CPIBase::GetPartNormalized(const float* values, int part, int index) const
{
    if (values == nullptr || part != 0 || index < 0 || index >= kPartParams)
        return 0.0f;
    return values[index] / m_part[index].scale;
}

// ---- Mix parameters ----

bool CPIBase::SetMixParameter(uint32_t type, int part, float x)
{
    // The type may carry the part above its low 10 bits; only part 0 and types 0..15 exist.
    const uint32_t t = type & 1023u;
    if (part != 0 || (type >> 10) != 0 || t >= static_cast<uint32_t>(kMixParams))
        return false;
    float* mix = BankMixValues();
    if (mix == nullptr)
        return false;
    if (std::isnan(x))
        x = 0.0f;
    const float v = m_mix[t].scale * x;
    mix[t] = v;
    const int32_t d = TruncSaturate(static_cast<double>(v + 0.1f));
    const float n = v * 0.0078125f;
    if (m_engine == nullptr)
        return false;
    CEngineData& data = m_engine->Data;
    float* targets = data.MixTargets[part];
    EngineWord* values = data.MixValues[part];

    switch (t)
    {
    case 0:
        targets[0] = d == 0 ? kEps
                            : static_cast<float>(std::pow(10.0, static_cast<double>((0.40625f * v - 40.0f) / 20.0f))) +
                                  kEps;
        return false;
    case 1:
        targets[1] = n + kEps;
        return false;
    case 2:
        targets[2] = d == 0 ? kEps
                            : static_cast<float>(std::pow(
                                  10.0, (76.0 * static_cast<double>(std::sqrt(n)) - 64.0) / 20.0)) +
                                  kEps;
        return false;
    case 3:
        targets[3] = 1.0f - n + kEps;
        return false;
    case 4:
    case 14:
        values[t].i = d;
        return true;
    case 5:
    case 6:
        if (d != 0)
        {
            values[t].i = d;
        }
        else
        {
            values[5].i = 0;
            values[6].i = 0;
        }
        RequestRedraw();
        return true;
    case 9:
        values[9].i = d;
        return false;
    case 10:
    {
        m_engine->Reset(-1);
        values[10].i = d;
        AllocateVoices();
        if (m_bank != nullptr)
            m_bank->GetParams(part)[104] = static_cast<float>(d);
        return true;
    }
    case 11:
        // One part may be solo: clear the solo of part 0 first.
        data.MixValues[0][11].i = 0;
        mix[11] = 0.0f;
        values[11].i = d;
        mix[11] = static_cast<float>(d);
        values[12].i = d;
        RequestRedraw();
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
    return mix[t] / m_mix[t].scale;
}

void CPIBase::ReapplyMixValues()
{
    const float* mix = BankMixValues();
    if (mix == nullptr)
        return;
    for (uint32_t t = 0; t < static_cast<uint32_t>(kMixParams); ++t)
        SetMixParameter(t, 0, mix[t] / m_mix[t].scale);
}

// ---- Global parameters ----

void CPIBase::SetGlobalParameter(uint32_t index, float x)
{
    if (index >= static_cast<uint32_t>(kGlobalParams))
        return;
    float* global = BankGlobalValues();
    if (global == nullptr)
        return;
    if (std::isnan(x))
        x = 0.0f;
    const float v = m_global[index].scale * x;
    const int32_t a = TruncSaturate(static_cast<double>(v + 0.1f));
    global[index] = static_cast<float>(a);
    const float n = v * 0.0078125f;
    if (m_engine == nullptr)
        return;
    CEngineData& data = m_engine->Data;

    switch (index)
    {
    case 2:
        data.GlobalTargets[2] =
            a == 0 ? kEps
                   : static_cast<float>(std::pow(10.0, (76.0 * static_cast<double>(std::sqrt(n)) - 64.0) / 20.0)) +
                         kEps;
        break;
    case 3:
        data.GlobalTargets[3] = 1.0f - n + kEps;
        break;
    case 4:
        data.GlobalTargets[4] = 1.0f;
        break;
    case 5:
    case 12:
        data.GlobalValues[index].i = a;
        break;
    case 6:
        data.GlobalValues[6].i = TruncSaturate(static_cast<double>(n * 4410.0f + 1.0f));
        UpdateReverb();
        break;
    case 7:
        data.GlobalValues[7].f =
            a == 127 ? 999999.0f : static_cast<float>(0.05 * std::pow(2.0, static_cast<double>(v) / 10.0));
        UpdateReverb();
        break;
    case 8:
        data.GlobalValues[8].f = (n + kEps) * 99.0f + 1.0f;
        UpdateReverb();
        break;
    case 9:
    case 10:
    case 11:
        data.GlobalValues[index].f = n + kEps;
        UpdateReverb();
        break;
    default:
        break;
    }
}

float CPIBase::GetGlobalNormalized(uint32_t index) const
{
    const float* global = BankGlobalValues();
    if (global == nullptr || index >= static_cast<uint32_t>(kGlobalParams))
        return 0.0f;
    return global[index] / m_global[index].scale;
}

// ---- Sample rate and voices ----

float CPIBase::GetSampleRate()
{
    return static_cast<float>(GlobalData().GetSampleRate());
}

float CPIBase::GetMsPerBlock()
{
    return GlobalData().GetMsPerBlock();
}

void CPIBase::SetSampleRate(uint32_t rate)
{
    if (rate == 0 || rate > 10000000u)
        return;
    GlobalData().SetSampleRate(static_cast<int32_t>(rate));
    if (m_bank != nullptr)
    {
        float* values = m_bank->GetParams(0);
        for (int k : {69, 74, 75})
            SetPartParameter(values, GetPartNormalized(values, 0, k), 0, k, true);
    }
    UpdateReverb();
    TLParameter.Init(static_cast<double>(rate));
}

void CPIBase::AllocateVoices()
{
    if (m_engine == nullptr)
        return;
    CEngineData& data = m_engine->Data;
    const int32_t n = data.MixValues[0][10].i;
    const int32_t count = n <= 0 ? 0 : std::min(n, kEngineVoices);
    data.PartSlot[0] = n > 0 ? 0 : -1;
    for (int v = 0; v < count; ++v)
        data.VoicePart[v] = 0;
    data.VoiceCount = count;
}

void CPIBase::ResetLfoPhases(int part, int k, int value)
{
    if (m_engine == nullptr || value != 0 || (k != 106 && k != 110))
        return;
    const int lfo = k == 106 ? 0 : 1;
    CEngineData& data = m_engine->Data;
    for (int v = 0; v < kEngineVoices; ++v)
        if (data.VoicePart[v] == part)
            data.Voices[v].LfoPhase[lfo] = 1 << 24;
}
