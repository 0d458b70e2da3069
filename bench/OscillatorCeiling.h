// The ceiling of the oscillator kernel: the same work per oscillator-sample as the engine's
// kernel (restart from the exact phase every block with k = 2 cos w and two sines, then per sample
// y = k y1 - y2, left += y gl, right += y gr, both gains ramped), written as tight as this
// machine allows and nothing else: plain arrays of oscillators, one oscillator per vector lane,
// the restart vectorised and branch-free, fused multiply-adds, per-lane partial sums folded into
// the four accumulator lanes once per sample at the end. No list, no records, no write-back.
// The benchmarks run it beside the engine's kernel so that every report carries their ratio.
#pragma once

#include <immintrin.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace ceiling {
// Samples per block: the sums rows and both sample loops follow this value, while the phase
// advance of 64 f in both renders is half of it written as a literal.
constexpr int kBlock = 128;

// The oscillators of one block, structure of arrays, padded to whole 16-lane vectors.
struct Oscillators
{
    int count = 0;
    // count rounded up to a multiple of 16, so every kernel load and store covers whole vectors;
    // 20 oscillators give 32.
    int padded = 0;
    // Frequency in half-cycles per sample: the kernels use w = pi f radians per sample, so f = 1
    // is the Nyquist frequency.
    float* f = nullptr;
    // Phase in cycles, kept in [0, 1); each render reads it for the restart and writes back the
    // phase one block later.
    float* phase = nullptr;
    // Left gain, ramped by il each sample and written back after each block; gr and ir do the same
    // for the right channel.
    float* gl = nullptr;
    float* il = nullptr;
    float* gr = nullptr;
    float* ir = nullptr;
    float* sums = nullptr; // kBlock * 32 floats: per sample 16 left, 16 right

    // All six arrays are zeroed, so padding lanes have zero frequency and gains and add nothing;
    // padded * 4 bytes is a multiple of 64, as aligned_alloc requires.
    explicit Oscillators(int n) : count(n), padded((n + 15) / 16 * 16)
    {
        for (float** p : {&f, &phase, &gl, &il, &gr, &ir}) {
            *p = static_cast<float*>(std::aligned_alloc(64, sizeof(float) * padded));
            std::memset(*p, 0, sizeof(float) * padded);
        }
        // sums is not zeroed here because each render clears it first.
        sums = static_cast<float*>(std::aligned_alloc(64, sizeof(float) * kBlock * 32));
    }
    ~Oscillators()
    {
        for (float* p : {f, phase, gl, il, gr, ir, sums})
            std::free(p);
    }
    // Copying is deleted because each object frees its seven arrays, and a copy would free them
    // twice.
    Oscillators(const Oscillators&) = delete;
    Oscillators& operator=(const Oscillators&) = delete;
};

// ---------------------------------------------------------------------------------------------
// AVX-512: four vectors of sixteen oscillators at a time.

#define CEILING_512 __attribute__((target("avx512f"), always_inline)) inline

// Sine by folding a into [-pi/2, pi/2] with sin's symmetries (plus 2 pi below -pi, pi - a above
// pi/2, -pi - a below -pi/2), then an odd polynomial a * p(a^2). For a = 2.5: pi - 2.5 = 0.6416,
// whose sine 0.598 is sin 2.5.
CEILING_512 __m512 Sine512(__m512 a)
{
    const __m512 pi = _mm512_set1_ps(3.14159265f);
    a = _mm512_mask_add_ps(a, _mm512_cmp_ps_mask(a, _mm512_set1_ps(-3.14159265f), _CMP_LT_OQ), a,
                           _mm512_set1_ps(6.28318531f));
    a = _mm512_mask_sub_ps(a, _mm512_cmp_ps_mask(a, _mm512_set1_ps(1.57079633f), _CMP_GT_OQ), pi,
                           a);
    a = _mm512_mask_sub_ps(a, _mm512_cmp_ps_mask(a, _mm512_set1_ps(-1.57079633f), _CMP_LT_OQ),
                           _mm512_set1_ps(-3.14159265f), a);
    const __m512 y = _mm512_mul_ps(a, a);
    __m512 p = _mm512_fmadd_ps(_mm512_set1_ps(-2.39e-8f), y, _mm512_set1_ps(2.7526e-6f));
    p = _mm512_fmadd_ps(p, y, _mm512_set1_ps(-1.98409e-4f));
    p = _mm512_fmadd_ps(p, y, _mm512_set1_ps(0.008333332f));
    p = _mm512_fmadd_ps(p, y, _mm512_set1_ps(-0.16666667f));
    p = _mm512_fmadd_ps(p, y, _mm512_set1_ps(1.0f));
    return _mm512_mul_ps(a, p);
}

