// Literal tables of the framework's enumerations.
#include "odsp/Enumerations.h"

namespace ODSP {

// The table ends at the entry with a null literal, where the lookups in Enum stop, so that entry's
// value 0 is never matched. Values follow EScale's enum, so the default 0 is written as "Linear".
const tEnumValue EScale::sEnumValues[] = {{0, "Linear"}, {1, "Log"}, {0, nullptr}};

// Values 0 to 16 follow the order of EWindowType's enum, so the default 11 (eHamming) is written
// as "Hamming". Reading needs the exact literal, so value 13 is only found from the text with the
// space, "BlackmanHarris92 MainLobe", not from the spelling of its enum name.
const tEnumValue EWindowType::sEnumValues[] = {{0, "KaiserBessel17"},
                                               {1, "KaiserBessel18"},
                                               {2, "KaiserBessel19"},
                                               {3, "KaiserBessel20"},
                                               {4, "KaiserBessel25"},
                                               {5, "KaiserBessel30"},
                                               {6, "KaiserBessel35"},
                                               {7, "BlackmanHarris74"},
                                               {8, "BlackmanHarris62"},
                                               {9, "BlackmanHarris70"},
                                               {10, "BlackmanHarris92"},
                                               {11, "Hamming"},
                                               {12, "Triangular"},
                                               {13, "BlackmanHarris92 MainLobe"},
                                               {14, "Gaussian"},
                                               {15, "BlackmanHarrisLike"},
                                               {16, "Sine"},
                                               {0, nullptr}};

// The literals do not repeat the enum names. For example, eNone is stored as "NoNormalization" and
// eEnergy as "NormalizationForConstantEnergy". The default 1 (eAnalysis) is written as
// "NormalizationForAnalysis".
const tEnumValue EWindowNormalize::sEnumValues[] = {{0, "NoNormalization"},
                                                    {1, "NormalizationForAnalysis"},
                                                    {2, "NormalizationForConstantEnergy"},
                                                    {3, "NormalizationForMaximizingMagnitude"},
                                                    {0, nullptr}};

// The default 2 (eLinear) is written as "Linear". Value 4 (ePolynomial2) is read and written only
// as the literal "2ond_order_Polynomial", character for character, because the match uses strcmp.
const tEnumValue EInterpolation::sEnumValues[] = {{0, "Step"},
                                                  {1, "Round"},
                                                  {2, "Linear"},
                                                  {3, "Spline"},
                                                  {4, "2ond_order_Polynomial"},
                                                  {5, "3rd_order_Polynomial"},
                                                  {6, "4th_order_Polynomial"},
                                                  {7, "5th_order_Polynomial"},
                                                  {8, "nth_order_Polynomial"},
                                                  {0, nullptr}};

// The default 0 (eAlign) is written as "Align", and "Continuation" reads back as 2.
const tEnumValue EPhaseGeneration::sEnumValues[] = {
    {0, "Align"}, {1, "Random"}, {2, "Continuation"}, {0, nullptr}};

} // namespace ODSP
