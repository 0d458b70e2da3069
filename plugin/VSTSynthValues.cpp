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
    return m_parameters.GetMixNormalized(MixType(index), MixPart(index));
}

void CVSTSynth::getMixText(VstInt32 index, char* text)
{
    CopyValueText(text, m_parameters.GetMixDisplay(MixType(index), MixPart(index)));
}

void CVSTSynth::setMixValue(VstInt32 index, float value)
{
    const uint32_t type = MixType(index);
    // A new voice count reallocates the voices the audio thread plays: no block may run
    // meanwhile. A plug-in that was muted before stays muted.
    const bool voiceCount = type == static_cast<uint32_t>(kMixVoices);
    const bool wasMuted = IsMuted();
    if (voiceCount)
        Mute();
    const bool resetVoices = m_parameters.SetMixParameter(type, MixPart(index), value);
    if (resetVoices && m_midi != nullptr)
        m_midi->AllNotesOff();
    if (voiceCount && !wasMuted)
        Unmute();
}

float CVSTSynth::getGlobalValue(VstInt32 index)
{
    return m_parameters.GetGlobalNormalized(static_cast<uint32_t>(index));
}

void CVSTSynth::getGlobalText(VstInt32 index, char* text)
{
    CopyValueText(text, m_parameters.GetGlobalDisplay(static_cast<uint32_t>(index)));
}

void CVSTSynth::setGlobalValue(VstInt32 index, float value)
{
    m_parameters.SetGlobalParameter(static_cast<uint32_t>(index), value);
}

int CVSTSynth::getPartState(int part)
{
    if (part != 0)
        return 0;
    int state = m_programs.GetCurrentPart() == 0 ? 1 : 0;
    if (m_midi != nullptr && m_midi->GetActivity() != 0)
        state += 2;
    return state;
}

void CVSTSynth::selectPart(int n)
{
    if (n <= 0)
        return;
    m_programs.SelectPart(0);
    if (m_editorHost != nullptr) {
        m_editorHost->setCurrentPart(0);
        m_editorHost->refresh();
    }
}
