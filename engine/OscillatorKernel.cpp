// The oscillator kernel: the plain reference over the list's pointers, and the portable, AVX2
// and AVX-512 paths over the list's contiguous lanes, chosen at run time.
//
// Fused multiply-adds are used here on purpose, through explicit intrinsics (the build turns
// contraction off everywhere else); they change the recursion's rounding by a few units in the
// last place, well inside what the kernel's tests allow.
#include "engine/OscillatorKernel.h"

#include "engine/VectorTarget.h"

#include <cstdint>
#include <cstring>

namespace {
// ---------------------------------------------------------------------------------------------
// The reference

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
    return a *
           (((((s[0].v[l] * y + s[1].v[l]) * y - s[2].v[l]) * y + s[3].v[l]) * y - s[4].v[l]) * y +
            b.CosCoef[5].v[l]);
}

inline void StartGroup(OscillatorRecord* const* list, int i, const KernelBlock& b, GroupStart& g)
{
    for (int l = 0; l < 4; ++l) {
        OscillatorRecord& r = *list[i + l];
        const float f = r.Frequency;
        const float w = b.Pi.v[l] * f;
        const float wr = w > b.ThreePiHalf.v[l] ? w - b.TwoPi.v[l] : w;
        float x, s;
        if (wr > b.PiHalf.v[l]) {
            x = b.Pi.v[l] - wr;
            s = b.MinusTwo.v[l];
        } else {
            x = -wr;
            s = b.Two.v[l];
        }
        const float y = x * x;
        const KernelLane* c = b.CosCoef;
        g.k[l] =
            s *
            (((((c[0].v[l] * y + c[1].v[l]) * y - c[2].v[l]) * y + c[3].v[l]) * y - c[4].v[l]) * y +
             c[5].v[l]);

        const float phi = b.TwoPi.v[l] * r.Phase;
        g.y1[l] = KernelSin(phi - w, b, l);
        g.y2[l] = KernelSin(phi - b.Two.v[l] * w, b, l);
        r.Phase = KernelFraction(r.Phase + f * b.HalfBlock.v[l]);

        g.leftGain[l] = r.LeftGain;
        g.leftIncrement[l] = r.LeftIncrement;
        g.rightGain[l] = r.RightGain;
        g.rightIncrement[l] = r.RightIncrement;
    }
}

// ---------------------------------------------------------------------------------------------
// The portable path: four-lane vectors of the compiler's own, plain multiplies and adds.

namespace portable {
#include "engine/PortableLanes.h"
struct Ops : PortableLanes
{
    // The list comes in whole groups of four: a four-lane vector is always whole.
    static V LoadN(const float* p, int) { return Load(p); }
    static void StoreN(float* p, V v, int) { Store(p, v); }
    static V MulAdd(V a, V b, V c) { return a * b + c; }
    static V MulSub(V a, V b, V c) { return a * b - c; }
    static void Fold(V v, float* out) { Store(out, Load(out) + v); }
};
constexpr int kGroupBatch = 4;
#include "engine/OscillatorKernelPath.h"
} // namespace portable

#if defined(TESSARAN_VECTOR_X86)
// ---------------------------------------------------------------------------------------------
// The AVX2 path: eight lanes with fused multiply-adds.

TESSARAN_TARGET_BEGIN("avx2,fma")
namespace avx2 {
#include "engine/Avx2Lanes.h"
struct Ops : Avx2Lanes
{
    static V MulAdd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    static V MulSub(V a, V b, V c) { return _mm256_fmsub_ps(a, b, c); }
    static void Fold(V v, float* out)
    {
        const __m128 four = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), four));
    }
};
constexpr int kGroupBatch = 2;
#include "engine/OscillatorKernelPath.h"
} // namespace avx2
TESSARAN_TARGET_END()

// ---------------------------------------------------------------------------------------------
// The AVX-512 path: sixteen lanes with fused multiply-adds, mask registers for the last vector.

TESSARAN_TARGET_BEGIN("avx512f")
namespace avx512 {
struct Ops
{
    typedef __m512 V;
    typedef __mmask16 M;
    static constexpr int W = 16;

