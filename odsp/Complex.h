// Complex value: real part then imaginary part; text form "{re imi}".
#pragma once

#include "odsp/Component.h"

#include <istream>
#include <ostream>

namespace ODSP {

template <class T> class ComplexTmpl
{
public:
    ComplexTmpl() = default;
    ComplexTmpl(T re, T im) : mRe(re), mIm(im) { }
    T Real() const { return mRe; }
    T Imag() const { return mIm; }
    void SetReal(T v) { mRe = v; }
    void SetImag(T v) { mIm = v; }
    bool operator==(const ComplexTmpl&) const = default;

private:
    T mRe = 0;
    T mIm = 0;
};

using Complex = ComplexTmpl<TData>;

namespace detail {
// Skips blanks when the stream skips them, then reads one character.
inline bool ReadMark(std::istream& is, char& c)
{
    if (is.flags() & std::ios_base::skipws)
        is >> std::ws;
    return static_cast<bool>(is.get(c));
}

// Reads the opening brace; anything else is put back and the read ends.
inline bool ReadOpenBrace(std::istream& is)
{
    char c;
    if (!ReadMark(is, c))
        return false;
    if (c != '{') {
        if (is.good())
            is.putback(c);
        return false;
    }
    return true;
}
} // namespace detail

template <class T> std::ostream& operator<<(std::ostream& os, const ComplexTmpl<T>& v)
{
    return os << '{' << v.Real() << ' ' << v.Imag() << "i}";
}

// A malformed text leaves the value unchanged; characters consumed after "{" stay consumed.
template <class T> std::istream& operator>>(std::istream& is, ComplexTmpl<T>& v)
{
    if (!detail::ReadOpenBrace(is))
        return is;
    T re, im;
    if (!(is >> re) || !(is >> im))
        return is;
    char c;
    if (!detail::ReadMark(is, c) || c != 'i')
        return is;
    if (!detail::ReadMark(is, c) || c != '}')
        return is;
    v = ComplexTmpl<T>(re, im);
    return is;
}

} // namespace ODSP
