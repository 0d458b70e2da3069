// Polynomial sine and cosine and a table logarithm for the engine's per-block loops.
//
// FastSin takes angles in -3pi/2..3pi/2, FastCos in -pi/2..5pi/2 (one fold brings them into the
// range of the polynomial); FastLog10 truncates the mantissa of its argument to 6 bits. All are
// pure, allocation-free and usable from any thread. CEngine carries member versions
// (FastSinF, FastCosF) that compute the same formulas.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/FloatVector.h"

inline constexpr float kFastPi = 3.14159265358979f;
inline constexpr float kFastHalfPi = 1.57079632679490f;

// Sine: the angle folded into -pi/2..pi/2, then an odd polynomial of degree 11.
inline float FastSin(float x)
{
    if (x > kFastHalfPi)
        x = kFastPi - x;
    if (x < -kFastHalfPi)
        x = -kFastPi - x;
    const float y = x * x;
    return x * (((((-2.39e-8f * y + 2.7526e-6f) * y - 1.98409e-4f) * y + 0.008333332f) * y -
                 0.16666667f) *
                    y +
                1.0f);
}

// Cosine: the angle folded into -pi/2..pi/2 (with a sign), then an even polynomial of degree 10.
inline float FastCos(float x)
{
    if (x > 3.0f * kFastHalfPi)
        x = x - 2.0f * kFastPi;
    float s = 1.0f;
    float a = x;
    if (x > kFastHalfPi) {
        s = -1.0f;
        a = kFastPi - x;
    }
    const float y = a * a;
    return s *
           (((((-2.605e-7f * y + 2.47609e-5f) * y - 0.0013888397f) * y + 0.04166664f) * y - 0.5f) *
                y +
            1.0f);
}

// log10(1 + i/64), i = 0..63: the mantissa part of FastLog10.
inline constexpr float kFastLog10Table[64] = {
    0.000000000e+00f, 6.733382659e-03f, 1.336396156e-02f, 1.989482872e-02f, 2.632893872e-02f,
    3.266911675e-02f, 3.891806603e-02f, 4.507837474e-02f, 5.115252245e-02f, 5.714288614e-02f,
    6.305174575e-02f, 6.888128941e-02f, 7.463361830e-02f, 8.031075119e-02f, 8.591462871e-02f,
    9.144711731e-02f, 9.691001301e-02f, 1.023050449e-01f, 1.076338784e-01f, 1.128981184e-01f,
    1.180993121e-01f, 1.232389517e-01f, 1.283184773e-01f, 1.333392786e-01f, 1.383026982e-01f,
    1.432100327e-01f, 1.480625355e-01f, 1.528614183e-01f, 1.576078534e-01f, 1.623029746e-01f,
    1.669478796e-01f, 1.715436313e-01f, 1.760912591e-01f, 1.805917603e-01f, 1.850461017e-01f,
    1.894552206e-01f, 1.938200260e-01f, 1.981413998e-01f, 2.024201978e-01f, 2.066572507e-01f,
    2.108533653e-01f, 2.150093251e-01f, 2.191258913e-01f, 2.232038037e-01f, 2.272437815e-01f,
    2.312465240e-01f, 2.352127112e-01f, 2.391430048e-01f, 2.430380487e-01f, 2.468984695e-01f,
    2.507248774e-01f, 2.545178664e-01f, 2.582780152e-01f, 2.620058878e-01f, 2.657020333e-01f,
    2.693669874e-01f, 2.730012721e-01f, 2.766053963e-01f, 2.801798567e-01f, 2.837251375e-01f,
    2.872417112e-01f, 2.907300390e-01f, 2.941905711e-01f, 2.976237470e-01f};
static_assert(sizeof(kFastLog10Table) / sizeof(kFastLog10Table[0]) == 64);

// Base-10 logarithm of |x| with the mantissa truncated to its top 6 bits: exponent * log10(2)
// plus the table entry. The sign bit is masked off with the exponent, so -x gives the value of
// x; 0 gives -127 * log10(2).
inline float FastLog10(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int e = static_cast<int>((bits >> 23) & 0xFFu) - 127;
    const uint32_t i = (bits >> 17) & 0x3Fu;
    return static_cast<float>(e) * 0.30103f + kFastLog10Table[i];
}

// 2^x in four lanes for the per-bin loops: x = n + f with n = round(x), f in -0.5..0.5, 2^f by a
// polynomial of degree 6 (relative error below 2e-7, against 6e-8 for the C runtime's exp2f),
// 2^n by the exponent field. x is limited to -126..126; NaN gives NaN.
inline Float4 FastExp2(Float4 x)
{
    const Float4 lo = fvec::Set<Float4>(-126.0f);
    const Float4 hi = fvec::Set<Float4>(126.0f);
    const Int4 nan = x != x;
    Float4 c = x < lo ? lo : x;
    c = c > hi ? hi : c;
    c = nan ? fvec::Set<Float4>(0.0f) : c;
    // Nearest whole number: truncation of c + 0.5, one down where that rounded up a negative.
    const Float4 t = c + fvec::Set<Float4>(0.5f);
    Int4 n = __builtin_convertvector(t, Int4);
    Float4 whole = __builtin_convertvector(n, Float4);
    const Int4 above = whole > t;
    n = above ? n - 1 : n;
    whole = above ? whole - fvec::Set<Float4>(1.0f) : whole;
    const Float4 f = c - whole;
    Float4 p = fvec::Set<Float4>(1.535336188319500e-4f);
    p = p * f + fvec::Set<Float4>(1.339887440266574e-3f);
    p = p * f + fvec::Set<Float4>(9.618437357674640e-3f);
    p = p * f + fvec::Set<Float4>(5.550332471162809e-2f);
    p = p * f + fvec::Set<Float4>(2.402264791363012e-1f);
    p = p * f + fvec::Set<Float4>(6.931472028550421e-1f);
    p = p * f + fvec::Set<Float4>(1.0f);
    const Int4 bits = (n + 127) << 23;
    const Float4 result = p * reinterpret_cast<Float4>(bits);
    return nan ? x : result;
}
