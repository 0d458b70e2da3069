// The hosts of the tests that drive the plug-in from threads of their own: callbacks that keep no
// state (so threads may share them) and answer only the version, the host's name and, asked how
// they render, the level they stand for.
#pragma once

#include <cstdio>

#include "platform/vst/AudioEffectX.h"
#include "support/TestSynth.h"

// What every such host answers: `level` to audioMasterGetCurrentProcessLevel, 0 to what it does
// not know.
inline VstIntPtr AnswerAsStatelessHost(VstInt32 opcode, void* ptr, VstInt32 level)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::snprintf(static_cast<char*>(ptr), 64, "%s", "Thread test host");
        return 1;
    case audioMasterGetCurrentProcessLevel: return level;
    default: return 0;
    }
}

// A host that says nothing of how it renders (the editor tests' host).
inline VstIntPtr WindowThreadHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                                  VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    return AnswerAsStatelessHost(opcode, ptr, kVstProcessLevelUnknown);
}

// A host whose audio threads keep up with an audio interface, and which says so.
inline VstIntPtr RealTimeThreadHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                                    VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    return AnswerAsStatelessHost(opcode, ptr, kVstProcessLevelRealtime);
}

// A host that renders faster than real time (an export), and says so.
inline VstIntPtr OfflineThreadHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                                   VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    return AnswerAsStatelessHost(opcode, ptr, kVstProcessLevelOffline);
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
