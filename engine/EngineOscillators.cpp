// The oscillator bank: the oscillator list of a block (frequency and gain ramps per partial and
// unison copy) and the recursive sine kernel that renders it, four oscillators to a group.
//
// Audio thread; no allocation. The kernel restarts every oscillator from its exact phase in every
// block: a sine and a cosine from fixed polynomials give the recursion's coefficient and its two
// history samples, and the 128 samples then cost one multiply and one subtraction each.
#include "engine/Engine.h"

#include "engine/ParamNames.h"
#include "engine/TLParameter.h"

#include <cmath>
#include <cstdint>

namespace
{
// Partials at or above this absolute pitch (about 19,750 Hz at 44.1 kHz) are not rendered.
constexpr float kTopPitch = 0.99f;
constexpr float kQuietGain = 0.00001f;
constexpr float kInverseBlock = 1.0f / kEngineBlockSize;

bool ValidPart(int p)
{
    return p >= 0 && p < kEngineParts;
}

int VoiceLimit(int32_t count)
{
    if (count < 0)
        return 0;
    return count > kEngineVoices ? kEngineVoices : count;
}

// The fractional part by truncation. Floats of 2^23 and more are whole already; NaN stays NaN.
inline float Fraction(float x)
{
    if (std::fabs(x) < 8388608.0f)
        return x - static_cast<float>(static_cast<int32_t>(x));
    return x - x;
}
}  // namespace

