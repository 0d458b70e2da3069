// Coefficient designs of the biquad filter.
#include "engine/BiQuad.h"

#include <cmath>

void CBiQuad::Design(int type, float gainDb, float frequency, float sampleRate, float bandwidth)
{
    if (type < kLowPass || type > kHighShelf)
        return;

    // A corner at or above the Nyquist frequency (the high shelf reaches 16 kHz, above the band
    // at rates below 32 kHz) would wrap w0 past pi, where the designs give an unstable filter:
    // the corner is held just below the Nyquist frequency.
    if (sampleRate > 0.0f && frequency > kHighestCorner * sampleRate)
        frequency = kHighestCorner * sampleRate;
    const float A = static_cast<float>(std::pow(10.0, static_cast<double>(gainDb / 40.0f)));
    const float w0 = static_cast<float>(static_cast<double>(frequency) * 2.0 * 3.14159265358979 /
                                        static_cast<double>(sampleRate));
    const float s = std::sin(w0);
    const float c = std::cos(w0);
    // At 0 Hz and at the Nyquist frequency sin(w0) is 0 and w0 / sin(w0) is not finite; the
    // limit of alpha there is 0, which keeps the coefficients finite instead of NaN.
    const float alpha = s == 0.0f ? 0.0f
                                  : s * static_cast<float>(std::sinh(
                                            static_cast<double>(bandwidth) * 0.34657359027997264 *
                                            static_cast<double>(w0) / static_cast<double>(s)));
    // Shelf slope fixed at 1: beta * sin(w0) = sqrt(2A) * sin(w0).
    const float betaS = std::sqrt(2.0f * A) * s;

    float rb0 = 0.0f, rb1 = 0.0f, rb2 = 0.0f, ra0 = 1.0f, ra1 = 0.0f, ra2 = 0.0f;
    switch (type) {
    case kLowPass:
        rb0 = (1.0f - c) / 2.0f;
        rb1 = 1.0f - c;
        rb2 = (1.0f - c) / 2.0f;
        ra0 = 1.0f + alpha;
        ra1 = -2.0f * c;
        ra2 = 1.0f - alpha;
        break;
    case kHighPass:
        rb0 = (1.0f + c) / 2.0f;
        rb1 = -(1.0f + c);
        rb2 = (1.0f + c) / 2.0f;
        ra0 = 1.0f + alpha;
        ra1 = -2.0f * c;
        ra2 = 1.0f - alpha;
        break;
    case kBandPass:
        rb0 = alpha;
        rb1 = 0.0f;
        rb2 = -alpha;
        ra0 = 1.0f + alpha;
        ra1 = -2.0f * c;
        ra2 = 1.0f - alpha;
        break;
    case kNotch:
        rb0 = 1.0f;
        rb1 = -2.0f * c;
        rb2 = 1.0f;
        ra0 = 1.0f + alpha;
        ra1 = -2.0f * c;
        ra2 = 1.0f - alpha;
        break;
    case kPeaking:
        rb0 = 1.0f + alpha * A;
        rb1 = -2.0f * c;
        rb2 = 1.0f - alpha * A;
        ra0 = 1.0f + alpha / A;
        ra1 = -2.0f * c;
        ra2 = 1.0f - alpha / A;
        break;
    case kLowShelf:
        rb0 = A * ((A + 1.0f) - (A - 1.0f) * c + betaS);
        rb1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c);
        rb2 = A * ((A + 1.0f) - (A - 1.0f) * c - betaS);
        ra0 = (A + 1.0f) + (A - 1.0f) * c + betaS;
        ra1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * c);
        ra2 = (A + 1.0f) + (A - 1.0f) * c - betaS;
        break;
    case kHighShelf:
        rb0 = A * ((A + 1.0f) + (A - 1.0f) * c + betaS);
        rb1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c);
        rb2 = A * ((A + 1.0f) + (A - 1.0f) * c - betaS);
        ra0 = (A + 1.0f) - (A - 1.0f) * c + betaS;
        ra1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c);
        ra2 = (A + 1.0f) - (A - 1.0f) * c - betaS;
        break;
    default: return;
    }
    b0 = rb0 / ra0;
    b1 = rb1 / ra0;
    b2 = rb2 / ra0;
    a1 = ra1 / ra0;
    a2 = ra2 / ra0;
}
