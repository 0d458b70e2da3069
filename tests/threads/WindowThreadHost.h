// The host of the tests that drive editors from threads of their own: a callback that keeps no
// state (so threads may share it) and answers only the version and the host's name.
#pragma once

#include <cstdio>

#include "platform/vst/AudioEffectX.h"

inline VstIntPtr WindowThreadHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                                  VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::snprintf(static_cast<char*>(ptr), 64, "%s", "Window thread host");
        return 1;
    default: return 0;
    }
}
