// The parameter interface: value texts of part, mix and global parameters, note values, note
// names and cents. Every text is bounded by its buffer (60 characters in the shared one).
#include "engine/PIBase.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/TLParameter.h"
#include "plugin/VSTProgram.h"

namespace
{
constexpr float kEps = CPIBase::kEpsilon;

struct NoteValue
{
    const char* text;
    float ticks;
};

// Tempo-synced note lengths in clock ticks (96 to the quarter note): "t" triplet, "-" dotted.
constexpr NoteValue kNoteValues[24] = {
    {"1/32t  ", 8},    {"1/32   ", 12},   {"1/32-  ", 18},   {"1/16t  ", 16},  {"1/16   ", 24},
    {"1/16-  ", 36},   {"1/8t   ", 32},   {"1/8    ", 48},   {"1/8-   ", 72},   {"1/4t   ", 64},
    {"1/4    ", 96},   {"1/4-   ", 144},  {"1/2t   ", 128},  {"1/2    ", 192},  {"1/2-   ", 288},
    {"1/1t   ", 256},  {"1/1    ", 384},  {"1/1-   ", 576},  {"2/1t   ", 512},  {"2/1    ", 768},
    {"2/1-   ", 1152}, {"4/1t   ", 1024}, {"4/1    ", 1536}, {"4/1-   ", 2304},
};

constexpr const char* kPitchClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void CopyBounded(char* text, size_t size, const char* source)
{
    if (text == nullptr || size == 0)
        return;
    std::snprintf(text, size, "%s", source);
}
}  // namespace

const char* CPIBase::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_valueText, sizeof(m_valueText), format, args);
    va_end(args);
    return m_valueText;
}

