// The plug-in's exported entry points: VSTPluginMain and its old alias main.
#include <cstring>
#include <new>

#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstEntry.h"

namespace {
// Placeholder until the synthesizer object exists: a silent instrument with two outputs, so the
// library loads in a host and renders silence.
class CPlaceholderSynth : public AudioEffectX {
public:
    explicit CPlaceholderSynth(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 0)
    {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing();
        isSynth();
        setUniqueID(VstFourCC('O', 'T', 'S', 'R'));
    }
    void processReplacing(float** /*inputs*/, float** outputs, VstInt32 sampleFrames) override
    {
        for (int c = 0; c < 2; ++c) {
            if (outputs[c]) {
                std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
            }
        }
    }
    VstInt32 processEvents(VstEvents* /*events*/) override { return 1; }
    bool getEffectName(char* name) override
    {
        VstCopyText(name, "TESSARAN", kVstMaxEffectNameLen - 1);
        return true;
    }
};
} // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new (std::nothrow) CPlaceholderSynth(audioMaster);
}

extern "C" {
__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
}

AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    return VstPluginEntry(audioMaster, createEffectInstance);
}

// Old hosts look the entry up as "main". g++ refuses an extern "C" function called main that
// does not return int, so the alias is a differently named function exported under that name.
extern "C" __attribute__((visibility("default"))) AEffect* TessaranMainAlias(audioMasterCallback audioMaster) __asm__("main");
AEffect* TessaranMainAlias(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
