// The partial passes on the portable, AVX2 and AVX-512 paths, chosen at run time as the
// oscillator kernel chooses its own.
//
// No fused multiply-adds here: every path rounds each step as the plain float code does, in the
// rounding mode the caller has set (the resynthesis stage runs with truncation).
#include "engine/PartialPass.h"

#include "engine/FastMath.h"
#include "engine/FloatVector.h"
#include "engine/VectorTarget.h"
#include "platform/Rounding.h"

#include <cstdint>
#include <cstring>

namespace {
// 10^x = 2^(x log2 10): the noise bins' level conversion.
constexpr float kLog2Of10 = 3.32192809f;

// ---------------------------------------------------------------------------------------------
// The portable path: four-lane vectors of the compiler's own.

namespace partials_portable {
#include "engine/PortableLanes.h"
// The lane operations that the included PartialPassPath.h is compiled against. Each path's
// namespace defines an Ops with the same names; here they are the four float lanes of
// PortableLanes plus integer lanes.
struct Ops : PortableLanes
{
    // Four 32-bit integers occupy the same 16 bytes as V, so the two types reinterpret into each
    // other bit for bit.
    typedef int32_t I __attribute__((vector_size(16)));

    static I SetInt1(int32_t x) { return I{x, x, x, x}; }
    // Only n floats (0 .. 4) are read, so a tail shorter than a vector never reads past its array;
    // the other lanes stay 0.
    static V LoadN(const float* p, int n)
    {
        V v = Set1(0.0f);
        std::memcpy(&v, p, sizeof(float) * static_cast<unsigned>(n));
        return v;
    }
    // Writes the first n lanes only and leaves the memory after them alone.
    static void StoreN(float* p, V v, int n)
    {
        std::memcpy(p, &v, sizeof(float) * static_cast<unsigned>(n));
    }
    static void StoreIntsN(int32_t* p, I v, int n)
    {
        std::memcpy(p, &v, sizeof(int32_t) * static_cast<unsigned>(n));
    }
    static V Div(V a, V b) { return a / b; }
    // Clears the sign bit, so -3.5 becomes 3.5 and -0 becomes 0.
    static V Abs(V a) { return reinterpret_cast<V>(reinterpret_cast<I>(a) & SetInt1(0x7FFFFFFF)); }
    // Vector comparisons give -1 in true lanes and 0 in false ones.
    static M Ge(V a, V b) { return a >= b; }
    static M Le(V a, V b) { return a <= b; }
    static M And(M a, M b) { return a & b; }
    static M Or(M a, M b) { return a | b; }
    static M Not(M a) { return ~a; }
    // n = 2 gives {-1, -1, 0, 0}; an n of 4 or more gives every lane.
    static M FirstN(int n) { return I{0, 1, 2, 3} < SetInt1(n); }
    static I Iota(int k) { return I{k, k + 1, k + 2, k + 3}; }
    static M GreaterInt(I a, int b) { return a > SetInt1(b); }
    static V Curve(const TLSegment* table, int n, V X) { return CTLBase::Evaluate(table, n, X); }
    // The lanes the mask holds, moved to the front in order; the rest 0.
    template <typename T> static T Compress(M m, T v)
    {
        // For the mask {0, -1, 0, -1} and v {a, b, c, d}, the result is {b, d, 0, 0}.
        T r{};
        int j = 0;
        for (int l = 0; l < W; ++l)
            if (m[l] != 0)
                r[j++] = v[l];
        return r;
    }
    static I CompressInt(M m, I v) { return Compress(m, v); }
    // True lanes are -1, so two true lanes sum to -2 and the count is 2.
    static int Count(M m) { return -(m[0] + m[1] + m[2] + m[3]); }
};
#include "engine/PartialPassPath.h"
} // namespace partials_portable

#if defined(TESSARAN_VECTOR_X86)
// ---------------------------------------------------------------------------------------------
// The AVX2 path: eight lanes.

// For each mask of eight lanes, the lanes it holds in order, one byte each, as the permutation
// that moves them to the front.
struct CompressTable
{
    // Entry m packs the indices of m's set lanes, the j-th index in byte j.
    uint64_t Order[256];
    constexpr CompressTable() : Order{}
    {
        // Mask 5 (lanes 0 and 2) gives 0 | 2 << 8 = 0x200. Bytes past the count stay 0, so those
        // lanes of a compressed vector repeat lane 0.
        for (int m = 0; m < 256; ++m) {
            uint64_t order = 0;
            int j = 0;
            for (int l = 0; l < 8; ++l)
                if ((m >> l) & 1)
                    order |= static_cast<uint64_t>(l) << (8 * j++);
            Order[m] = order;
        }
    }
};
// Built at compile time: 256 entries of 8 bytes each.
constexpr CompressTable kCompress;

TESSARAN_TARGET_BEGIN("avx2")
namespace partials_avx2 {
#include "engine/Avx2Lanes.h"
struct Ops : Avx2Lanes
{
    typedef __m256i I;

