// Rounding-mode guard and current-mode conversions (this file is built with -frounding-math).
#include "platform/Rounding.h"

#include <cfenv>
#include <cmath>

namespace {

int ToFenv(RoundingMode mode)
{
    switch (mode) {
    case RoundingMode::Down: return FE_DOWNWARD;
    case RoundingMode::Up: return FE_UPWARD;
    case RoundingMode::TowardZero: return FE_TOWARDZERO;
    case RoundingMode::Nearest: break;
    }
    // Nearest breaks out of the switch so that this return also covers any value outside the four
    // named ones.
    return FE_TONEAREST;
}

} // namespace

RoundingMode CurrentRoundingMode()
{
    // Any other answer, including the negative one fegetround gives when the mode cannot be
    // determined, reads as Nearest.
    switch (std::fegetround()) {
    case FE_DOWNWARD: return RoundingMode::Down;
    case FE_UPWARD: return RoundingMode::Up;
    case FE_TOWARDZERO: return RoundingMode::TowardZero;
    default: return RoundingMode::Nearest;
    }
}

// The mode is saved before it is changed, so nested guards restore their modes in reverse order.
ScopedRoundingMode::ScopedRoundingMode(RoundingMode mode) : mSaved(std::fegetround())
{
    std::fesetround(ToFenv(mode));
}

ScopedRoundingMode::~ScopedRoundingMode()
{
    std::fesetround(mSaved);
}

long RoundCurrentMode(double value)
{
    // For example, 2.5 gives 2 under Nearest (ties to even), 3 under Up and 2 under Down.
    return std::lrint(value);
}

long RoundCurrentMode(float value)
{
    return std::lrintf(value);
}

double RoundToWholeCurrentMode(double value)
{
    // Like the lrint path but stays floating point, so values beyond long's range keep their
    // value.
    return std::nearbyint(value);
}

float RoundToWholeCurrentMode(float value)
{
    return std::nearbyintf(value);
}
