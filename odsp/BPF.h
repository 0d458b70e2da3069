// Break-point function: points (x, y) with an interpolation.
#pragma once

#include "odsp/Array.h"
#include "odsp/Enumerations.h"
#include "odsp/Point.h"

namespace ODSP {

class BPF : public Component {
public:
    BPF() = default;
    BPF(const BPF&) = default;
    BPF& operator=(const BPF&) = default;

    EInterpolation& GetInterpolation() { return mInterpolation; }
    const EInterpolation& GetInterpolation() const { return mInterpolation; }
    Array<Point>& GetPointArray() { return mPoints; }
    const Array<Point>& GetPointArray() const { return mPoints; }
    TSize Size() const { return mPoints.Size(); }

    void WriteTo(Storage&) const override {}
    void ReadFrom(Storage&) override {}
    const char* GetClassName() const override { return "BPF"; }

private:
    EInterpolation mInterpolation;
    Array<Point> mPoints;
};

} // namespace ODSP