// Adds one block of every oscillator into acc, left partial sums in columns 0-3 of each row and
// right in 4-7, and advances phase, gl and gr in o so calls chain block after block; acc is added
// to, never cleared here.
__attribute__((target("avx512f"))) inline void Render512(Oscillators& o, float (*acc)[8])
{
    constexpr int G = 4;
    float(*sums)[32] = reinterpret_cast<float(*)[32]>(o.sums);
    // Clears the per-sample lane sums that every group of vectors then adds into.
    for (int n = 0; n < kBlock; ++n) {
        _mm512_store_ps(sums[n], _mm512_setzero_ps());
        _mm512_store_ps(sums[n] + 16, _mm512_setzero_ps());
    }
    // Groups of up to four vectors (64 oscillators); each vector is its own recurrence,
    // independent of the others.
    for (int first = 0; first < o.padded; first += 16 * G) {
        // Number of the group's vectors inside padded: with padded = 80, the group at 64 has one.
        const int vectors = (o.padded - first) / 16 < G ? (o.padded - first) / 16 : G;
        __m512 k[G], y1[G], y2[G], gl[G], il[G], gr[G], ir[G];
        for (int g = 0; g < G; ++g) {
            // Vectors past the end are zeroed, not loaded: with k, history and gains at zero they
            // add zero, and loading them would read past the arrays.
            if (g >= vectors) {
                k[g] = y1[g] = y2[g] = gl[g] = il[g] = gr[g] = ir[g] = _mm512_setzero_ps();
                continue;
            }
            const int i = first + 16 * g;
            const __m512 f = _mm512_load_ps(o.f + i);
            const __m512 ph = _mm512_load_ps(o.phase + i);
            // The steps that follow compute k = 2 cos w; a w above 3 pi/2 is taken less 2 pi
            // first.
            const __m512 w = _mm512_mul_ps(_mm512_set1_ps(3.14159265f), f);
            const __m512 wr = _mm512_mask_sub_ps(
                w, _mm512_cmp_ps_mask(w, _mm512_set1_ps(4.71238898f), _CMP_GT_OQ), w,
                _mm512_set1_ps(6.28318531f));
            const __mmask16 upper = _mm512_cmp_ps_mask(wr, _mm512_set1_ps(1.57079633f), _CMP_GT_OQ);
            // Cosine is evaluated on x in [-pi/2, pi/2]: -wr where wr <= pi/2, else pi - wr, whose
            // cosine is -cos wr, so those lanes take -2. For f = 0.6: w = 1.885, x = 1.257, cos x
            // = 0.309, k = -0.618.
            const __m512 x = _mm512_mask_sub_ps(_mm512_sub_ps(_mm512_setzero_ps(), wr), upper,
                                                _mm512_set1_ps(3.14159265f), wr);
            const __m512 y = _mm512_mul_ps(x, x);
            __m512 c = _mm512_fmadd_ps(_mm512_set1_ps(-2.605e-7f), y, _mm512_set1_ps(2.47609e-5f));
            c = _mm512_fmadd_ps(c, y, _mm512_set1_ps(-0.0013888397f));
            c = _mm512_fmadd_ps(c, y, _mm512_set1_ps(0.04166664f));
            c = _mm512_fmadd_ps(c, y, _mm512_set1_ps(-0.5f));
            c = _mm512_fmadd_ps(c, y, _mm512_set1_ps(1.0f));
            k[g] = _mm512_mul_ps(
                _mm512_mask_blend_ps(upper, _mm512_set1_ps(2.0f), _mm512_set1_ps(-2.0f)), c);
            // y1 = sin(phi - w) and y2 = sin(phi - 2w) are the two samples before the block, so
            // the first step k y1 - y2 yields sin phi, since sin a = 2 cos w sin(a - w) - sin(a -
            // 2w).
            const __m512 phi = _mm512_mul_ps(_mm512_set1_ps(6.28318531f), ph);
            y1[g] = Sine512(_mm512_sub_ps(phi, w));
            y2[g] = Sine512(_mm512_sub_ps(phi, _mm512_add_ps(w, w)));
            // A block at w = pi f advances 64 f cycles; truncation drops the whole cycles. For ph
            // = 0.3, f = 0.6: next = 38.7, stored phase 0.7.
            const __m512 next = _mm512_fmadd_ps(f, _mm512_set1_ps(64.0f), ph);
            const __m512 whole = _mm512_mask_roundscale_ps(next, 0xFFFF, next,
                                                           _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            _mm512_store_ps(o.phase + i, _mm512_sub_ps(next, whole));
            gl[g] = _mm512_load_ps(o.gl + i);
            il[g] = _mm512_load_ps(o.il + i);
            gr[g] = _mm512_load_ps(o.gr + i);
            ir[g] = _mm512_load_ps(o.ir + i);
        }
        // Two samples per step, the two history vectors taking turns (no register copies).
        for (int n = 0; n < kBlock; n += 2) {
            // Each group loads sample n's row, which holds the earlier groups' sums, adds its own
            // and stores it back.
            __m512 L = _mm512_load_ps(sums[n]);
            __m512 R = _mm512_load_ps(sums[n] + 16);
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                // fmsub gives k y1 - y2 into y2, the older value; the second half writes into y1,
                // so after each pair y1 is again the newer sample, which needs kBlock even.
                y2[g] = _mm512_fmsub_ps(k[g], y1[g], y2[g]);
                // The gain is applied before its ramp, so sample n uses gl + n il.
                L = _mm512_fmadd_ps(y2[g], gl[g], L);
                R = _mm512_fmadd_ps(y2[g], gr[g], R);
                gl[g] = _mm512_add_ps(gl[g], il[g]);
                gr[g] = _mm512_add_ps(gr[g], ir[g]);
            }
            _mm512_store_ps(sums[n], L);
            _mm512_store_ps(sums[n] + 16, R);
            L = _mm512_load_ps(sums[n + 1]);
            R = _mm512_load_ps(sums[n + 1] + 16);
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                y1[g] = _mm512_fmsub_ps(k[g], y2[g], y1[g]);
                L = _mm512_fmadd_ps(y1[g], gl[g], L);
                R = _mm512_fmadd_ps(y1[g], gr[g], R);
                gl[g] = _mm512_add_ps(gl[g], il[g]);
                gr[g] = _mm512_add_ps(gr[g], ir[g]);
            }
            _mm512_store_ps(sums[n + 1], L);
            _mm512_store_ps(sums[n + 1] + 16, R);
        }
        // Only gains are written back, and only for vectors inside padded; y1 and y2 are dropped
        // because the next block restarts from the stored phase.
        for (int g = 0; g < vectors; ++g) {
            _mm512_store_ps(o.gl + first + 16 * g, gl[g]);
            _mm512_store_ps(o.gr + first + 16 * g, gr[g]);
        }
    }
    // Folds each row's 16 left lanes into four by adding its four 128-bit quarters, the same for
    // right, and adds them into acc[n][0..3] and acc[n][4..7].
    for (int n = 0; n < kBlock; ++n) {
        for (int side = 0; side < 2; ++side) {
            const float* s = sums[n] + 16 * side;
            const __m128 four = _mm_add_ps(_mm_add_ps(_mm_load_ps(s), _mm_load_ps(s + 4)),
                                           _mm_add_ps(_mm_load_ps(s + 8), _mm_load_ps(s + 12)));
            _mm_storeu_ps(acc[n] + 4 * side, _mm_add_ps(_mm_loadu_ps(acc[n] + 4 * side), four));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// AVX2 with FMA: two vectors of eight oscillators at a time (sixteen registers).

#define CEILING_256 __attribute__((target("avx2,fma"), always_inline)) inline

// Picks t where mask is set, f elsewhere: blendv takes its second operand in lanes whose sign bit
// is set, which the all-ones lanes from _mm256_cmp_ps have.
CEILING_256 __m256 Select256(__m256 mask, __m256 t, __m256 f)
{
    return _mm256_blendv_ps(f, t, mask);
}

// Same folding and polynomial as Sine512, with blends in place of masked arithmetic.
CEILING_256 __m256 Sine256(__m256 a)
{
    const __m256 pi = _mm256_set1_ps(3.14159265f);
    a = Select256(_mm256_cmp_ps(a, _mm256_set1_ps(-3.14159265f), _CMP_LT_OQ),
                  _mm256_add_ps(a, _mm256_set1_ps(6.28318531f)), a);
    a = Select256(_mm256_cmp_ps(a, _mm256_set1_ps(1.57079633f), _CMP_GT_OQ), _mm256_sub_ps(pi, a),
                  a);
    a = Select256(_mm256_cmp_ps(a, _mm256_set1_ps(-1.57079633f), _CMP_LT_OQ),
                  _mm256_sub_ps(_mm256_set1_ps(-3.14159265f), a), a);
    const __m256 y = _mm256_mul_ps(a, a);
    __m256 p = _mm256_fmadd_ps(_mm256_set1_ps(-2.39e-8f), y, _mm256_set1_ps(2.7526e-6f));
    p = _mm256_fmadd_ps(p, y, _mm256_set1_ps(-1.98409e-4f));
    p = _mm256_fmadd_ps(p, y, _mm256_set1_ps(0.008333332f));
    p = _mm256_fmadd_ps(p, y, _mm256_set1_ps(-0.16666667f));
    p = _mm256_fmadd_ps(p, y, _mm256_set1_ps(1.0f));
    return _mm256_mul_ps(a, p);
}

// The same block as Render512 with two vectors of eight lanes; each sums row uses only its first
// 16 floats, 8 left and 8 right, folded 8 into 4 for acc.
__attribute__((target("avx2,fma"))) inline void Render256(Oscillators& o, float (*acc)[8])
{
    constexpr int G = 2;
    float(*sums)[32] = reinterpret_cast<float(*)[32]>(o.sums);
    for (int n = 0; n < kBlock; ++n) {
        _mm256_store_ps(sums[n], _mm256_setzero_ps());
        _mm256_store_ps(sums[n] + 8, _mm256_setzero_ps());
    }
    // padded is a multiple of 16, so every group here has both of its vectors.
    for (int first = 0; first < o.padded; first += 8 * G) {
        const int vectors = (o.padded - first) / 8 < G ? (o.padded - first) / 8 : G;
        __m256 k[G], y1[G], y2[G], gl[G], il[G], gr[G], ir[G];
        for (int g = 0; g < G; ++g) {
            if (g >= vectors) {
                k[g] = y1[g] = y2[g] = gl[g] = il[g] = gr[g] = ir[g] = _mm256_setzero_ps();
                continue;
            }
            const int i = first + 8 * g;
            const __m256 f = _mm256_load_ps(o.f + i);
            const __m256 ph = _mm256_load_ps(o.phase + i);
            const __m256 w = _mm256_mul_ps(_mm256_set1_ps(3.14159265f), f);
            const __m256 wr = Select256(_mm256_cmp_ps(w, _mm256_set1_ps(4.71238898f), _CMP_GT_OQ),
                                        _mm256_sub_ps(w, _mm256_set1_ps(6.28318531f)), w);
            const __m256 upper = _mm256_cmp_ps(wr, _mm256_set1_ps(1.57079633f), _CMP_GT_OQ);
            const __m256 x = Select256(upper, _mm256_sub_ps(_mm256_set1_ps(3.14159265f), wr),
                                       _mm256_sub_ps(_mm256_setzero_ps(), wr));
            const __m256 y = _mm256_mul_ps(x, x);
            __m256 c = _mm256_fmadd_ps(_mm256_set1_ps(-2.605e-7f), y, _mm256_set1_ps(2.47609e-5f));
            c = _mm256_fmadd_ps(c, y, _mm256_set1_ps(-0.0013888397f));
            c = _mm256_fmadd_ps(c, y, _mm256_set1_ps(0.04166664f));
            c = _mm256_fmadd_ps(c, y, _mm256_set1_ps(-0.5f));
            c = _mm256_fmadd_ps(c, y, _mm256_set1_ps(1.0f));
            // Select256 takes its true value first, so the upper lanes get -2 here.
            k[g] = _mm256_mul_ps(Select256(upper, _mm256_set1_ps(-2.0f), _mm256_set1_ps(2.0f)), c);
            const __m256 phi = _mm256_mul_ps(_mm256_set1_ps(6.28318531f), ph);
            y1[g] = Sine256(_mm256_sub_ps(phi, w));
            y2[g] = Sine256(_mm256_sub_ps(phi, _mm256_add_ps(w, w)));
            const __m256 next = _mm256_fmadd_ps(f, _mm256_set1_ps(64.0f), ph);
            // Truncation toward zero, as roundscale does in Render512.
            const __m256 whole = _mm256_round_ps(next, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            _mm256_store_ps(o.phase + i, _mm256_sub_ps(next, whole));
            gl[g] = _mm256_load_ps(o.gl + i);
            il[g] = _mm256_load_ps(o.il + i);
            gr[g] = _mm256_load_ps(o.gr + i);
            ir[g] = _mm256_load_ps(o.ir + i);
        }
        // Two samples per step, the two history vectors taking turns (no register copies).
        for (int n = 0; n < kBlock; n += 2) {
            __m256 L = _mm256_load_ps(sums[n]);
            __m256 R = _mm256_load_ps(sums[n] + 8);
#pragma GCC unroll 2
            for (int g = 0; g < G; ++g) {
                y2[g] = _mm256_fmsub_ps(k[g], y1[g], y2[g]);
                L = _mm256_fmadd_ps(y2[g], gl[g], L);
                R = _mm256_fmadd_ps(y2[g], gr[g], R);
                gl[g] = _mm256_add_ps(gl[g], il[g]);
                gr[g] = _mm256_add_ps(gr[g], ir[g]);
            }
            _mm256_store_ps(sums[n], L);
            _mm256_store_ps(sums[n] + 8, R);
            L = _mm256_load_ps(sums[n + 1]);
            R = _mm256_load_ps(sums[n + 1] + 8);
#pragma GCC unroll 2
            for (int g = 0; g < G; ++g) {
                y1[g] = _mm256_fmsub_ps(k[g], y2[g], y1[g]);
                L = _mm256_fmadd_ps(y1[g], gl[g], L);
                R = _mm256_fmadd_ps(y1[g], gr[g], R);
                gl[g] = _mm256_add_ps(gl[g], il[g]);
                gr[g] = _mm256_add_ps(gr[g], ir[g]);
            }
            _mm256_store_ps(sums[n + 1], L);
            _mm256_store_ps(sums[n + 1] + 8, R);
        }
        for (int g = 0; g < vectors; ++g) {
            _mm256_store_ps(o.gl + first + 8 * g, gl[g]);
            _mm256_store_ps(o.gr + first + 8 * g, gr[g]);
        }
    }
    for (int n = 0; n < kBlock; ++n) {
        for (int side = 0; side < 2; ++side) {
            const float* s = sums[n] + 8 * side;
            const __m128 four = _mm_add_ps(_mm_load_ps(s), _mm_load_ps(s + 4));
            _mm_storeu_ps(acc[n] + 4 * side, _mm_add_ps(_mm_loadu_ps(acc[n] + 4 * side), four));
        }
    }
}

inline bool Available512()
{
    // Fills the data __builtin_cpu_supports reads, so the check also holds when run before static
    // constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

inline bool Available256()
{
    __builtin_cpu_init();
    // Render256 is compiled for AVX2 and FMA and uses fused multiply-adds, so both features must
    // be present.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
} // namespace ceiling