    static I SetInt1(int32_t x) { return _mm256_set1_epi32(x); }
    // Only lanes whose mask element has its top bit set are stored, so memory past them is not
    // touched.
    static void StoreIntsN(int32_t* p, I v, int n)
    {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), Mask(n), v);
    }
    static V Div(V a, V b) { return _mm256_div_ps(a, b); }
    static V Abs(V a)
    {
        return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    }
    // Ordered comparisons, so a NaN in either operand gives false.
    static M Ge(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static M Le(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M And(M a, M b) { return _mm256_and_ps(a, b); }
    static M Or(M a, M b) { return _mm256_or_ps(a, b); }
    // XOR with all ones flips every bit of the mask.
    static M Not(M a) { return _mm256_xor_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(-1))); }
    static M FirstN(int n) { return _mm256_castsi256_ps(Mask(n)); }
    static I Iota(int k)
    {
        return _mm256_add_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // A signed 32-bit comparison.
    static M GreaterInt(I a, int b)
    {
        return _mm256_castsi256_ps(_mm256_cmpgt_epi32(a, _mm256_set1_epi32(b)));
    }
    // The table's segment at each position, chosen as CTLBase::Evaluate chooses it.
    static V Curve(const TLSegment* table, int n, V X)
    {
        const V zero = _mm256_setzero_ps();
        const M beyond = _mm256_cmp_ps(X, Set1(static_cast<float>(n)), _CMP_GE_OQ);
        // Positions above 0 keep their value, while 0, negatives and NaN become 0 and so take
        // segment 0.
        V inside = _mm256_blendv_ps(zero, X, Gt(X, zero));
        inside = _mm256_blendv_ps(inside, zero, beyond);
        // Truncation picks the segment: with n = 8, 3.7 takes segment 3, -1 takes segment 0 and 9
        // takes segment 7. The segment is applied to the unclamped X, so positions past the end
        // extend the last segment.
        __m256i i = _mm256_cvttps_epi32(inside);
        i = _mm256_blendv_epi8(i, _mm256_set1_epi32(n - 1), _mm256_castps_si256(beyond));
        // A segment's slope and intercept are fetched together as one 64-bit element: two
        // gathers of four pairs, then split into slopes and intercepts.
        const double* pairs = reinterpret_cast<const double*>(table);
        // The masked forms, whole masks: the unmasked ones start from an undefined vector.
        const __m256d none = _mm256_setzero_pd();
        const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        // low holds the segments of lanes 0 .. 3, high those of lanes 4 .. 7.
        const __m256 low = _mm256_castpd_ps(
            _mm256_mask_i32gather_pd(none, pairs, _mm256_castsi256_si128(i), all, 8));
        const __m256 high = _mm256_castpd_ps(
            _mm256_mask_i32gather_pd(none, pairs, _mm256_extracti128_si256(i, 1), all, 8));
        // low: s0 c0 s1 c1 | s2 c2 s3 c3, high: s4 c4 s5 c5 | s6 c6 s7 c7
        const __m256 evens = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 odds = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        // evens: s0 s1 s4 s5 | s2 s3 s6 s7: the 64-bit quarters back in order
        const V slope = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(evens), 0xD8));
        const V intercept = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(odds), 0xD8));
        // A separate multiply and add, each rounded on its own.
        return Add(Mul(X, slope), intercept);
    }
    static __m256i Order(M m)
    {
        // movemask gives bit l from lane l's sign, which indexes the table; the eight bytes are
        // then widened to eight 32-bit permutation indices.
        const uint64_t order = kCompress.Order[_mm256_movemask_ps(m)];
        return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(order)));
    }
    static V Compress(M m, V v) { return _mm256_permutevar8x32_ps(v, Order(m)); }
    static I CompressInt(M m, I v) { return _mm256_permutevar8x32_epi32(v, Order(m)); }
    static int Count(M m)
    {
        return __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(m)));
    }
};
#include "engine/PartialPassPath.h"
} // namespace partials_avx2
TESSARAN_TARGET_END()