    static V Set1(float x) { return _mm512_set1_ps(x); }
    static V Load(const float* p) { return _mm512_loadu_ps(p); }
    static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
    static __mmask16 Mask(int n) { return static_cast<__mmask16>((1u << n) - 1u); }
    static V LoadN(const float* p, int n) { return _mm512_maskz_loadu_ps(Mask(n), p); }
    static void StoreN(float* p, V v, int n) { _mm512_mask_storeu_ps(p, Mask(n), v); }
    static V Add(V a, V b) { return _mm512_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
    static V MulAdd(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
    static V MulSub(V a, V b, V c) { return _mm512_fmsub_ps(a, b, c); }
    static M Gt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    static M Lt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static V Select(M m, V t, V f) { return _mm512_mask_blend_ps(m, f, t); }
    // The masked forms, whole masks: the unmasked ones start from an undefined vector, which
    // GCC 12 warns about.
    static V Trunc(V x)
    {
        return _mm512_mask_roundscale_ps(x, 0xFFFF, x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static void Fold(V v, float* out)
    {
        alignas(64) float lanes[16];
        _mm512_store_ps(lanes, v);
        const __m128 four = _mm_add_ps(_mm_add_ps(_mm_load_ps(lanes), _mm_load_ps(lanes + 4)),
                                       _mm_add_ps(_mm_load_ps(lanes + 8), _mm_load_ps(lanes + 12)));
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), four));
    }
};
constexpr int kGroupBatch = 4;
#include "engine/OscillatorKernelPath.h"
} // namespace avx512
TESSARAN_TARGET_END()
#endif

// What this processor offers, found once when the library is loaded (never on the audio thread).
struct PathSupport
{
    bool avx2 = false;
    bool avx512 = false;
    PathSupport()
    {
#if defined(TESSARAN_VECTOR_X86)
        __builtin_cpu_init();
        avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        avx512 = __builtin_cpu_supports("avx512f");
#endif
    }
};
const PathSupport g_support;
} // namespace

void RenderOscillatorQuad(OscillatorRecord* const* list, int i, KernelBlock& block,
                          float (*accumulator)[8])
{
    GroupStart s;
    StartGroup(list, i, block, s);
    // The block's scratch lanes carry the group through the samples.
    for (int l = 0; l < 4; ++l) {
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
    for (int n = 0; n < kEngineBlockSize; ++n) {
        float* out = accumulator[n];
        for (int l = 0; l < 4; ++l) {
            const float y = k[l] * y1[l] - y2[l];
            y2[l] = y1[l];
            y1[l] = y;
            out[l] = out[l] + y * gl[l];
            gl[l] = gl[l] + il[l];
            out[4 + l] = out[4 + l] + y * gr[l];
            gr[l] = gr[l] + ir[l];
        }
    }
    for (int l = 0; l < 4; ++l) {
        list[i + l]->LeftGain = gl[l];
        list[i + l]->RightGain = gr[l];
    }
}

bool KernelPathAvailable(EKernelPath path)
{
    switch (path) {
    case EKernelPath::Plain:
    case EKernelPath::Vector4: return true;
    case EKernelPath::Vector8: return g_support.avx2;
    case EKernelPath::Vector16: return g_support.avx512;
    }
    return false;
}

EKernelPath BestKernelPath()
{
    if (g_support.avx512)
        return EKernelPath::Vector16;
    return g_support.avx2 ? EKernelPath::Vector8 : EKernelPath::Vector4;
}

void RenderOscillatorList(EKernelPath path, OscillatorRecord* const* list, OscillatorLanes& lanes,
                          int first, int count, KernelBlock& block, float (*accumulator)[8])
{
    if (count <= 0)
        return;
    switch (path) {
#if defined(TESSARAN_VECTOR_X86)
    case EKernelPath::Vector16:
        if (g_support.avx512) {
            avx512::RenderLanes(lanes, list, first, count, accumulator);
            return;
        }
        [[fallthrough]];
    case EKernelPath::Vector8:
        if (g_support.avx2) {
            avx2::RenderLanes(lanes, list, first, count, accumulator);
            return;
        }
        [[fallthrough]];
#endif
    case EKernelPath::Vector4:
        portable::RenderLanes(lanes, list, first, count, accumulator);
        return;
    default:
        if (list == nullptr) { // the reference needs the records: the portable path equals it
            portable::RenderLanes(lanes, list, first, count, accumulator);
            return;
        }
        for (int i = first; i + 4 <= first + count; i += 4)
            RenderOscillatorQuad(list, i, block, accumulator);
        return;
    }
}

void LoadOscillatorLanes(OscillatorLanes& lanes, OscillatorRecord* const* list, int first,
                         int count)
{
    for (int i = first; i < first + count; ++i)
        lanes.Set(i, *list[i]);
}