void CEngine::BuildOscillatorList()
{
    BeginOscillatorList();
    bool full = false;
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v)
    {
        const int p = Data.VoicePart[v];
        if (!ValidPart(p) || PartActive[p] != 1 ||
            PartBusy[p].load(std::memory_order_relaxed) != 0 || Data.VoiceState[v] >= kVoiceFree)
            continue;
        VoiceRecord& voice = Data.Voices[v];
        const EngineWord* V = Data.ValueRow[p];
        const auto source = [&](int slot) { return VoiceSource(voice, V[slot].i); };

        // 1. A new note jumps to its gains when the phases restart or the attack is immediate.
        const bool newNote = voice.NewNote != 0;
        const bool jump = newNote && (V[kParamPhase].f != 0.0f || V[kParamEG1Attack].f < 1.0f / 128.0f);

        // 2. Voice gain and its ramp.
        voice.VelocityLevel = std::pow(10.0f, 2.0f * source(kParamSourceVelocity) * V[kParamVelocity].f);
        voice.VoiceGain = V[kParamVolume].f * voice.Env[0].Value * voice.VelocityLevel;
        voice.AmplitudeIncrement = (voice.VoiceGain - voice.Amplitude) * kInverseBlock;
        if (jump)
        {
            voice.Amplitude = voice.VoiceGain;
            voice.AmplitudeIncrement = 0.0f;
        }

        // 3. Pitch modulation.
        voice.Pitch += V[kParamAmountPitch].f * 0.125f * source(kParamSourcePitch);

        // 4. Unison copies: u & 15 of them, twice as many from 16 on, never more than the eight
        // records a partial has. Odd copies of 17..31 sound an octave lower, of 32..40 five
        // semitones higher.
        const int32_t u = V[kParamUnisono].i;
        int copies = u < 0 ? 0 : (u & 15);
        if (u >= 16)
            copies *= 2;
        if (copies > kEngineUnison)
            copies = kEngineUnison;
        float detune[kEngineUnison];
        float ratio[kEngineUnison];
        for (int c = 0; c < copies; ++c)
        {
            float e = V[kParamEnsemble].f * voice.DetuneFactor[c];
            if ((c & 1) != 0)
            {
                if (u / 16 == 1)
                    e += -0.0625f;
                else if (u / 16 == 2)
                    e += 0.026041666f;
            }
            detune[c] = e;
            ratio[c] = std::exp2(16.0f * e);
        }

        // 5. Partials 1 .. t - 2.
        int t = V[kParamPartials].i;
        if (t <= 0)
            t = 3;
        if (t > kEnginePartials)
            t = kEnginePartials;
        OscillatorRecord* bank = Data.OscillatorBank[v];
        const float levelOffset = V[kParamLevel].f + 1.0f;
        const bool lock = V[kParamLock].f != 0.0f;
        const float voiceGain = voice.VoiceGain;
        for (int k = 1; k <= t - 2 && !full; ++k)
        {
            const float C = voice.PartialPitch[k] + voice.Pitch;
            if (C > kTopPitch)
                continue;
            const float f = TLParameter.Pitch(C);
            const float F = levelOffset + voice.PartialLevel[k];
            float a = F >= 0.0f ? TLParameter.Level(F) : TLParameter.Level(F + 0.4f) * 0.01f;
            a = a * voice.PartialGain;
            OscillatorRecord* records = bank + kEngineUnison * k;

            if (k > 1 && a * voiceGain < kQuietGain)
            {
                // A quiet partial halves its gains every block until it drops out of the list.
                for (int c = 0; c < copies && !full; ++c)
                {
                    if (!(C + detune[c] < kTopPitch))
                        continue;
                    OscillatorRecord& r = records[c];
                    r.Frequency = f * ratio[c];
                    r.LeftIncrement = (r.LeftGain * 0.5f + 1e-7f - r.LeftGain) * kInverseBlock;
                    r.RightIncrement = (r.RightGain * 0.5f + 1e-7f - r.RightGain) * kInverseBlock;
                    if (r.LeftGain * voiceGain > kQuietGain)
                        full = !AppendOscillator(&r, v, p);
                }
                continue;
            }

            const float pan = voice.PartialPan[k] + 0.5f;
            const float A = a * voiceGain;
            const float left = (1.0f - pan) * A;
            const float right = pan * A;
            for (int c = 0; c < copies && !full; ++c)
            {
                if (!(C + detune[c] < kTopPitch))
                    continue;
                OscillatorRecord& r = records[c];
                r.Frequency = f * ratio[c];
                if (jump)
                {
                    r.LeftGain = left;
                    r.RightGain = right;
                    r.LeftIncrement = 0.0f;
                    r.RightIncrement = 0.0f;
                }
                else
                {
                    r.LeftIncrement = (left - r.LeftGain) * kInverseBlock;
                    r.RightIncrement = (right - r.RightGain) * kInverseBlock;
                }
                if (k > 1 && lock)
                    r.Phase = Fraction(static_cast<float>(k) * bank[kEngineUnison + c].Phase);
                full = !AppendOscillator(&r, v, p);
            }
        }

        // 6. Every group of four belongs to one voice.
        PadOscillatorGroup();
        // 7.
        voice.NewNote = 0;
    }
    EndOscillatorList();
}

// ---------------------------------------------------------------------------------------------
// The kernel

