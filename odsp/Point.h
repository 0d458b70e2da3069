// Point of a break-point function: x then y; text form "{x y}".
#pragma once

#include "odsp/Polar.h"

namespace ODSP {

// A default point is {0 0}; equality compares x and y member by member.
template <class TX, class TY> class PointTmpl
{
public:
    PointTmpl() = default;
    PointTmpl(TX x, TY y) : mX(x), mY(y) { }
    TX GetX() const { return mX; }
    TY GetY() const { return mY; }
    void SetX(TX v) { mX = v; }
    void SetY(TY v) { mY = v; }
    bool operator==(const PointTmpl&) const = default;

private:
    TX mX = 0;
    TY mY = 0;
};

using Point = PointTmpl<TData, TData>;

template <class TX, class TY> std::ostream& operator<<(std::ostream& os, const PointTmpl<TX, TY>& v)
{
    // Writes the same "{x y}" form that operator>> reads back.
    return os << '{' << v.GetX() << ' ' << v.GetY() << '}';
}

template <class TX, class TY> std::istream& operator>>(std::istream& is, PointTmpl<TX, TY>& v)
{
    TX x;
    TY y;
    // When ReadPair fails on a malformed pair, v keeps its old value and only a whole, well-formed
    // pair replaces it.
    if (detail::ReadPair(is, x, y))
        v = PointTmpl<TX, TY>(x, y);
    return is;
}

} // namespace ODSP
