// The framework's enumerations of spectra, windows, interpolation and phase generation.
#pragma once

#include "odsp/Enum.h"

namespace ODSP {

// Scale of magnitudes.
class EScale : public Enum
{
    ODSP_ENUM_BODY(EScale, 0)
    enum
    {
        eLinear = 0,
        eLog = 1
    };
};

// Window shapes of the window generator.
class EWindowType : public Enum
{
    ODSP_ENUM_BODY(EWindowType, 11)
    enum
    {
        eKaiserBessel17 = 0,
        eKaiserBessel18,
        eKaiserBessel19,
        eKaiserBessel20,
        eKaiserBessel25,
        eKaiserBessel30,
        eKaiserBessel35,
        eBlackmanHarris74,
        eBlackmanHarris62,
        eBlackmanHarris70,
        eBlackmanHarris92,
        eHamming,
        eTriangular,
        eBlackmanHarris92MainLobe,
        eGaussian,
        eBlackmanHarrisLike,
        eSine
    };
};

// Normalisation rules of generated windows.
class EWindowNormalize : public Enum
{
    ODSP_ENUM_BODY(EWindowNormalize, 1)
    enum
    {
        eNone = 0,
        eAnalysis,
        eEnergy,
        eMax
    };
};

// Interpolation of break-point functions.
class EInterpolation : public Enum
{
    ODSP_ENUM_BODY(EInterpolation, 2)
    enum
    {
        eStep = 0,
        eRound,
        eLinear,
        eSpline,
        ePolynomial2,
        ePolynomial3,
        ePolynomial4,
        ePolynomial5,
        ePolynomialn
    };
};

// How resynthesis generates phases.
class EPhaseGeneration : public Enum
{
    ODSP_ENUM_BODY(EPhaseGeneration, 0)
    enum
    {
        eAlign = 0,
        eRandom,
        eContinuation
    };
};

} // namespace ODSP