namespace
{
// One group's start: the recursion coefficient 2 cos w, the two history samples sin(phi - w)
// and sin(phi - 2w), and the gain ramps, per lane. Computing the start also advances the records'
// phases by one block.
struct GroupStart
{
    float k[4], y1[4], y2[4], leftGain[4], leftIncrement[4], rightGain[4], rightIncrement[4];
};

// Sine by the kernel's polynomial. The argument (phi - w or phi - 2w, phi in 0..2pi, w in
// 0..pi) is first brought above -pi, then folded into -pi/2..pi/2: below -pi the fold alone
// would leave it outside the polynomial's range (up to 0.5 % off near the Nyquist frequency).
inline float KernelSin(float a, const KernelBlock& b, int l)
{
    if (a < b.MinusPi.v[l])
        a = a + b.TwoPi.v[l];
    if (a > b.PiHalf.v[l])
        a = b.Pi.v[l] - a;
    if (a < b.MinusPiHalf.v[l])
        a = b.MinusPi.v[l] - a;
    const float y = a * a;
    const KernelLane* s = b.SinCoef;
    return a * (((((s[0].v[l] * y + s[1].v[l]) * y - s[2].v[l]) * y + s[3].v[l]) * y - s[4].v[l]) * y +
                b.CosCoef[5].v[l]);
}

inline void StartGroup(OscillatorRecord* const* list, int i, const KernelBlock& b, GroupStart& g)
{
    for (int l = 0; l < 4; ++l)
    {
        OscillatorRecord& r = *list[i + l];
        const float f = r.Frequency;
        const float w = b.Pi.v[l] * f;
        const float wr = w > b.ThreePiHalf.v[l] ? w - b.TwoPi.v[l] : w;
        float x, s;
        if (wr > b.PiHalf.v[l])
        {
            x = b.Pi.v[l] - wr;
            s = b.MinusTwo.v[l];
        }
        else
        {
            x = -wr;
            s = b.Two.v[l];
        }
        const float y = x * x;
        const KernelLane* c = b.CosCoef;
        g.k[l] = s * (((((c[0].v[l] * y + c[1].v[l]) * y - c[2].v[l]) * y + c[3].v[l]) * y - c[4].v[l]) * y +
                      c[5].v[l]);

        const float phi = b.TwoPi.v[l] * r.Phase;
        g.y1[l] = KernelSin(phi - w, b, l);
        g.y2[l] = KernelSin(phi - b.Two.v[l] * w, b, l);
        r.Phase = Fraction(r.Phase + f * b.HalfBlock.v[l]);

        g.leftGain[l] = r.LeftGain;
        g.leftIncrement[l] = r.LeftIncrement;
        g.rightGain[l] = r.RightGain;
        g.rightIncrement[l] = r.RightIncrement;
    }
}

inline void FinishGroup(OscillatorRecord* const* list, int i, const float* left, const float* right)
{
    for (int l = 0; l < 4; ++l)
    {
        list[i + l]->LeftGain = left[l];
        list[i + l]->RightGain = right[l];
    }
}

// Groups rendered at once by the vector kernels: enough independent recursions to hide the
// latency of one, few enough to stay in registers.
constexpr int kBatch = 4;

typedef float Lanes4 __attribute__((vector_size(16)));

inline Lanes4 Load4(const float* p)
{
    Lanes4 v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store4(float* p, Lanes4 v)
{
    __builtin_memcpy(p, &v, sizeof(v));
}

template <int G>
void RenderBatch4(OscillatorRecord* const* list, int first, const KernelBlock& b,
                  float (*acc)[8])
{
    Lanes4 k[G], y1[G], y2[G], gl[G], il[G], gr[G], ir[G];
    for (int g = 0; g < G; ++g)
    {
        GroupStart s;
        StartGroup(list, first + 4 * g, b, s);
        k[g] = Load4(s.k);
        y1[g] = Load4(s.y1);
        y2[g] = Load4(s.y2);
        gl[g] = Load4(s.leftGain);
        il[g] = Load4(s.leftIncrement);
        gr[g] = Load4(s.rightGain);
        ir[g] = Load4(s.rightIncrement);
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        Lanes4 left = Load4(acc[n]);
        Lanes4 right = Load4(acc[n] + 4);
        // Unrolled, so that every group's state stays in registers.
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
        {
            const Lanes4 y = k[g] * y1[g] - y2[g];
            y2[g] = y1[g];
            y1[g] = y;
            left = left + y * gl[g];
            gl[g] = gl[g] + il[g];
            right = right + y * gr[g];
            gr[g] = gr[g] + ir[g];
        }
        Store4(acc[n], left);
        Store4(acc[n] + 4, right);
    }
    for (int g = 0; g < G; ++g)
    {
        float l[4], r[4];
        Store4(l, gl[g]);
        Store4(r, gr[g]);
        FinishGroup(list, first + 4 * g, l, r);
    }
}

void RenderGroupsVector4(OscillatorRecord* const* list, int first, int groups, const KernelBlock& b,
                         float (*acc)[8])
{
    int g = 0;
    for (; g + kBatch <= groups; g += kBatch)
        RenderBatch4<kBatch>(list, first + 4 * g, b, acc);
    switch (groups - g)
    {
    case 3: RenderBatch4<3>(list, first + 4 * g, b, acc); break;
    case 2: RenderBatch4<2>(list, first + 4 * g, b, acc); break;
    case 1: RenderBatch4<1>(list, first + 4 * g, b, acc); break;
    default: break;
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define TESSARAN_KERNEL_AVX 1
#pragma GCC push_options
#pragma GCC target("avx")

// Eight lanes: the four left and the four right accumulator lanes of a sample at once. The
// recursion runs in both halves alike, so every lane does exactly the four-lane arithmetic.
typedef float Lanes8 __attribute__((vector_size(32)));

inline Lanes8 Load8(const float* p)
{
    Lanes8 v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store8(float* p, Lanes8 v)
{
    __builtin_memcpy(p, &v, sizeof(v));
}

inline Lanes8 Pair(const float* low, const float* high)
{
    Lanes8 v;
    __builtin_memcpy(&v, low, 16);
    __builtin_memcpy(reinterpret_cast<char*>(&v) + 16, high, 16);
    return v;
}

template <int G>
void RenderBatch8(OscillatorRecord* const* list, int first, const KernelBlock& b,
                  float (*acc)[8])
{
    Lanes8 k[G], y1[G], y2[G], gain[G], increment[G];
    for (int g = 0; g < G; ++g)
    {
        GroupStart s;
        StartGroup(list, first + 4 * g, b, s);
        k[g] = Pair(s.k, s.k);
        y1[g] = Pair(s.y1, s.y1);
        y2[g] = Pair(s.y2, s.y2);
        gain[g] = Pair(s.leftGain, s.rightGain);
        increment[g] = Pair(s.leftIncrement, s.rightIncrement);
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        Lanes8 sum = Load8(acc[n]);
        // Unrolled, so that every group's state stays in registers.
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
        {
            const Lanes8 y = k[g] * y1[g] - y2[g];
            y2[g] = y1[g];
            y1[g] = y;
            sum = sum + y * gain[g];
            gain[g] = gain[g] + increment[g];
        }
        Store8(acc[n], sum);
    }
    for (int g = 0; g < G; ++g)
    {
        float lr[8];
        Store8(lr, gain[g]);
        FinishGroup(list, first + 4 * g, lr, lr + 4);
    }
}

void RenderGroupsVector8(OscillatorRecord* const* list, int first, int groups, const KernelBlock& b,
                         float (*acc)[8])
{
    int g = 0;
    for (; g + kBatch <= groups; g += kBatch)
        RenderBatch8<kBatch>(list, first + 4 * g, b, acc);
    switch (groups - g)
    {
    case 3: RenderBatch8<3>(list, first + 4 * g, b, acc); break;
    case 2: RenderBatch8<2>(list, first + 4 * g, b, acc); break;
    case 1: RenderBatch8<1>(list, first + 4 * g, b, acc); break;
    default: break;
    }
}

#pragma GCC pop_options

#define TESSARAN_KERNEL_AVX512 1
#pragma GCC push_options
#pragma GCC target("avx512f")

// Sixteen lanes: two groups at once, each as the eight accumulator lanes of a sample. The two
// groups' products are added into the accumulator one after the other, in list order.
typedef float Lanes16 __attribute__((vector_size(64)));
typedef float Half16 __attribute__((vector_size(32)));

inline Lanes16 Quad16(const float* a, const float* b, const float* c, const float* d)
{
    Lanes16 v;
    char* p = reinterpret_cast<char*>(&v);
    __builtin_memcpy(p, a, 16);
    __builtin_memcpy(p + 16, b, 16);
    __builtin_memcpy(p + 32, c, 16);
    __builtin_memcpy(p + 48, d, 16);
    return v;
}

inline Half16 Load8x(const float* p)
{
    Half16 v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store8x(float* p, Half16 v)
{
    __builtin_memcpy(p, &v, sizeof(v));
}

// G groups: G / 2 pairs on sixteen lanes, and an odd last group on eight.
template <int G>
void RenderBatch16(OscillatorRecord* const* list, int first, const KernelBlock& b,
                   float (*acc)[8])
{
    constexpr int P = G / 2;
    constexpr bool odd = (G & 1) != 0;
    Lanes16 k[P > 0 ? P : 1], y1[P > 0 ? P : 1], y2[P > 0 ? P : 1], gain[P > 0 ? P : 1],
        increment[P > 0 ? P : 1];
    Half16 kLast = {}, y1Last = {}, y2Last = {}, gainLast = {}, incrementLast = {};
    for (int q = 0; q < P; ++q)
    {
        GroupStart s, t;
        StartGroup(list, first + 8 * q, b, s);
        StartGroup(list, first + 8 * q + 4, b, t);
        k[q] = Quad16(s.k, s.k, t.k, t.k);
        y1[q] = Quad16(s.y1, s.y1, t.y1, t.y1);
        y2[q] = Quad16(s.y2, s.y2, t.y2, t.y2);
        gain[q] = Quad16(s.leftGain, s.rightGain, t.leftGain, t.rightGain);
        increment[q] = Quad16(s.leftIncrement, s.rightIncrement, t.leftIncrement, t.rightIncrement);
    }
    if (odd)
    {
        GroupStart s;
        StartGroup(list, first + 8 * P, b, s);
        float lanes[8];
        __builtin_memcpy(lanes, s.k, 16);
        __builtin_memcpy(lanes + 4, s.k, 16);
        kLast = Load8x(lanes);
        __builtin_memcpy(lanes, s.y1, 16);
        __builtin_memcpy(lanes + 4, s.y1, 16);
        y1Last = Load8x(lanes);
        __builtin_memcpy(lanes, s.y2, 16);
        __builtin_memcpy(lanes + 4, s.y2, 16);
        y2Last = Load8x(lanes);
        __builtin_memcpy(lanes, s.leftGain, 16);
        __builtin_memcpy(lanes + 4, s.rightGain, 16);
        gainLast = Load8x(lanes);
        __builtin_memcpy(lanes, s.leftIncrement, 16);
        __builtin_memcpy(lanes + 4, s.rightIncrement, 16);
        incrementLast = Load8x(lanes);
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        Half16 sum = Load8x(acc[n]);
#pragma GCC unroll 8
        for (int q = 0; q < P; ++q)
        {
            const Lanes16 y = k[q] * y1[q] - y2[q];
            y2[q] = y1[q];
            y1[q] = y;
            const Lanes16 product = y * gain[q];
            gain[q] = gain[q] + increment[q];
            sum = sum + __builtin_shufflevector(product, product, 0, 1, 2, 3, 4, 5, 6, 7);
            sum = sum + __builtin_shufflevector(product, product, 8, 9, 10, 11, 12, 13, 14, 15);
        }
        if (odd)
        {
            const Half16 y = kLast * y1Last - y2Last;
            y2Last = y1Last;
            y1Last = y;
            sum = sum + y * gainLast;
            gainLast = gainLast + incrementLast;
        }
        Store8x(acc[n], sum);
    }
    for (int q = 0; q < P; ++q)
    {
        float lr[16];
        __builtin_memcpy(lr, &gain[q], sizeof(lr));
        FinishGroup(list, first + 8 * q, lr, lr + 4);
        FinishGroup(list, first + 8 * q + 4, lr + 8, lr + 12);
    }
    if (odd)
    {
        float lr[8];
        Store8x(lr, gainLast);
        FinishGroup(list, first + 8 * P, lr, lr + 4);
    }
}

constexpr int kBatch16 = 8;

void RenderGroupsVector16(OscillatorRecord* const* list, int first, int groups,
                          const KernelBlock& b, float (*acc)[8])
{
    int g = 0;
    for (; g + kBatch16 <= groups; g += kBatch16)
        RenderBatch16<kBatch16>(list, first + 4 * g, b, acc);
    switch (groups - g)
    {
    case 7: RenderBatch16<7>(list, first + 4 * g, b, acc); break;
    case 6: RenderBatch16<6>(list, first + 4 * g, b, acc); break;
    case 5: RenderBatch16<5>(list, first + 4 * g, b, acc); break;
    case 4: RenderBatch16<4>(list, first + 4 * g, b, acc); break;
    case 3: RenderBatch16<3>(list, first + 4 * g, b, acc); break;
    case 2: RenderBatch16<2>(list, first + 4 * g, b, acc); break;
    case 1: RenderBatch16<1>(list, first + 4 * g, b, acc); break;
    default: break;
    }
}

#pragma GCC pop_options
#endif
}  // namespace

void RenderOscillatorQuad(OscillatorRecord* const* list, int i, KernelBlock& block,
                          float (*accumulator)[8])
{
    GroupStart s;
    StartGroup(list, i, block, s);
    // The block's scratch lanes carry the group through the samples.
    for (int l = 0; l < 4; ++l)
    {
        block.TwoCos.v[l] = s.k[l];
        block.History.v[l] = s.y1[l];
        block.StartPhase.v[l] = s.y2[l];
        block.LeftGain.v[l] = s.leftGain[l];
        block.LeftIncrement.v[l] = s.leftIncrement[l];
        block.RightGain.v[l] = s.rightGain[l];
        block.RightIncrement.v[l] = s.rightIncrement[l];
    }
    float* k = block.TwoCos.v;
    float* y1 = block.History.v;
    float* y2 = block.StartPhase.v;
    float* gl = block.LeftGain.v;
    float* il = block.LeftIncrement.v;
    float* gr = block.RightGain.v;
    float* ir = block.RightIncrement.v;
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        float* out = accumulator[n];
        for (int l = 0; l < 4; ++l)
        {
            const float y = k[l] * y1[l] - y2[l];
            y2[l] = y1[l];
            y1[l] = y;
            out[l] = out[l] + y * gl[l];
            gl[l] = gl[l] + il[l];
            out[4 + l] = out[4 + l] + y * gr[l];
            gr[l] = gr[l] + ir[l];
        }
    }
    FinishGroup(list, i, gl, gr);
}

bool KernelPathAvailable(EKernelPath path)
{
    switch (path)
    {
    case EKernelPath::Plain:
    case EKernelPath::Vector4:
        return true;
    case EKernelPath::Vector8:
#if defined(TESSARAN_KERNEL_AVX)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx");
#else
        return false;
#endif
    case EKernelPath::Vector16:
#if defined(TESSARAN_KERNEL_AVX512)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
#else
        return false;
#endif
    }
    return false;
}

EKernelPath BestKernelPath()
{
    if (KernelPathAvailable(EKernelPath::Vector16))
        return EKernelPath::Vector16;
    return KernelPathAvailable(EKernelPath::Vector8) ? EKernelPath::Vector8 : EKernelPath::Vector4;
}

void RenderOscillatorGroupsWith(EKernelPath path, OscillatorRecord* const* list, int first,
                                int groups, KernelBlock& block, float (*accumulator)[8])
{
    if (groups <= 0)
        return;
    switch (path)
    {
#if defined(TESSARAN_KERNEL_AVX512)
    case EKernelPath::Vector16:
        if (KernelPathAvailable(EKernelPath::Vector16))
        {
            RenderGroupsVector16(list, first, groups, block, accumulator);
            return;
        }
        [[fallthrough]];
#endif
#if defined(TESSARAN_KERNEL_AVX)
    case EKernelPath::Vector8:
        if (KernelPathAvailable(EKernelPath::Vector8))
        {
            RenderGroupsVector8(list, first, groups, block, accumulator);
            return;
        }
        [[fallthrough]];
#endif
    case EKernelPath::Vector4:
        RenderGroupsVector4(list, first, groups, block, accumulator);
        return;
    default:
        for (int g = 0; g < groups; ++g)
            RenderOscillatorQuad(list, first + 4 * g, block, accumulator);
        return;
    }
}

void RenderOscillatorGroups(OscillatorRecord* const* list, int first, int groups,
                            KernelBlock& block, float (*accumulator)[8])
{
    RenderOscillatorGroupsWith(BestKernelPath(), list, first, groups, block, accumulator);
}
