// The engine state record: construction and reset.
#include "engine/EngineData.h"

#include "engine/ParamNames.h"

#include <cstring>

CEngineData::CEngineData()
{
    // Every word zero (the record is plain 32-bit words), then the exceptions.
    std::memset(static_cast<void*>(&VoiceCount), 0,
                reinterpret_cast<const char*>(&SilentOscillator + 1) -
                    reinterpret_cast<const char*>(&VoiceCount));
    // Every partial level starts at -1 (silence) and every voice slot starts free; the memset
    // above leaves all of these at zero.
    for (int v = 0; v < kEngineVoices; ++v) {
        for (float& level : Voices[v].PartialLevel)
            level = -1.0f;
        VoiceState[v] = kVoiceFree;
    }
}

CEngineData::~CEngineData() = default;

void CEngineData::Reset()
{
    BlockCounter = 0;
    ResetBlocks = 0;
    for (int i = 0; i < 16; ++i) {
        GlobalTargets[i] = 0.0f;
        // Zeroed through the integer member, so integer slots also start at 0.
        GlobalValues[i].i = 0;
    }
    GlobalTargets[kGlobalMaster] = 1.0f;
    GlobalTargets[kGlobalPan] = 0.5f;
    GlobalTargets[kGlobalReverb] = 0.78f;

    for (int p = 0; p < kEngineParts; ++p) {
        for (float& t : MixTargets[p])
            t = 0.0f;
        for (EngineWord& w : MixValues[p])
            w.i = 0;
        MixTargets[p][kMixLevel] = 1.0f;
        MixTargets[p][kMixPan] = 0.5f;
    }

    // Reset sets the smoothing coefficient to 1.0; control updates set it to 0.05.
    SmoothingCoefficient() = 1.0f;
    VoiceCount = 1;
    for (int32_t& part : VoicePart)
        part = 0;
    // Slot 0 holding 0 marks part 0 as having voices; VoiceCount is 1 and every voice belongs to
    // part 0.
    PartSlot[0] = 0;

    for (int p = 0; p < kEngineParts; ++p) {
        for (int k = 0; k < kPartParamCount; ++k) {
            TargetRow[p][k].i = 0;
            ValueRow[p][k].i = 0;
        }
        MixValues[p][kMixChannel].i = p;
        MixValues[p][kMixVoices].i = 4;
    }

    // This also clears the -1 partial levels set at construction; VoiceState is left as it is.
    std::memset(static_cast<void*>(Voices), 0, sizeof(Voices));
    std::memset(static_cast<void*>(OscillatorBank), 0, sizeof(OscillatorBank));

    // Both gains and their increments are zero, so padding entries add nothing.
    SilentOscillator = OscillatorRecord{0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}};
}
