// The plug-in's entry: version query, then one plug-in object.
#include "platform/vst/VstEntry.h"

AEffect* VstPluginEntry(audioMasterCallback audioMaster, EffectFactory factory)
{
    if (!audioMaster || !factory) {
        return nullptr;
    }
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    AudioEffect* effect = nullptr;
    try {
        effect = factory(audioMaster);
    } catch (...) {
        // No exception may cross into the host (it would end the host's process); an object that
        // cannot be built is no object.
        effect = nullptr;
    }
    return effect ? effect->getAeffect() : nullptr;
}
