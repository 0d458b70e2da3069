// The synth commands that the editor's controls and the file menu reach by number.
#include "plugin/VSTSynth.h"

#include "plugin/VSTEditor.h"

namespace
{
// A control's 0..1 value as the whole number it selects (0..128).
int CommandNumber(float value)
{
    return CPIBase::TruncSaturate(static_cast<double>(value * 128.0f + 0.1f));
}
}  // namespace

void CVSTSynth::setCommandValue(VstInt32 command, float value)
{
    switch (command)
    {
    case 10:    // the part selector
        selectPart(CommandNumber(value));
        break;
    case 100:   // the reverb preset menu
        m_parameters.ApplyReverbPreset(CommandNumber(value));
        break;
    case 129:   // "Open analyzed spectrum from file..."
        m_parameters.OpenSpectrum(m_programs.GetCurrentPart(), 0);
        if (m_editorHost != nullptr)
            m_editorHost->refresh();
        break;
    case 106:   // "Save sound"
        storeCurrentSound();
        break;
    case 128:   // "Randomize": parameter groups of random presets of the browser's list
        m_programs.MergeProgram(&m_presetBrowser);
        setProgram(m_programs.GetCurrentProgram());
        if (m_editorHost != nullptr)
            m_editorHost->refresh();
        break;
    case 166:   // the category selectors take the raw bit mask, not a 0..1 value
    case 167:
    case 168:
    case 169:
    case 170:
        m_presetBrowser.SetCategoryFilter(command - 166,
                                          static_cast<uint32_t>(CPIBase::TruncSaturate(static_cast<double>(value))));
        if (m_editorHost != nullptr)
            m_editorHost->refresh();
        break;
    case 172:   // "Browse sounds"
    case 173:   // "Set categories"
        m_presetBrowser.SetBrowseMode(command == 172);
        if (m_editorHost != nullptr)
            m_editorHost->refresh();
        break;
    default:
        break;
    }
}
