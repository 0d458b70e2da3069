// The angles of many points at once, four to a vector register.
#include "odsp/BoundedAtan2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ODSP {

#if defined(__SSE2__)
namespace {

// a where the mask is set, else b.
__m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// The scalar form's steps in the same order on four lanes: every operation rounds as its scalar
// twin does, in whatever rounding mode is set, so the angles are the same.
__m128 Atan2x4(__m128 y, __m128 x)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 ax = _mm_andnot_ps(sign, x);
    const __m128 ay = _mm_andnot_ps(sign, y);
    const __m128 high = _mm_max_ps(ax, ay);
    const __m128 low = _mm_min_ps(ax, ay);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 same = _mm_cmpeq_ps(high, low);
    const __m128 ratio =
        Select(same, Select(_mm_cmpeq_ps(high, zero), zero, one), _mm_div_ps(low, high));
    const __m128 upper = _mm_cmpgt_ps(ratio, _mm_set1_ps(0.414213562373095f));
    const __m128 t =
        Select(upper, _mm_div_ps(_mm_sub_ps(ratio, one), _mm_add_ps(ratio, one)), ratio);
    const __m128 z = _mm_mul_ps(t, t);
    __m128 poly =
        _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(8.05374449538e-2f), z), _mm_set1_ps(1.38776856032e-1f));
    poly = _mm_add_ps(_mm_mul_ps(poly, z), _mm_set1_ps(1.99777106478e-1f));
    poly = _mm_sub_ps(_mm_mul_ps(poly, z), _mm_set1_ps(3.33329491539e-1f));
    poly = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(poly, z), t), t);
    __m128 angle = Select(upper, _mm_add_ps(_mm_set1_ps(0.785398163397448f), poly), poly);
    angle = Select(_mm_cmpgt_ps(ay, ax), _mm_sub_ps(_mm_set1_ps(1.57079632679490f), angle), angle);
    // The sign bits of x and y, each spread over its lane.
    const __m128 xNegative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31));
    const __m128 yNegative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(y), 31));
    angle = Select(xNegative, _mm_sub_ps(_mm_set1_ps(3.14159265358979f), angle), angle);
    angle = Select(yNegative, _mm_xor_ps(angle, sign), angle);
    const __m128 nan = _mm_or_ps(_mm_cmpunord_ps(x, x), _mm_cmpunord_ps(y, y));
    return Select(nan, _mm_add_ps(x, y), angle);
}

} // namespace
#endif

void BoundedAtan2(const float* y, const float* x, float* angle, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(angle + i, Atan2x4(_mm_loadu_ps(y + i), _mm_loadu_ps(x + i)));
#endif
    for (; i < n; ++i)
        angle[i] = BoundedAtan2(y[i], x[i]);
}

} // namespace ODSP
