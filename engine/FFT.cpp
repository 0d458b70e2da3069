// The split-radix real FFT (Sorensen, Jones, Heideman and Burrus, 1987) in double precision, and
// the FFTW planner lock.
#include "engine/FFT.h"

#include <cmath>

// A function-local static gives every caller the same mutex, built once on first call; the
// language makes that first construction thread-safe.
std::mutex& FftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

void CFFT::RealFFT(double* data, int n)
{
    // Null data, n below 2 or n not a power of two leaves data untouched. For example, n = 6 gives
    // 6 & 5 = 4, which is nonzero, so the call returns.
    if (data == nullptr || n < 2 || (n & (n - 1)) != 0)
        return;

    // The algorithm is stated with indices from 1; X(i) is element i - 1.
    auto X = [data](int i) -> double& { return data[i - 1]; };

    // Bit-reversal permutation.
    int j = 1;
    // j holds the bit-reversed partner of i, both counted from 1. Swapping only when i < j
    // exchanges each pair once. The inner loop adds one to j in reversed bit order; for n = 8, i =
    // 1 takes j from 1 to 5, so 0-based elements 1 and 4 swap next.
    for (int i = 1; i < n; ++i) {
        if (i < j) {
            const double t = X(j);
            X(j) = X(i);
            X(i) = t;
        }
        int k = n / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    // Length-2 butterflies over the blocks the split-radix index map leaves at length 2.
    int is = 1;
    int id = 4;
    do {
        // Each pair becomes its sum and difference in place; is and id step through the blocks
        // that stay at length 2.
        for (int i0 = is; i0 <= n; i0 += id) {
            const double r1 = X(i0);
            X(i0) = r1 + X(i0 + 1);
            X(i0 + 1) = r1 - X(i0 + 1);
        }
        is = 2 * id - 1;
        id = 4 * id;
    } while (is < n);

    // L-shaped butterflies, stage lengths 4, 8, ..., n.
    const double sqrtHalf = 1.0 / std::sqrt(2.0);
    // The angle step e is 2π over the stage length n2. For n2 = 16, e = π/8 and n8 = 2.
    for (int n2 = 4; n2 <= n; n2 *= 2) {
        const int n4 = n2 / 4;
        const int n8 = n2 / 8;
        const double e = 6.283185307179586 / n2;

        is = 0;
        id = n2 * 2;
        do {
            for (int i = is; i < n; i += id) {
                int i1 = i + 1;
                int i2 = i1 + n4;
                int i3 = i2 + n4;
                int i4 = i3 + n4;
                double t1 = X(i4) + X(i3);
                X(i4) = X(i4) - X(i3);
                X(i3) = X(i1) - t1;
                X(i1) = X(i1) + t1;
                // At n2 = 4 there is no midpoint butterfly, since n8 is 0; larger stages also
                // handle the π/4 point with sqrtHalf.
                if (n4 == 1)
                    continue;
                i1 += n8;
                i2 += n8;
                i3 += n8;
                i4 += n8;
                t1 = (X(i3) + X(i4)) * sqrtHalf;
                const double t2 = (X(i3) - X(i4)) * sqrtHalf;
                X(i4) = X(i2) - t1;
                X(i3) = -X(i2) - t1;
                X(i2) = X(i1) - t2;
                X(i1) = X(i1) + t2;
            }
            is = 2 * id - n2;
            id = 4 * id;
        } while (is < n);

        double a = e;
        // While cos and sin are taken, a equals (jj - 1) * e; a advances only afterwards. For n2 =
        // 16, jj = 2 uses angles π/8 and 3π/8.
        for (int jj = 2; jj <= n8; ++jj) {
            const double a3 = 3.0 * a;
            const double cc1 = std::cos(a);
            const double ss1 = std::sin(a);
            const double cc3 = std::cos(a3);
            const double ss3 = std::sin(a3);
            a = jj * e;
            is = 0;
            id = 2 * n2;
            do {
                for (int i = is; i < n; i += id) {
                    const int i1 = i + jj;
                    const int i2 = i1 + n4;
                    const int i3 = i2 + n4;
                    const int i4 = i3 + n4;
                    const int i5 = i + n4 - jj + 2;
                    const int i6 = i5 + n4;
                    const int i7 = i6 + n4;
                    const int i8 = i7 + n4;
                    double t1 = X(i3) * cc1 + X(i7) * ss1;
                    double t2 = X(i7) * cc1 - X(i3) * ss1;
                    double t3 = X(i4) * cc3 + X(i8) * ss3;
                    double t4 = X(i8) * cc3 - X(i4) * ss3;
                    const double t5 = t1 + t3;
                    const double t6 = t2 + t4;
                    t3 = t1 - t3;
                    t4 = t2 - t4;
                    t2 = X(i6) + t6;
                    X(i3) = t6 - X(i6);
                    X(i8) = t2;
                    t2 = X(i2) - t3;
                    X(i7) = -X(i2) - t3;
                    X(i4) = t2;
                    t1 = X(i1) + t5;
                    X(i6) = X(i1) - t5;
                    X(i1) = t1;
                    t1 = X(i5) + t4;
                    X(i5) = X(i5) - t4;
                    X(i2) = t1;
                }
                is = 2 * id - n2;
                id = 4 * id;
            } while (is < n);
        }
    }

    // The whole result is divided by n; n = 8 multiplies every element by 0.125.
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        data[i] *= scale;
}
