// Lookup tables of the four distortion transfer curves over the driven sample range
// -2048..2048 (full scale at +-2048).
//
// One process-wide object, TLShapes, filled by buildShaperTables once, at the first engine
// construction of the process; read-only after that.
#pragma once

#include "engine/TLBase.h"

class CTLShapes : public CTLBase
{
public:
    static constexpr int kSegments = 4096;
    static constexpr int kCurveCount = 4;
    static constexpr double kGridStart = -2048.0;

    // Curve numbers as the distortion type numbers them.
    enum ECurve
    {
        kDistortion = 0,
        kSoftDistortion = 1,
        kTapeDistortion = 2,
        kTubeDistortion = 3
    };

    // The value of curve c (0..3) at a driven sample X: the segment trunc(X) + 2048, clamped.
    float Shape(int c, float X) const
    {
        int index = 0;
        if (X >= 2048.0f)
            index = kSegments - 1;
        else if (X > -2048.0f)
            index = static_cast<int>(X) + 2048;
        const TLSegment& s = Curves[c][index];
        return X * s.slope + s.intercept;
    }

    TLSegment Curves[kCurveCount][kSegments] = {};
};

extern CTLShapes TLShapes;

// Builds the four curves of TLShapes: soft clip, soft sine, tape and tube Chebyshev sums.
void buildShaperTables();

// Soft clip of x (full scale 2048) with knees kp (positive side) and kn (negative side): linear
// up to the knee, then a parabola that reaches +-1 with zero slope at +-2048. The steeper side is
// scaled so that both sides start with the same slope.
double SoftClip(double x, double kp, double kn);
