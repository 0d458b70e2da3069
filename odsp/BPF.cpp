// Break-point function evaluation and search.
#include "odsp/BPF.h"

#include "odsp/Storage.h"

#include <algorithm>
#include <cmath>

namespace ODSP {

// mLastIndex and mLastX keep their initial -1 and 0, so the first GetValue bisects the whole
// array.
BPF::BPF(const BPF& other)
    : Component(other), mInterpolation(other.mInterpolation), mPoints(other.mPoints),
      mOrder(other.mOrder), mSpline(other.mSpline), mSplineUpToDate(other.mSplineUpToDate),
      mFirstDerivative(other.mFirstDerivative), mLastDerivative(other.mLastDerivative)
{ }

BPF& BPF::operator=(const BPF& other)
{
    if (this == &other)
        return *this;
    mInterpolation = other.mInterpolation;
    mPoints = other.mPoints;
    mOrder = other.mOrder;
    mSpline = other.mSpline;
    mSplineUpToDate = other.mSplineUpToDate;
    mFirstDerivative = other.mFirstDerivative;
    mLastDerivative = other.mLastDerivative;
    // The copied spline table and its flag stay valid for the copied points; only the search is
    // reset.
    mLastIndex = -1;
    mLastX = 0;
    return *this;
}

void BPF::SetSize(TSize n)
{
    mPoints.Resize(n);
    mPoints.SetSize(std::max<TSize>(n, 0));
    // The remembered index may now lie past the end, and the spline table no longer matches the
    // points.
    ResetSearch();
}

void BPF::ResetSearch()
{
    mLastIndex = -1;
    mLastX = 0;
    mSplineUpToDate = false;
}

// Keeps X(lo) <= x < X(hi), with lo = -1 and hi = n lying beyond the ends. With x at 0, 1, 2, 3
// and x 1.5: mid 1 sets lo, mid 2 sets hi, giving 1.
TIndex BPF::Bisect(TIndex lo, TIndex hi, TData x) const
{
    while (hi - lo > 1) {
        const TIndex mid = (lo + hi) / 2;
        if (mPoints[mid].GetX() <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

TIndex BPF::FindPosition(TData x, TIndex start) const
{
    const TSize n = mPoints.Size();
    if (n == 0)
        return -1;
    auto X = [&](TIndex i) { return mPoints[i].GetX(); };
    // Without a usable start the whole array is bisected; a result of the last index with x past
    // its x means beyond the range.
    if (start < 0 || start >= n) {
        const TIndex r = Bisect(-1, n, x);
        if (r == n - 1 && x > X(n - 1))
            return -1;
        return r;
    }
    if (x >= X(start)) {
        if (start == n - 1)
            return -1;
        // Probes at start + 1, + 3, + 7, ...; with points at 0..9, start 2 and x 6.5, probes 3 and
        // 5 pass, 9 fails, and Bisect(4, 9) gives 6.
        TIndex good = start;
        TIndex step = 1;
        for (;;) {
            const TIndex probe = start + step;
            if (probe >= n) {
                const TIndex r = Bisect(good - 1, n, x);
                return r == n - 1 ? -1 : r;
            }
            if (X(probe) > x)
                return Bisect(good - 1, probe, x);
            good = probe;
            step = 2 * step + 1;
        }
    }
    if (start == 0)
        return -1;
    // good is the nearest probe whose x exceeds x; with points at 0..9, start 8 and x 2.5, probes
    // 7 and 5 exceed it, 1 does not, and Bisect(0, 5) gives 2.
    TIndex good = start;
    TIndex step = 1;
    for (;;) {
        const TIndex probe = start - step;
        if (probe < 0)
            return Bisect(-1, good, x); // -1 when x lies below the first point
        if (X(probe) <= x)
            return Bisect(probe - 1, good, x);
        good = probe;
        step = 2 * step + 1;
    }
}

TData BPF::Polynomial(const std::vector<TIndex>& indices, TData x) const
{
    // Neville's scheme, starting from the point nearest to x.
    const std::size_t m = indices.size();
    // c and d start as the y values; indices must hold at least one point.
    std::vector<TData> c(m), d(m);
    std::size_t ns = 0;
    TData nearest = std::fabs(x - mPoints[indices[0]].GetX());
    for (std::size_t i = 0; i < m; ++i) {
        const TData dist = std::fabs(x - mPoints[indices[i]].GetX());
        if (dist < nearest) {
            ns = i;
            nearest = dist;
        }
        c[i] = d[i] = mPoints[indices[i]].GetY();
    }
    TData y = mPoints[indices[ns]].GetY();
    long nsi = static_cast<long>(ns) - 1;
    for (std::size_t col = 1; col < m; ++col) {
        for (std::size_t i = 0; i < m - col; ++i) {
            const TData ho = mPoints[indices[i]].GetX() - x;
            const TData hp = mPoints[indices[i + col]].GetX() - x;
            const TData w = c[i + 1] - d[i];
            TData den = ho - hp;
            if (den == 0)
                return y; // two points at the same x: no better estimate
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        TData dy;
        // Picks c or d so the path through the tableau stays near the nearest point. For (0, 0),
        // (1, 2) at x 0.25: nsi is -1, c[0] becomes 0.5 and y is 0 + 0.5.
        if (2 * (nsi + 1) < static_cast<long>(m - col))
            dy = c[static_cast<std::size_t>(nsi + 1)];
        else
            dy = d[static_cast<std::size_t>(nsi--)];
        y += dy;
    }
    return y;
}

void BPF::UpdateSplineTable()
{
    const TSize n = mPoints.Size();
    // The table is marked current before the early return, so fewer than two points give all
    // zeros.
    mSpline.assign(static_cast<std::size_t>(std::max<TSize>(n, 0)), 0);
    mSplineUpToDate = true;
    if (n < 2)
        return;
    std::vector<TData> u(static_cast<std::size_t>(n), 0);
    auto X = [&](TIndex i) { return mPoints[i].GetX(); };
    auto Y = [&](TIndex i) { return mPoints[i].GetY(); };
    // A value above 0.99e30, as by default, means a natural end with zero second derivative.
    if (mFirstDerivative > 0.99e30f) {
        mSpline[0] = u[0] = 0;
    } else {
        mSpline[0] = -0.5f;
        u[0] = (3.0f / (X(1) - X(0))) * ((Y(1) - Y(0)) / (X(1) - X(0)) - mFirstDerivative);
    }
    // Each step divides by gaps between neighbouring x, so those must differ.
    for (TIndex i = 1; i < n - 1; ++i) {
        const TData sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
        const TData p = sig * mSpline[i - 1] + 2.0f;
        mSpline[i] = (sig - 1.0f) / p;
        u[i] = (Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1));
        u[i] = (6.0f * u[i] / (X(i + 1) - X(i - 1)) - sig * u[i - 1]) / p;
    }
    TData qn = 0, un = 0;
    // Otherwise qn and un stay 0, and the last second derivative comes out 0.
    if (mLastDerivative <= 0.99e30f) {
        qn = 0.5f;
        un = (3.0f / (X(n - 1) - X(n - 2))) *
             (mLastDerivative - (Y(n - 1) - Y(n - 2)) / (X(n - 1) - X(n - 2)));
    }
    mSpline[n - 1] = (un - qn * u[n - 2]) / (qn * mSpline[n - 2] + 1.0f);
    for (TIndex k = n - 2; k >= 0; --k)
        mSpline[k] = mSpline[k] * mSpline[k + 1] + u[k];
}

TData BPF::SplineValue(TData x)
{
    // Also rebuilt when the point count changed without ResetSearch.
    if (!mSplineUpToDate || static_cast<TSize>(mSpline.size()) != mPoints.Size())
        UpdateSplineTable();
    TIndex lo = 0, hi = mPoints.Size() - 1;
    while (hi - lo > 1) {
        const TIndex k = (hi + lo) / 2;
        if (mPoints[k].GetX() > x)
            hi = k;
        else
            lo = k;
    }
    const TData h = mPoints[hi].GetX() - mPoints[lo].GetX();
    if (h == 0)
        return mPoints[lo].GetY();
    // A third of the way from lo gives a = 2/3 and b = 1/3; the cubic term vanishes at both ends.
    const TData a = (mPoints[hi].GetX() - x) / h;
    const TData b = (x - mPoints[lo].GetX()) / h;
    return a * mPoints[lo].GetY() + b * mPoints[hi].GetY() +
           ((a * a * a - a) * mSpline[lo] + (b * b * b - b) * mSpline[hi]) * (h * h) / 6.0f;
}

TData BPF::GetValue(TData x)
{
    const TSize n = mPoints.Size();
    if (n == 0)
        return 0;
    // Moving back in x restarts the forward search from the first point.
    if (mLastX > x)
        mLastIndex = 0;
    const TIndex i = FindPosition(x, mLastIndex);
    // Outside the points the end values hold, and the cache is left as it was.
    if (i == -1)
        return x < mPoints[0].GetX() ? mPoints[0].GetY() : mPoints[n - 1].GetY();
    mLastIndex = i;
    mLastX = x;
    if (mPoints[i].GetX() == x)
        return mPoints[i].GetY();

    auto polynomialOf = [&](TSize order) {
        order = std::min<TSize>(order, n - 1);
        // A window of order + 1 points around i, shifted to fit: n 10, i 8 and order 3 give start
        // min(7, 6) = 6, points 6 to 9.
        const TIndex start = std::min<TIndex>(std::max<TIndex>(i - order / 2, 0), n - order - 1);
        std::vector<TIndex> indices;
        for (TIndex k = start; k <= start + order; ++k)
            indices.push_back(k);
        return Polynomial(indices, x);
    };
    const TIndex start =
        std::min<TIndex>(std::max<TIndex>(i - mOrder / 2, 0), std::max<TIndex>(n - mOrder - 1, 0));
    switch (mInterpolation.GetValue()) {
    case EInterpolation::eStep:
        // For order 1 start equals i, so the y of the last point at or before x holds until the
        // next point.
        return x >= mPoints[start].GetX() || start + 1 >= n ? mPoints[start].GetY()
                                                            : mPoints[start + 1].GetY();
    case EInterpolation::eRound: return mPoints[start].GetY();
    case EInterpolation::eLinear: {
        // i + 1 exists here, since an exact hit on the last point returned above.
        const std::vector<TIndex> indices =
            mPoints[i].GetX() <= x ? std::vector<TIndex>{i, i + 1} : std::vector<TIndex>{i - 1, i};
        return Polynomial(indices, x);
    }
    case EInterpolation::eSpline: return SplineValue(x);
    case EInterpolation::ePolynomial2: return polynomialOf(2);
    case EInterpolation::ePolynomial3: return polynomialOf(3);
    case EInterpolation::ePolynomial4: return polynomialOf(4);
    case EInterpolation::ePolynomial5: return polynomialOf(5);
    case EInterpolation::ePolynomialn: {
        // At most the first mOrder + 1 points, wherever x lies.
        std::vector<TIndex> indices;
        for (TIndex k = 0; k < std::min<TSize>(mOrder + 1, n); ++k)
            indices.push_back(k);
        return Polynomial(indices, x);
    }
    default: return 0;
    }
}

// The interpolation, then the points.
void BPF::WriteTo(Storage& storage) const
{
    // Order and end derivatives are not written, nor read back below.
    storage.Store(
        XMLComponentAdapter(const_cast<EInterpolation&>(mInterpolation), "Interpolation"));
    storage.Store(XMLComponentAdapter(const_cast<Array<Point>&>(mPoints), "Points"));
}

void BPF::ReadFrom(Storage& storage)
{
    XMLComponentAdapter interpolation(mInterpolation, "Interpolation");
    storage.Load(interpolation);
    XMLComponentAdapter points(mPoints, "Points");
    storage.Load(points);
    // Loaded points invalidate the remembered position and the spline table.
    ResetSearch();
}

} // namespace ODSP
