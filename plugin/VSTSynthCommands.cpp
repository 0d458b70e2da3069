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
    case 100:   // the reverb preset menu
        m_parameters.ApplyReverbPreset(CommandNumber(value));
        break;
    case 129:   // "Open analyzed spectrum from file..."
        m_parameters.OpenSpectrum(m_programs.GetCurrentPart(), 0);
        if (m_editorHost != nullptr)
            m_editorHost->Refresh();
        break;
    default:
        break;
    }
}