// ---------------------------------------------------------------------------------------------
// The AVX-512 path: sixteen lanes, mask registers.

TESSARAN_TARGET_BEGIN("avx512f")
namespace partials_avx512 {
// Sixteen lanes with __mmask16 masks; every operation is defined here rather than taken from a
// lanes base.
struct Ops
{
    typedef __m512 V;
    typedef __mmask16 M;
    typedef __m512i I;
    static constexpr int W = 16;

    static V Set1(float x) { return _mm512_set1_ps(x); }
    static I SetInt1(int32_t x) { return _mm512_set1_epi32(x); }
    // n = 5 gives 0x1F, and 16 or more gives all sixteen lanes.
    static M FirstN(int n) { return static_cast<__mmask16>(n >= W ? 0xFFFFu : (1u << n) - 1u); }
    // Masked-off lanes read as 0 and their memory is not accessed, so a short tail may end at its
    // array's end.
    static V LoadN(const float* p, int n) { return _mm512_maskz_loadu_ps(FirstN(n), p); }
    static void StoreN(float* p, V v, int n) { _mm512_mask_storeu_ps(p, FirstN(n), v); }
    static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
    static void StoreIntsN(int32_t* p, I v, int n) { _mm512_mask_storeu_epi32(p, FirstN(n), v); }
    static V Add(V a, V b) { return _mm512_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
    static V Div(V a, V b) { return _mm512_div_ps(a, b); }
    static V Abs(V a)
    {
        return _mm512_castsi512_ps(
            _mm512_and_epi32(_mm512_castps_si512(a), _mm512_set1_epi32(0x7FFFFFFF)));
    }
    static M Gt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    static M Lt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static M Ge(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static M Le(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static M And(M a, M b) { return static_cast<M>(a & b); }
    static M Or(M a, M b) { return static_cast<M>(a | b); }
    static M Not(M a) { return static_cast<M>(~a); }
    // _mm512_mask_blend_ps takes its second vector where the mask is set, so t is passed second.
    static V Select(M m, V t, V f) { return _mm512_mask_blend_ps(m, f, t); }
    // The masked form, whole mask: the unmasked one starts from an undefined vector, which GCC
    // 12 warns about.
    static V Trunc(V x)
    {
        // Rounds toward zero to a whole number while staying float, so -2.7 becomes -2.
        return _mm512_mask_roundscale_ps(x, 0xFFFF, x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static I Iota(int k)
    {
        return _mm512_add_epi32(_mm512_set1_epi32(k), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                                        9, 10, 11, 12, 13, 14, 15));
    }
    static M GreaterInt(I a, int b) { return _mm512_cmpgt_epi32_mask(a, _mm512_set1_epi32(b)); }
    // The table's segment at each position, chosen as CTLBase::Evaluate chooses it.
    static V Curve(const TLSegment* table, int n, V X)
    {
        const V zero = _mm512_setzero_ps();
        const M beyond = _mm512_cmp_ps_mask(X, Set1(static_cast<float>(n)), _CMP_GE_OQ);
        // Inside means X > 0 and below n; NaN fails the ordered comparison and lands in segment 0.
        const M inside = static_cast<M>(_mm512_cmp_ps_mask(X, zero, _CMP_GT_OQ) & ~beyond);
        // The masked forms, whole masks: the unmasked ones start from an undefined vector.
        __m512i i = _mm512_maskz_cvttps_epi32(inside, X);
        i = _mm512_mask_mov_epi32(i, beyond, _mm512_set1_epi32(n - 1));
        // A segment's slope and intercept are fetched together as one 64-bit element: two
        // gathers of eight pairs, then split into slopes and intercepts.
        const __m512d none = _mm512_setzero_pd();
        // Each 256-bit half holds eight 32-bit indices, each gathering one 64-bit
        // slope-and-intercept pair with scale 8.
        const __m512 low = _mm512_castpd_ps(_mm512_mask_i32gather_pd(
            none, 0xFF, _mm512_maskz_extracti64x4_epi64(0xF, i, 0), table, 8));
        const __m512 high = _mm512_castpd_ps(_mm512_mask_i32gather_pd(
            none, 0xFF, _mm512_maskz_extracti64x4_epi64(0xF, i, 1), table, 8));
        // Indices 0 .. 15 select from low and 16 .. 31 from high, so the even positions give the
        // sixteen slopes in lane order.
        const __m512i even =
            _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const V slope = _mm512_permutex2var_ps(low, even, high);
        // The odd positions, one after each slope, give the intercepts.
        const V intercept =
            _mm512_permutex2var_ps(low, _mm512_add_epi32(even, _mm512_set1_epi32(1)), high);
        return Add(Mul(X, slope), intercept);
    }
    // Hardware compression packs the set lanes to the front and zeroes the rest.
    static V Compress(M m, V v) { return _mm512_maskz_compress_ps(m, v); }
    static I CompressInt(M m, I v) { return _mm512_maskz_compress_epi32(m, v); }
    static int Count(M m) { return __builtin_popcount(static_cast<unsigned>(m)); }
};
#include "engine/PartialPassPath.h"

// Ops' arithmetic rounded towards zero in every operation, whatever mode the processor is set
// to: the resynthesis stage's rounding inside the list builder's pass, without switching modes.
// The masked forms, whole masks: the unmasked ones start from an undefined vector.
struct TruncatingOps : Ops
{
    // The rounding is embedded in each instruction, so the processor's MXCSR mode is neither read
    // nor changed; NO_EXC suppresses exception flags.
    static constexpr int kTowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    static V Add(V a, V b) { return _mm512_mask_add_round_ps(a, 0xFFFF, a, b, kTowardZero); }
    static V Sub(V a, V b) { return _mm512_mask_sub_round_ps(a, 0xFFFF, a, b, kTowardZero); }
    static V Mul(V a, V b) { return _mm512_mask_mul_round_ps(a, 0xFFFF, a, b, kTowardZero); }
    static V Div(V a, V b) { return _mm512_mask_div_round_ps(a, 0xFFFF, a, b, kTowardZero); }
};

// Truncated towards zero after clamping to 0 .. top (NaN to 0), eight lanes.
inline __m256i TruncClamp(__m512d v, __m512d top)
{
    // Ordered comparison, so NaN and negative lanes fail and become 0 on the next line.
    const __mmask8 above = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_GE_OQ);
    __m512d c = _mm512_maskz_mov_pd(above, v);
    // Lanes at or above top become top itself: with top 512, -3 gives 0, 37.9 gives 37 and 700.2
    // gives 512.
    c = _mm512_mask_mov_pd(c, _mm512_cmp_pd_mask(c, top, _CMP_GE_OQ), top);
    return _mm512_maskz_cvttpd_epi32(0xFF, c);
}

// Whole masks of the masked form: the unmasked one starts from an undefined vector.
inline __m512d ToDouble(__m256i i)
{
    // Every int32 is exact as a double.
    return _mm512_maskz_cvtepi32_pd(0xFF, i);
}

// For each block of eight bins, maps bin × Scale onto a row position and blends RowA and RowB
// there, weighted by W0 and W1, into Out. Blocks that cannot be read this way are skipped and
// reported as bit j / 8 of the result for the block starting at bin j.
inline uint32_t ReadBands(const ResidualBands& in)
{
    const __m512d scale = _mm512_set1_pd(static_cast<double>(in.Scale));
    const __m512d top = _mm512_set1_pd(static_cast<double>(in.Half));
    const __m256i last = _mm256_set1_epi32(in.Half - 1);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 none = _mm256_setzero_ps();
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 w0 = _mm256_set1_ps(in.W0);
    const __m256 w1 = _mm256_set1_ps(in.W1);
    uint32_t left = 0;
    for (int j = 0; j < in.Count; j += 8) {
        // Bins j .. j + 7 as doubles, so bin × Scale is computed in double precision.
        const __m512d bin = ToDouble(_mm256_add_epi32(_mm256_set1_epi32(j), step));
        const __m512d x = _mm512_mul_pd(bin, scale);
        const __m256i lo = TruncClamp(x, top);
        // The block is skipped when any lane's hi exceeds lo. With Scale 2, bin 0 has x = 0 and hi
        // = trunc(1.8) = 1, so the block's bit is set and Out is not written for it.
        const __m256i hi =
            TruncClamp(_mm512_mul_pd(_mm512_add_pd(bin, _mm512_set1_pd(0.9)), scale), top);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(hi, lo))) != 0) {
            left |= 1u << (j / 8);
            continue;
        }
        // At the top the last row bin; below half a bin the nearest; else between two.
        const __m256i end = _mm256_cmpgt_epi32(_mm256_add_epi32(lo, _mm256_set1_epi32(1)), last);
        const __m256i first = _mm256_blendv_epi8(lo, last, end);
        const __m256i second =
            _mm256_blendv_epi8(_mm256_add_epi32(lo, _mm256_set1_epi32(1)), last, end);
        // Float gathers with scale 4, every lane enabled.
        const __m256 a0 = _mm256_mask_i32gather_ps(none, in.RowA, first, all, 4);
        const __m256 a1 = _mm256_mask_i32gather_ps(none, in.RowA, second, all, 4);
        const __m256 b0 = _mm256_mask_i32gather_ps(none, in.RowB, first, all, 4);
        const __m256 b1 = _mm256_mask_i32gather_ps(none, in.RowB, second, all, 4);
        // The fraction between lo and lo + 1, computed in double and rounded to float once.
        const __m256 f = _mm512_maskz_cvtpd_ps(0xFF, _mm512_sub_pd(x, ToDouble(lo)));
        const __mmask8 small = _mm512_cmp_pd_mask(x, _mm512_set1_pd(0.5), _CMP_LT_OQ);
        const __m256i bit = _mm256_sllv_epi32(_mm256_set1_epi32(1), step);
        // Turns the 8-bit mask into full lanes: lane l tests bit 1 << l of the broadcast mask.
        const __m256 below = _mm256_castsi256_ps(
            _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(small), bit), bit));
        // Where the row's end is hit or x < 0.5, the first bin is taken alone. With Scale 0.25,
        // bin 1 gives x = 0.25 and reads RowA[0] alone; bin 6 gives x = 1.5, so f = 0.5 and the
        // result is half of RowA[1] plus half of RowA[2].
        const __m256 keep = _mm256_or_ps(_mm256_castsi256_ps(end), below);
        const __m256 rest = _mm256_sub_ps(one, f);
        const __m256 va = _mm256_blendv_ps(
            _mm256_add_ps(_mm256_mul_ps(a0, rest), _mm256_mul_ps(a1, f)), a0, keep);
        const __m256 vb = _mm256_blendv_ps(
            _mm256_add_ps(_mm256_mul_ps(b0, rest), _mm256_mul_ps(b1, f)), b0, keep);
        // Out = va × W0 + vb × W1 for eight bins.
        _mm256_storeu_ps(in.Out + j, _mm256_add_ps(_mm256_mul_ps(va, w0), _mm256_mul_ps(vb, w1)));
    }
    return left;
}

