// Piecewise-linear lookup tables: the segment layout, the two builders and the evaluation rule.
//
// A table of n segments over the grid x0, x0 + h, ..., x0 + n*h holds one (slope, intercept) pair
// per segment; segment i serves positions in [x0 + i*h, x0 + (i+1)*h) and its value at a position
// X is X * slope + intercept. Building runs outside the audio path; evaluation is one multiply,
// one add and an index clamp, allocation-free, callable from any thread once the table is built.
#pragma once

#include "engine/FloatVector.h"

struct TLSegment
{
    float slope;
    float intercept;
};

class CTLBase
{
public:
    virtual ~CTLBase() = default;

    // Every segment i interpolates from f(i) to f(i + 1); f receives the grid index.
    template <typename F>
    static void BuildTable(F&& f, TLSegment* table, int n, double x0, double h)
    {
        double v0 = f(0);
        for (int i = 0; i < n; ++i) {
            const double v1 = f(i + 1);
            SetLine(table[i], v0, v1, x0 + i * h, h);
            v0 = v1;
        }
    }

    // Segment 0 is the constant f(x0), segment n - 1 the constant f(x0 + n*h); the segments in
    // between interpolate; f receives the grid position.
    template <typename F>
    static void BuildTableFlatEnds(F&& f, TLSegment* table, int n, double x0, double h)
    {
        double xi = x0;
        double v0 = f(x0);
        for (int i = 0; i < n; ++i) {
            const double x1 = xi + h;
            const double v1 = f(x1);
            if (i == 0)
                table[i] = {0.0f, static_cast<float>(v0)};
            else if (i == n - 1)
                table[i] = {0.0f, static_cast<float>(v1)};
            else
                SetLine(table[i], v0, v1, xi, h);
            xi = x1;
            v0 = v1;
        }
    }

    // Index clamped to 0..n-1 from trunc(X) (NaN and negative positions take segment 0).
    static int SegmentIndex(float X, int n)
    {
        if (!(X > 0.0f))
            return 0;
        if (X >= static_cast<float>(n))
            return n - 1;
        return static_cast<int>(X);
    }

    // The value of a table at position X (already scaled to the grid).
    static float Evaluate(const TLSegment* table, int n, float X)
    {
        const TLSegment& s = table[SegmentIndex(X, n)];
        return X * s.slope + s.intercept;
    }
    // The same at four positions, lane by lane, with the same segments and arithmetic.
    static Float4 Evaluate(const TLSegment* table, int n, Float4 X)
    {
        const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const Float4 top = fvec::Set<Float4>(static_cast<float>(n));
        const Int4 beyond = X >= top;
        // Only positions in 0..n are converted (NaN and negatives take 0, as SegmentIndex does).
        Float4 inside = X > zero ? X : zero;
        inside = beyond ? zero : inside;
        Int4 i = __builtin_convertvector(inside, Int4);
        i = beyond ? Int4{n - 1, n - 1, n - 1, n - 1} : i;
        const Float4 slope = {table[i[0]].slope, table[i[1]].slope, table[i[2]].slope,
                              table[i[3]].slope};
        const Float4 intercept = {table[i[0]].intercept, table[i[1]].intercept,
                                  table[i[2]].intercept, table[i[3]].intercept};
        return X * slope + intercept;
    }

private:
    // The straight line through (xi, v0) and (xi + h, v1). The intercept is formed from the
    // stored (rounded) slope so that the line meets v0 at xi as exactly as a float allows.
    static void SetLine(TLSegment& s, double v0, double v1, double xi, double h)
    {
        s.slope = static_cast<float>((v1 - v0) / h);
        s.intercept = static_cast<float>(v0 - static_cast<double>(s.slope) * xi);
    }
};
