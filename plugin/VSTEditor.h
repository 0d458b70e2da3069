// The editor host: the editor window and the value bridge between editor and synthesizer.
// Minimal stand-in until the editor host lands: it owns the wave recorder and registers no
// editor with the effect (so the host sees no editor yet).
#pragma once

#include "platform/vst/AEffEditor.h"
#include "plugin/ProgMsgQueue.h"
#include "plugin/VSTSynth.h"
#include "plugin/WaveIO.h"
#include "tables/IParameter.h"

class CBrowser;

class CVSTEditor : public AEffEditor
{
public:
    explicit CVSTEditor(CVSTSynth* synth) : m_synth(synth) {}
    ~CVSTEditor() override = default;

    CWaveIO& GetWaveRecorder() { return m_recorder; }
    // Program changes received over MIDI, applied by the idle tick.
    CProgMsgQueue& GetProgramMessages() { return m_programMessages; }
    // A full redraw at the next idle tick.
    void Refresh() {}
    // A host value changed: redraw at the next idle tick.
    void NotifyValueChanged() {}
    // The list model a browser control is bound to: for a synthesizer value (kind 0) of the
    // browser group, index 1 the preset browser and 2 the analysis-file browser; null otherwise.
    CBrowser* getBrowser(const CIParameter& parameter)
    {
        if (m_synth == nullptr || parameter.kind != 0 || parameter.group != kParamGroupBrowser)
            return nullptr;
        if (parameter.index == 1)
            return &m_synth->GetPresetBrowser();
        if (parameter.index == 2)
            return &m_synth->GetAnalysisBrowser();
        return nullptr;
    }

private:
    CVSTSynth* m_synth;
    CProgMsgQueue m_programMessages;
    CWaveIO m_recorder;
};