// FastExp2 on sixteen lanes, operation for operation.
inline __m512 Exp2(__m512 x)
{
    const __m512 lo = _mm512_set1_ps(-126.0f);
    const __m512 hi = _mm512_set1_ps(126.0f);
    // NaN lanes are remembered, computed as 0 below and returned unchanged at the end.
    const __mmask16 nan = _mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q);
    // Inputs are clamped to -126 .. 126 so that 2^n stays a normal float.
    __m512 c = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, lo, _CMP_LT_OQ), x, lo);
    c = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(c, hi, _CMP_GT_OQ), c, hi);
    c = _mm512_mask_blend_ps(nan, c, _mm512_setzero_ps());
    // The masked forms, whole masks: the unmasked ones start from an undefined vector.
    const __m512 t = _mm512_add_ps(c, _mm512_set1_ps(0.5f));
    __m512i n = _mm512_maskz_cvttps_epi32(0xFFFF, t);
    __m512 whole = _mm512_maskz_cvtepi32_ps(0xFFFF, n);
    const __mmask16 above = _mm512_cmp_ps_mask(whole, t, _CMP_GT_OQ);
    n = _mm512_mask_sub_epi32(n, above, n, _mm512_set1_epi32(1));
    whole = _mm512_mask_sub_ps(whole, above, whole, _mm512_set1_ps(1.0f));
    const __m512 f = _mm512_sub_ps(c, whole);
    // A polynomial in f evaluated Horner-style, with a separate multiply and add per step.
    __m512 p = _mm512_set1_ps(1.535336188319500e-4f);
    p = _mm512_add_ps(_mm512_mul_ps(p, f), _mm512_set1_ps(1.339887440266574e-3f));
    p = _mm512_add_ps(_mm512_mul_ps(p, f), _mm512_set1_ps(9.618437357674640e-3f));
    p = _mm512_add_ps(_mm512_mul_ps(p, f), _mm512_set1_ps(5.550332471162809e-2f));
    p = _mm512_add_ps(_mm512_mul_ps(p, f), _mm512_set1_ps(2.402264791363012e-1f));
    p = _mm512_add_ps(_mm512_mul_ps(p, f), _mm512_set1_ps(6.931472028550421e-1f));
    p = _mm512_add_ps(_mm512_mul_ps(p, f), _mm512_set1_ps(1.0f));
    // Placing n + 127 in the exponent field (bit 23 up) gives 2^n exactly: n in -126 .. 126 yields
    // exponents 1 .. 253.
    const __m512i bits =
        _mm512_maskz_slli_epi32(0xFFFF, _mm512_add_epi32(n, _mm512_set1_epi32(127)), 23);
    const __m512 result = _mm512_mul_ps(p, _mm512_castsi512_ps(bits));
    return _mm512_mask_blend_ps(nan, result, x);
}