const char* CPIBase::SetText(const char* text)
{
    CopyBounded(m_valueText, sizeof(m_valueText), text);
    return m_valueText;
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

const char* CPIBase::MenuText(int32_t menu, int32_t value, bool withLabels)
{
    if (withLabels && menu > 0)
        return SetText(m_menus.GetLabel(menu, value));
    return Format("%d", value);
}

float CPIBase::FormatNoteValue(float x, char* text, size_t size)
{
    const double index = static_cast<double>(x) + 0.4;
    NoteValue note{"1/16   ", 24};
    // The comparison also sends NaN to the fallback.
    if (index >= 0.0 && index < 24.0)
        note = kNoteValues[static_cast<int>(index)];
    CopyBounded(text, size, note.text);
    return note.ticks;
}

void CPIBase::FormatNoteName(int note, char* text, size_t size)
{
    if (note < 0)
        note = 0;
    if (note > 127)
        note = 127;
    if (text != nullptr && size > 0)
        std::snprintf(text, size, "%s%d", kPitchClasses[note % 12], note / 12 - 2);
}

void CPIBase::FormatCents(float v, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    const double d = static_cast<double>(v) - 50.0;
    float c = static_cast<float>(d * d / 50.0);
    if (v < 50.0f)
        c = -c;
    std::snprintf(text, size, std::fabs(c) < 10.0f ? "%+5.2f c" : "%+5.1f c", static_cast<double>(c));
}

void CPIBase::GetSampleTuneText(int which, char* text, size_t size) const
{
    if (m_bank == nullptr || text == nullptr || size == 0)
        return;
    const float* values = m_bank->GetParams(0);
    if (which == 1)
    {
        const int64_t note = static_cast<int64_t>(TruncSaturate(static_cast<double>(values[52] - 60.0f + 69.0f)));
        FormatNoteName(static_cast<int>(note < 0 ? 0 : note > 127 ? 127 : note), text, size);
    }
    else if (which == 2)
    {
        const int64_t cents = static_cast<int64_t>(TruncSaturate(static_cast<double>(values[53]))) - 50;
        std::snprintf(text, size, "%+4lld cnt", static_cast<long long>(cents));
    }
}

const char* CPIBase::GetParameterDisplay(const float* values, int part, int k, bool withLabels)
{
    if (values == nullptr || part != 0 || k < 0 || k >= kPartParams)
        return SetText("n/a");
    const float v = values[k];
    const double vd = static_cast<double>(v);
    const float n = v / 128.0f;
    const int32_t e = TruncSaturate(static_cast<double>(v + 0.4999f));
    const int64_t e64 = e;
    const ParamInfo& info = m_part[k];

    // The engine's converted slots, 0 without an engine.
    auto T = [this](int slot) -> double {
        return m_engine != nullptr ? static_cast<double>(m_engine->Data.TargetRow[0][slot].f) : 0.0;
    };
    auto V = [this](int slot) -> double {
        return m_engine != nullptr ? static_cast<double>(m_engine->Data.ValueRow[0][slot].f) : 0.0;
    };
    const double rate = static_cast<double>(GetSampleRate());

    switch (k)
    {
    case 1:
        return Format("%+3.2f dB", static_cast<double>((n - 0.5f) * 18.0f));
    case 2:
        return Format("%5.2f", static_cast<double>(n * 10.0f));
    case 3:
        return Format("%4.2f dB", static_cast<double>(v * v / 16384.0f * 72.0f));
    case 4:
        return Format("%4.2f", static_cast<double>(v * v / 16384.0f));
    case 5:
    case 18:
    case 63:
    case 64:
    case 153:
        return Format("%4.2f", static_cast<double>(n));
    case 57:
    case 59:
    case 60:
    case 61:
    case 62:
    case 114:
    case 115:
    case 116:
        return Format("%4.3f", static_cast<double>(n));
    case 6:
        return Format("%+3d dB", TruncSaturate(vd - 40.0));
    case 7:
        return Format("%+3.2f", static_cast<double>((n - 0.5f) * 2.0f));
    case 8:
    case 10:
        return Format("%+0.1f dB", static_cast<double>(((v - 64.0f) / 64.0f + kEps) * 40.0f));
    case 9:
        return Format("%0.1f", static_cast<double>((n + kEps) * 180.0f + 20.0f));
    case 11:
        return Format("%0.1f k", static_cast<double>(((n + kEps) * 12000.0f + 4000.0f) / 1000.0f));
    case 12:
        if (e == 0)
            return SetText("-100 dB");
        return Format("%+3lld dB", static_cast<long long>((e64 * 80) / 127 - 60));
    case 13:
        return Format("%+2.0f", std::floor(static_cast<double>((n + kEps - 0.5f) * 128.0f)));
    case 14:
    case 16:
    case 22:
        return Format("%4.3f", static_cast<double>(2.0f * n - 1.0f));
    case 15:
        return Format("%4.3f", static_cast<double>((n - 0.5f) * 2.0f));
    case 17:
    case 19:
    {
        const float t = 2.0f * n - 1.0f;
        return Format("%5.2f", static_cast<double>(10.0f * t * std::fabs(t)));
    }
    case 20:
        return Format("%0.1fdB", static_cast<double>(((v - 64.0f) / 64.0f + kEps) * 40.0f));
    case 21:
        return Format("%6.2f", static_cast<double>(v / 1.27f));
    case 23:
    {
        const float u = (n - 0.5f) * 2.0f;
        return Format("%+5.0f", static_cast<double>(2400.0f * u * std::fabs(u)));
    }
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 47:
    case 48:
    case 49:
    case 56:
    case 65:
    case 73:
    case 80:
    case 99:
    case 100:
    case 101:
    case 102:
    case 104:
    case 105:
    case 106:
    case 109:
    case 110:
    case 123:
    case 130:
    case 137:
    case 144:
    case 149:
    case 151:
        return MenuText(info.valueMenu, e, withLabels);
    case 40:
        return TimeText(e == 0 ? 1e-7 : std::pow(10.0, vd / 25.0) / 1320.0);
    case 41:
        return Format("+/-%d", e);
    case 43:
        return Format("%+3lld", static_cast<long long>(e64 - 48));
    case 44:
        FormatCents(v, m_valueText, sizeof(m_valueText));
        return m_valueText;
    case 45:
        return Format("%lld", static_cast<long long>(e > 128 ? 512 : e == 0 ? 1 : 4 * e64));
    case 50:
        return Format("%5.3f", V(50) * 12.0 * 16.0);
    case 51:
        return Format("%6.2f", static_cast<double>(v / 1.28f));
    case 55:
        return Format("%3.0f %%", static_cast<double>(v / 1.28f));
    case 58:
        if (e == 0)
            return SetText("0");
        return Format("%5.2f", std::pow(10.0, static_cast<double>((n - 0.5f) * 2.0f)));
    case 67:
        if (values[86] >= 0.5f)
        {
            FormatNoteValue(n * 23.0f, m_valueText, sizeof(m_valueText));
            return m_valueText;
        }
        return Format("%5.3f", static_cast<double>(LogFreqToHz(static_cast<float>(V(67)))) / kEngineBlockSize);
    case 68:
        return Format(" %5.1f", static_cast<double>(n * 100.0f));
    case 69:
    {
        const double r = T(69) * 4095000.0 / rate;
        return Format(r <= 9.9 ? "%3.1f ms" : "%3.0f ms", r);
    }
    case 70:
        return Format("%5.3f", static_cast<double>(n + kEps));
    case 71:
    case 72:
    case 76:
    case 77:
        return Format("%3.2f", T(k));
    case 74:
    case 75:
        if (values[79] != 0.0f)
        {
            FormatNoteValue(n * 10.0f, m_valueText, sizeof(m_valueText));
            return m_valueText;
        }
        {
            const double a = vd * 0.99 / 128.0;
            return Format("%4.0f ms", a * a * 32767000.0 / rate);
        }
    case 78:
    case 82:
    {
        const double hz = V(k);
        if (hz < 1000.0)
            return Format("%3.0f Hz", hz);
        return Format("%4.1f k", hz / 1000.0);
    }
    case 83:
        return Format("%5.3f", T(83));
    case 84:
        return Format("%+3.0f dB", static_cast<double>((e64 * 20) / 127 - 20));
    case 85:
        return Format("%+3.0f dB", static_cast<double>((e64 * 60) / 127 - 12));
    case 92:
        return Format(" %4.3f s", static_cast<double>(n * 4410.0f + 1.0f) / rate);
    case 93:
    {
        if (e == 127)
            return SetText("endless");
        const double s = 0.05 * std::pow(2.0, vd / 10.0);
        return Format(s < 100.0 ? " %4.2f s" : " %5.1f s", s);
    }
    case 94:
        return Format(" %4.1f m", static_cast<double>((n + kEps) * 99.0f + 1.0f));
    case 95:
    case 96:
    case 97:
        return Format(" %3.2f", static_cast<double>(n + kEps));
    case 98:
        return Format("%+3.0f dB", static_cast<double>(n * 52.0f - 40.0f));
    case 103:
        return Format("%5.1f %%", V(103) * 100.0);
    case 107:
    case 111:
    {
        const float sync = values[k - 1];
        if (sync == 1.0f || sync == 4.0f)
        {
            FormatNoteValue(n * 23.0f, m_valueText, sizeof(m_valueText));
            return m_valueText;
        }
        return Format("%5.2f", static_cast<double>(LogFreqToHz(n + kEps)) / kEngineBlockSize);
    }
    case 108:
    case 112:
        return Format("%4.3f s", v < 0.2f ? 0.0 : static_cast<double>(v * 20.0f / 128.0f));
    case 113:
        return Format("%6.2f", 0.01 * std::exp(std::log(5000.0) * static_cast<double>(n)));
    case 117:
    case 118:
    case 119:
    case 121:
    case 124:
    case 125:
    case 126:
    case 128:
    case 131:
    case 132:
    case 133:
    case 135:
    case 138:
    case 139:
    case 140:
    case 142:
        return TimeText(e == 0 ? vd * 0.0017 : std::pow(10.0, vd / 25.0) / 660.0);
    case 120:
    case 127:
    case 134:
    case 141:
        return Format("%5.3f", V(k));
    default:
        return Format("%d", e);
    }
}

const char* CPIBase::GetMixDisplay(uint32_t type, int part)
{
    const uint32_t t = type & 1023u;
    const float* mix = BankMixValues();
    if (mix == nullptr || part != 0 || (type >> 10) != 0 || t >= static_cast<uint32_t>(kMixParams))
        return SetText("n/a");
    const float v = mix[t];
    const float n = v / 128.0f;
    const int32_t d = TruncSaturate(static_cast<double>(v));
    switch (t)
    {
    case 0:
        return Format("   %5.3f", static_cast<double>(v));
    case 1:
        return Format("   %5.3f", static_cast<double>(n + kEps));
    case 2:
        if (d == 0)
            return SetText(" off");
        return Format(" %+3.0f dB", 76.0 * static_cast<double>(std::sqrt(n)) - 64.0);
    case 3:
        return Format("%+2.0f", std::floor(static_cast<double>((n + kEps - 0.5f) * 128.0f)));
    case 9:
    case 11:
        // Mute and solo have no text: the buffer keeps its previous content.
        return m_valueText;
    default:
        return MenuText(m_mix[t].valueMenu, d, true);
    }
}

const char* CPIBase::GetGlobalDisplay(uint32_t index)
{
    const float* global = BankGlobalValues();
    if (global == nullptr || index >= static_cast<uint32_t>(kGlobalParams))
        return SetText("n/a");
    const float v = global[index];
    const double vd = static_cast<double>(v);
    const float n = v / 128.0f;
    const int32_t d = TruncSaturate(vd);
    switch (index)
    {
    case 2:
        if (d == 0)
            return SetText(" off");
        return Format(" %+3.0f dB", 76.0 * static_cast<double>(std::sqrt(n)) - 64.0);
    case 3:
        return Format("%+3lld", static_cast<long long>(static_cast<int64_t>(d) - 64));
    case 4:
        return Format("   %5.3f", static_cast<double>(n + kEps));
    case 6:
        return Format(" %4.3f s", static_cast<double>(n * 4410.0f + 1.0f) / static_cast<double>(GetSampleRate()));
    case 7:
    {
        if (d == 127)
            return SetText("endless");
        const double s = 0.05 * std::pow(2.0, vd / 10.0);
        return Format(s < 100.0 ? " %4.2f s" : " %5.1f s", s);
    }
    case 8:
        return Format(" %4.1f m", static_cast<double>((n + kEps) * 99.0f + 1.0f));
    case 9:
    case 10:
    case 11:
        return Format(" %3.2f", static_cast<double>(n + kEps));
    default:
        return MenuText(m_global[index].valueMenu, d, true);
    }
}
