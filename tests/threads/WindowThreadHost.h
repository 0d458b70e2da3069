// The host of the tests that drive editors from threads of their own: a callback that keeps no
// state (so threads may share it) and answers only the version and the host's name.
#pragma once

#include <cstdio>

#include "platform/vst/AudioEffectX.h"
#include "support/TestSynth.h"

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

// Builds the rig's instance answered by that host, opens it at 44.1 kHz with 512-frame blocks and
// switches it on, as a host does before it opens the editor; false when the entry gave none.
inline bool OpenForWindowThread(TestSynth& rig)
{
    if (!rig.Build(&WindowThreadHost))
        return false;
    rig.Start(44100.0f, 512);
    rig.Resume();
    return true;
}