// For each bin, magnitude = Residual × 10^(5 × Change), or Residual as is where Change is exactly
// 0. Memory then moves toward the magnitude by the fraction Blur, and the result goes to both
// Memory and Spectrum. Count must be a multiple of 16, which the caller checks.
inline void BlurBins(const NoiseBlur& in)
{
    const __m512 five = _mm512_set1_ps(5.0f);
    const __m512 log2Of10 = _mm512_set1_ps(kLog2Of10);
    const __m512 blur = _mm512_set1_ps(in.Blur);
    for (int j = 0; j < in.Count; j += 16) {
        const __m512 L = _mm512_loadu_ps(in.Change + j);
        const __m512 r = _mm512_loadu_ps(in.Residual + j);
        // Multiplying 5L by log2 10 makes Exp2 give 10^(5L), so L = 0.2 scales r by 10.
        const __m512 scaled =
            _mm512_mul_ps(Exp2(_mm512_mul_ps(_mm512_mul_ps(five, L), log2Of10)), r);
        const __m512 magnitude =
            _mm512_mask_blend_ps(_mm512_cmp_ps_mask(L, _mm512_setzero_ps(), _CMP_EQ_OQ), scaled, r);
        const __m512 memory = _mm512_loadu_ps(in.Memory + j);
        // Memory 4, magnitude 8 and Blur 0.25 give 4 + 4 × 0.25 = 5.
        const __m512 blurred =
            _mm512_add_ps(memory, _mm512_mul_ps(_mm512_sub_ps(magnitude, memory), blur));
        _mm512_storeu_ps(in.Memory + j, blurred);
        _mm512_storeu_ps(in.Spectrum + j, blurred);
    }
}
} // namespace partials_avx512
TESSARAN_TARGET_END()
#endif
} // namespace

