// Four-lane float vectors of the compiler's own for the engine's per-partial and per-bin loops.
//
// Every operation is the plain IEEE operation lane by lane (no fused multiply-add, no
// reassociation), so a loop written over Float4 gives the same bits as the same expression over
// float, in whatever rounding mode the floating-point unit is set to. A loop body written as a
// template over its value type runs on Float4 for the whole vectors and on float for the rest.
#pragma once

#include <cstdint>
#include <cstring>

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

namespace fvec {
template <typename V> struct Lanes;

template <> struct Lanes<float>
{
    static constexpr int kCount = 1;
    static float Load(const float* p) { return *p; }
    static void Store(float* p, float v) { *p = v; }
    static float Set(float x) { return x; }
};

template <> struct Lanes<Float4>
{
    static constexpr int kCount = 4;
    static Float4 Load(const float* p)
    {
        Float4 v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }
    static void Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof(v)); }
    static Float4 Set(float x) { return Float4{x, x, x, x}; }
};

template <typename V> inline V Load(const float* p)
{
    return Lanes<V>::Load(p);
}
template <typename V> inline void Store(float* p, V v)
{
    Lanes<V>::Store(p, v);
}
template <typename V> inline V Set(float x)
{
    return Lanes<V>::Set(x);
}

// Lane-wise choice: where the comparison `m` holds, t, else f.
inline float Select(bool m, float t, float f)
{
    return m ? t : f;
}
inline Float4 Select(Int4 m, Float4 t, Float4 f)
{
    return m ? t : f;
}

// Masks combined lane-wise: a comparison of floats gives bool, of Float4 gives Int4.
inline bool And(bool a, bool b)
{
    return a && b;
}
inline Int4 And(Int4 a, Int4 b)
{
    return a & b;
}
inline bool Or(bool a, bool b)
{
    return a || b;
}
inline Int4 Or(Int4 a, Int4 b)
{
    return a | b;
}
inline bool Not(bool a)
{
    return !a;
}
inline Int4 Not(Int4 a)
{
    return ~a;
}

// The positions k .. k + lanes - 1 as floats.
template <typename V> inline V Index(int k);
template <> inline float Index<float>(int k)
{
    return static_cast<float>(k);
}
template <> inline Float4 Index<Float4>(int k)
{
    const float x = static_cast<float>(k);
    return Float4{x, x + 1.0f, x + 2.0f, x + 3.0f};
}

// Runs body.template operator()<V>(k) for k = first .. end - 1: whole Float4 vectors first, the
// remainder one float at a time. The body touches lanes k .. k + lanes - 1 only.
template <typename Body> inline void ForEach(int first, int end, Body&& body)
{
    int k = first;
    for (; k + 4 <= end; k += 4)
        body.template operator()<Float4>(k);
    for (; k < end; ++k)
        body.template operator()<float>(k);
}
} // namespace fvec
