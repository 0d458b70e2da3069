// Polar value: magnitude then angle in radians; sum and difference; text form "{mag ang}".
#pragma once

#include "odsp/BoundedAtan2.h"
#include "odsp/Complex.h"

#include <cmath>
#include <type_traits>

namespace ODSP {

template <class T> class PolarTmpl
{
public:
    PolarTmpl() = default;
    PolarTmpl(T mag, T ang) : mMag(mag), mAng(ang) { }
    T Mag() const { return mMag; }
    T Ang() const { return mAng; }
    void SetMag(T v) { mMag = v; }
    void SetAng(T v) { mAng = v; }
    bool operator==(const PolarTmpl&) const = default;

    // A negative magnitude counts as its absolute value at the same angle.
    friend PolarTmpl operator+(const PolarTmpl& a, const PolarTmpl& b)
    {
        return Combine(a, b, T(1));
    }
    friend PolarTmpl operator-(const PolarTmpl& a, const PolarTmpl& b)
    {
        return Combine(a, b, T(-1));
    }

private:
    static PolarTmpl Combine(const PolarTmpl& a, const PolarTmpl& b, T sign)
    {
        const T ma = std::fabs(a.mMag);
        const T mb = std::fabs(b.mMag);
        const T x = ma * std::cos(a.mAng) + sign * (mb * std::cos(b.mAng));
        const T y = ma * std::sin(a.mAng) + sign * (mb * std::sin(b.mAng));
        // A float angle within BoundedAtan2's error: the analysis's residual makes one per bin.
        if constexpr (std::is_same_v<T, float>)
            return PolarTmpl(std::sqrt(y * y + x * x), BoundedAtan2(y, x));
        else
            return PolarTmpl(std::sqrt(y * y + x * x), std::atan2(y, x));
    }

    T mMag = 0;
    T mAng = 0;
};

using Polar = PolarTmpl<TData>;

namespace detail {
// Reads "{a b}" into two numbers; false leaves the caller's value unchanged.
template <class A, class B> bool ReadPair(std::istream& is, A& a, B& b)
{
    if (!ReadOpenBrace(is))
        return false;
    if (!(is >> a) || !(is >> b))
        return false;
    char c;
    return ReadMark(is, c) && c == '}';
}
} // namespace detail

template <class T> std::ostream& operator<<(std::ostream& os, const PolarTmpl<T>& v)
{
    return os << '{' << v.Mag() << ' ' << v.Ang() << '}';
}

template <class T> std::istream& operator>>(std::istream& is, PolarTmpl<T>& v)
{
    T m, a;
    if (detail::ReadPair(is, m, a))
        v = PolarTmpl<T>(m, a);
    return is;
}

} // namespace ODSP