void ShapeVoicePartials(EKernelPath path, const PartialShaping& in)
{
    // A requested path the processor lacks falls through to the next narrower one, down to the
    // portable path; builds without x86 vectors have only the portable path.
    switch (path) {
#if defined(TESSARAN_VECTOR_X86)
    case EKernelPath::Vector16:
        if (KernelPathAvailable(EKernelPath::Vector16))
            return partials_avx512::ShapePartials(in);
        [[fallthrough]];
    case EKernelPath::Vector8:
        if (KernelPathAvailable(EKernelPath::Vector8))
            return partials_avx2::ShapePartials(in);
        [[fallthrough]];
#endif
    default: return partials_portable::ShapePartials(in);
    }
}

int ListVoicePartials(EKernelPath path, const PartialListing& in, const ListTarget& out)
{
    // With Last below 1 no path runs, and the fill is returned unchanged.
    if (in.Last < 1)
        return out.Fill;
    switch (path) {
#if defined(TESSARAN_VECTOR_X86)
    case EKernelPath::Vector16:
        if (KernelPathAvailable(EKernelPath::Vector16))
            return partials_avx512::ListPartials(in, out);
        [[fallthrough]];
    case EKernelPath::Vector8:
        if (KernelPathAvailable(EKernelPath::Vector8))
            return partials_avx2::ListPartials(in, out);
        [[fallthrough]];
#endif
    default: return partials_portable::ListPartials(in, out);
    }
}

