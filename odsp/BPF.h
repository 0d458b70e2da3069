// Break-point function: points (x, y) ascending in x, evaluated between the points by an
// interpolation. Evaluation remembers where its last search ended, so increasing x costs a few
// comparisons per call.
#pragma once

#include "odsp/Array.h"
#include "odsp/Enumerations.h"
#include "odsp/Point.h"

#include <vector>

namespace ODSP {

class BPF : public Component
{
public:
    BPF() = default;
    // Copies points, interpolation, order and the spline table; the search cache starts anew.
    BPF(const BPF& other);
    BPF& operator=(const BPF& other);

    EInterpolation& GetInterpolation() { return mInterpolation; }
    const EInterpolation& GetInterpolation() const { return mInterpolation; }
    void SetIntpType(int type) { mInterpolation.SetValue(type); }
    Array<Point>& GetPointArray() { return mPoints; }
    const Array<Point>& GetPointArray() const { return mPoints; }
    TSize Size() const { return mPoints.Size(); }
    // Capacity and size of the point array; new points are (0, 0).
    void SetSize(TSize n);
    void SetValue(TIndex i, TData x, TData y) { mPoints[i] = Point(x, y); }
    TData GetXValue(TIndex i) const { return mPoints[i].GetX(); }
    TData GetValueFromIndex(TIndex i) const { return mPoints[i].GetY(); }
    // Polynomial order used by the polynomial interpolations (1 in a new function).
    void SetOrder(TSize order) { mOrder = order < 1 ? 1 : order; }
    TSize GetOrder() const { return mOrder; }

    // The value at x by the interpolation.
    TData GetValue(TData x);
    // Index of the last point whose x <= the given x, searched from start; -1 below the first
    // point or beyond the last.
    TIndex FindPosition(TData x, TIndex start) const;
    // Forgets the search position; writers of points call it, and it marks the spline table
    // out of date.
    void ResetSearch();
    // Second derivatives for the spline interpolation (natural ends by default).
    void UpdateSplineTable();

    void WriteTo(Storage& storage) const override;
    void ReadFrom(Storage& storage) override;
    const char* GetClassName() const override { return "BPF"; }

private:
    TData Polynomial(const std::vector<TIndex>& indices, TData x) const;
    TData SplineValue(TData x);
    TIndex Bisect(TIndex lo, TIndex hi, TData x) const;

    EInterpolation mInterpolation;
    Array<Point> mPoints;
    TSize mOrder = 1;
    TIndex mLastIndex = -1;
    TData mLastX = 0;
    std::vector<TData> mSpline;
    bool mSplineUpToDate = false;
    TData mFirstDerivative = 1.0e30f;
    TData mLastDerivative = 1.0e30f;
};

} // namespace ODSP
