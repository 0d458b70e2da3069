// The plug-in object's mix, global and part-state values, as the editor's value bridge reads
// and writes them.
#include "plugin/VSTSynth.h"

#include <cstdio>

#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "plugin/VSTEditor.h"

namespace {

void CopyValueText(char* text, const char* source)
{
    if (text != nullptr)
        std::snprintf(text, CVSTEditor::kTextSize, "%s", source != nullptr ? source : "");
}

uint32_t MixType(VstInt32 index)
{
    return static_cast<uint32_t>(index) & 1023u;
}

int MixPart(VstInt32 index)
{
    return index >> 10;
}

} // namespace

float CVSTSynth::getMixValue(VstInt32 index)
{
    return mParameters.GetMixNormalized(MixType(index), MixPart(index));
}

void CVSTSynth::getMixText(VstInt32 index, char* text)
{
    CopyValueText(text, mParameters.GetMixDisplay(MixType(index), MixPart(index)));
}

void CVSTSynth::setMixValue(VstInt32 index, float value)
{
    if (WriteMixValue(index, value) && CPIBase::MixValueResetsVoices(MixType(index)) &&
        mMidi != nullptr)
        mMidi->AllNotesOff();
}

bool CVSTSynth::WriteMixValue(VstInt32 index, float value)
{
    // A new voice count reallocates the voices the audio thread plays: no block may run
    // meanwhile. A plug-in that was muted before stays muted.
    const bool voiceCount = MixType(index) == static_cast<uint32_t>(kMixVoices);
    const bool wasMuted = IsMuted();
    if (voiceCount)
        Mute();
    // Stored at once; converted at once while muted (the voice count), else by the next block.
    const bool written = WriteValue(ValueKind::Mix, index, value);
    if (voiceCount && !wasMuted)
        Unmute();
    return written;
}

float CVSTSynth::getGlobalValue(VstInt32 index)
{
    return mParameters.GetGlobalNormalized(static_cast<uint32_t>(index));
}

void CVSTSynth::getGlobalText(VstInt32 index, char* text)
{
    CopyValueText(text, mParameters.GetGlobalDisplay(static_cast<uint32_t>(index)));
}

void CVSTSynth::setGlobalValue(VstInt32 index, float value)
{
    WriteValue(ValueKind::Global, index, value);
}

int CVSTSynth::getPartState(int part)
{
    if (part != 0)
        return 0;
    int state = mPrograms.GetCurrentPart() == 0 ? 1 : 0;
    if (mMidi != nullptr && mMidi->GetActivity() != 0)
        state += 2;
    return state;
}

void CVSTSynth::selectPart(int n)
{
    if (n <= 0)
        return;
    mPrograms.SelectPart(0);
    if (mEditorHost != nullptr) {
        mEditorHost->setCurrentPart(0);
        mEditorHost->refresh();
    }
}