int ShapeAndListVoicePartials(EKernelPath path, const PartialShaping& shaping,
                              const PartialListing& in, const ListTarget& out)
{
    // The listing reads its pitch, level and pan rows from the shaping's outputs, so it sees what
    // the shaping has just written.
    PartialListing rows = in;
    rows.Pitch = shaping.PartialPitch;
    rows.Level = shaping.PartialLevel;
    rows.Pan = shaping.PartialPan;
#if defined(TESSARAN_VECTOR_X86)
    // The fused AVX-512 pass, with truncation in each instruction, runs only when the shaping's
    // Count exceeds Last; otherwise shaping and listing run one after the other.
    if (path == EKernelPath::Vector16 && KernelPathAvailable(EKernelPath::Vector16) &&
        in.Last < shaping.Count)
        return partials_avx512::ShapeAndListPartials<partials_avx512::TruncatingOps>(shaping, rows,
                                                                                     out);
#endif
    {
        // The truncating mode covers the shaping only, because this block ends before the listing
        // runs.
        const ScopedRoundingMode truncation(RoundingMode::TowardZero);
        ShapeVoicePartials(path, shaping);
    }
    return ListVoicePartials(path, rows, out);
}

uint32_t ReadResidualBands(EKernelPath path, const ResidualBands& in)
{
    // One bit per block of eight bins: Count 40 gives five blocks, 0x1F, and a Count of 256 or
    // more gives all 32 bits.
    const uint32_t every = in.Count >= 256 ? ~0u : (1u << (in.Count / 8)) - 1u;
#if defined(TESSARAN_VECTOR_X86)
    if (path == EKernelPath::Vector16 && KernelPathAvailable(EKernelPath::Vector16))
        return partials_avx512::ReadBands(in) & every;
#endif
    (void)path;
    // Without the AVX-512 reader, every block is reported as not read.
    return every;
}

void BlurNoiseBins(EKernelPath path, const NoiseBlur& in)
{
#if defined(TESSARAN_VECTOR_X86)
    if (path == EKernelPath::Vector16 && KernelPathAvailable(EKernelPath::Vector16) &&
        in.Count % 16 == 0)
        return partials_avx512::BlurBins(in);
#endif
    (void)path;
    // Four bins per step, with the same arithmetic as BlurBins but using FastExp2.
    for (int j = 0; j + 4 <= in.Count; j += 4) {
        const Float4 L = fvec::Load<Float4>(in.Change + j);
        const Float4 r = fvec::Load<Float4>(in.Residual + j);
        // Lanes where L is exactly 0 take r unscaled.
        const Float4 magnitude =
            L == fvec::Set<Float4>(0.0f)
                ? r
                : FastExp2(fvec::Set<Float4>(5.0f) * L * fvec::Set<Float4>(kLog2Of10)) * r;
        const Float4 memory = fvec::Load<Float4>(in.Memory + j);
        const Float4 blurred = memory + (magnitude - memory) * fvec::Set<Float4>(in.Blur);
        fvec::Store(in.Memory + j, blurred);
        fvec::Store(in.Spectrum + j, blurred);
    }
}
