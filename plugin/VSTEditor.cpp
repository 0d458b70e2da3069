// The editor host: opening and closing the editor window, the idle tick and the value bridge.
#include "plugin/VSTEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "engine/PIBase.h"
#include "editor/EditorObjectClasses.h"
#include "gui/GUIHead.h"
#include "gui/VirtualKeys.h"
#include "plugin/VSTSynth.h"
#include "tables/IParameter.h"

namespace {

// The virtual-key code and the character of a key as hosts forward it: the host's key code
// (VstVirtualKey) for keys without text, else the character.
void TranslateHostKey(const VstKeyCode& code, uint32_t& key, char& character)
{
    static constexpr uint32_t kHostKeys[] = {0,
                                             kVKBack,
                                             kVKTab,
                                             0 /*clear*/,
                                             kVKReturn,
                                             0 /*pause*/,
                                             kVKEscape,
                                             kVKSpace,
                                             kVKPageDown /*next*/,
                                             kVKEnd,
                                             kVKHome,
                                             kVKLeft,
                                             kVKUp,
                                             kVKRight,
                                             kVKDown,
                                             kVKPageUp,
                                             kVKPageDown,
                                             0 /*select*/,
                                             0 /*print*/,
                                             kVKReturn /*enter*/,
                                             0 /*snapshot*/,
                                             kVKInsert,
                                             kVKDelete,
                                             0 /*help*/,
                                             kVKNumpad0,
                                             kVKNumpad0 + 1,
                                             kVKNumpad0 + 2,
                                             kVKNumpad0 + 3,
                                             kVKNumpad0 + 4,
                                             kVKNumpad0 + 5,
                                             kVKNumpad0 + 6,
                                             kVKNumpad0 + 7,
                                             kVKNumpad0 + 8,
                                             kVKNumpad0 + 9,
                                             kVKMultiply,
                                             kVKAdd,
                                             kVKSeparator,
                                             kVKSubtract,
                                             kVKDecimal,
                                             kVKDivide,
                                             kVKF1,
                                             kVKF1 + 1,
                                             kVKF1 + 2,
                                             kVKF1 + 3,
                                             kVKF1 + 4,
                                             kVKF1 + 5,
                                             kVKF1 + 6,
                                             kVKF1 + 7,
                                             kVKF1 + 8,
                                             kVKF1 + 9,
                                             kVKF1 + 10,
                                             kVKF1 + 11,
                                             0 /*num lock*/,
                                             0 /*scroll lock*/,
                                             kVKShift,
                                             kVKControl,
                                             kVKMenu,
                                             kVKPlus /*equals*/};
    key = 0;
    character = 0;
    if (code.virt != 0) {
        if (code.virt < std::size(kHostKeys))
            key = kHostKeys[code.virt];
        if (key == kVKSpace)
            character = ' ';
        return;
    }
    if (code.character <= 0 || code.character > 126)
        return;
    character = char(code.character);
    if (character >= 'a' && character <= 'z')
        key = uint32_t(character - 'a' + 'A');
    else if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
        key = uint32_t(character);
}

void CopyText(char* destination, const char* source, size_t size)
{
    if (destination == nullptr || size == 0)
        return;
    if (source == nullptr)
        source = "";
    std::snprintf(destination, size, "%s", source);
}

} // namespace

CVSTEditor::CVSTEditor(CVSTSynth* synth) : AEffEditor(synth), m_synth(synth)
{
    m_rect.top = 0;
    m_rect.left = 0;
    m_rect.bottom = kHeight;
    m_rect.right = kWidth;
    m_window.SetOwner(this);
    if (synth != nullptr)
        synth->setEditor(this);
}

CVSTEditor::~CVSTEditor()
{
    // The synth deletes its editor while its parts still exist; an editor still open lets go of
    // its view manager here.
    close();
}

// ---- Host side ----

bool CVSTEditor::getRect(ERect** rect)
{
    if (rect == nullptr)
        return false;
    *rect = &m_rect;
    return true;
}

bool CVSTEditor::open(void* ptr)
{
    // Hosts have been seen opening twice without a close: the first window goes away first.
    if (m_head != nullptr || m_window.IsOpen())
        close();
    systemWindow = ptr;
    if (m_window.Open(0, 0, kWidth, kHeight, reinterpret_cast<uintptr_t>(ptr), this) == nullptr) {
        systemWindow = nullptr;
        return false;
    }
    m_surface.CreateWindowSurfaces(&m_window, 24);
    // The layout creates its objects by tag: the editor's classes take their rows first.
    RegisterEditorObjectClasses();
    m_parameters = m_synth != nullptr ? &m_synth->GetParameterInterface() : nullptr;
    m_head = new GUIHead(&m_surface, this);
    m_head->SetCurrentPart(CurrentPart());
    m_head->LoadLayout();
    if (m_parameters != nullptr)
        m_parameters->SetGUIHead(m_head);
    m_head->Redraw();
    paint();
    m_redrawRequest = 0;
    m_window.SetTimer(1, 50);
    return true;
}

void CVSTEditor::close()
{
    m_window.Close();
    if (m_head != nullptr) {
        m_head->SaveLayout();
        if (m_parameters != nullptr)
            m_parameters->SetGUIHead(nullptr);
        delete m_head;
        m_head = nullptr;
    }
    systemWindow = nullptr;
}

void CVSTEditor::idle()
{
    if (m_head == nullptr)
        return;
    // The timer and the host's call both come from here: when the timer ran, this call's idle
    // work is done.
    if (!m_window.Pump() && m_head != nullptr)
        IdleWork();
}

CWindowInput* CVSTEditor::GetWindowInput()
{
    return m_head != nullptr ? &m_viewInput : nullptr;
}

void CVSTEditor::ViewInput::OnMouseDown(uint32_t flags, GUIPoint point)
{
    if (m_editor.m_head != nullptr)
        m_editor.m_head->OnMouseDown(flags, point);
}

void CVSTEditor::ViewInput::OnMouseUp(uint32_t flags, GUIPoint point)
{
    if (m_editor.m_head != nullptr)
        m_editor.m_head->OnMouseUp(flags, point);
}

void CVSTEditor::ViewInput::OnDoubleClick(uint32_t flags, GUIPoint point)
{
    if (m_editor.m_head != nullptr)
        m_editor.m_head->OnDoubleClick(flags, point);
}

void CVSTEditor::ViewInput::OnMouseMove(uint32_t flags, GUIPoint point)
{
    if (m_editor.m_head != nullptr)
        m_editor.m_head->OnMouseMove(flags, point);
}

bool CVSTEditor::ViewInput::OnKeyDown(uint32_t key, char character, uint32_t keyData)
{
    return m_editor.m_head != nullptr &&
           m_editor.m_head->OnKeyDown(int32_t(key), int32_t(static_cast<unsigned char>(character)),
                                      int32_t(keyData));
}

bool CVSTEditor::ViewInput::OnKeyUp(uint32_t key, char character, uint32_t keyData, GUIPoint point)
{
    return m_editor.m_head != nullptr &&
           m_editor.m_head->OnKeyUp(int32_t(key), int32_t(static_cast<unsigned char>(character)),
                                    int32_t(keyData), point);
}

void CVSTEditor::ViewInput::OnContextMenu(GUIPoint point)
{
    if (m_editor.m_head != nullptr)
        m_editor.m_head->OnContextMenu(point);
}

void CVSTEditor::IdleWork()
{
    if (m_head == nullptr)
        return;
    if (m_redrawRequest != 0) {
        m_head->RequestRedraw();
        m_redrawRequest = 0;
    }
    m_head->OnIdle();
    if (m_idleBusy == 0) {
        m_idleBusy = 1;
        int32_t part = 0;
        int32_t program = 0;
        // One program message a tick: a burst of MIDI program changes cannot stall the
        // user-interface thread.
        if (m_synth != nullptr && m_programMessages.Pop(part, program))
            m_synth->setPartProgram(part, program);
        m_idleBusy = 0;
    }
    m_recorder.Flush();
}

bool CVSTEditor::onKeyDown(VstKeyCode& keyCode)
{
    // Hosts forward the keys their own window receives; a key that reached our window is
    // handled there, so a key is never handled twice.
    if (m_head != nullptr && !m_window.HasFocus()) {
        uint32_t key = 0;
        char character = 0;
        TranslateHostKey(keyCode, key, character);
        if (key != 0 || character != 0)
            m_viewInput.OnKeyDown(key, character, 0);
    }
    return true;
}

bool CVSTEditor::beginEdit(int32_t index)
{
    return m_synth != nullptr && m_synth->beginEdit(index);
}

bool CVSTEditor::endEdit(int32_t index)
{
    return m_synth != nullptr && m_synth->endEdit(index);
}

// ---- Value bridge ----

int CVSTEditor::CurrentPart() const
{
    return m_synth != nullptr ? m_synth->GetProgramBank().GetCurrentPart() : 0;
}

float CVSTEditor::getValue(uint32_t type, int32_t index)
{
    if (m_synth == nullptr)
        return 0.0f;
    CMIDI* midi = m_synth->GetMIDI();
    switch (type) {
    case kParamTypePart: return m_synth->getParameter(index);
    case kParamTypeMix: return m_synth->getMixValue(index);
    case kParamTypeGlobal: return m_synth->getGlobalValue(index);
    case kParamTypeSampleTune: return m_synth->GetParameterInterface().GetSampleTuneValue(index);
    case kParamTypeSystem: return m_synth->getCommandValue(index);
    case kParamTypeTempo:
        return m_synth->GetArpeggiator() != nullptr ? m_synth->GetArpeggiator()->GetTempo() : 0.0f;
    case kParamTypeKeyHeld:
        // The MIDI input records the current part's keys in keyboard row 0.
        if (midi == nullptr || index < 0 || index > 127)
            return 0.0f;
        return midi->GetKeyboard().IsKeyDown(0, index) ? 127.0f : 0.0f;
    case kParamTypeExternalSync: return midi != nullptr && midi->GetExternalSync() ? 1.0f : 0.0f;
    case kParamTypeRecorder:
        if (index == 1)
            return m_recorder.IsRecording() ? 1.0f : 0.0f;
        if (index == 3)
            return m_recorder.IsPaused() ? 1.0f : 0.0f;
        return 0.0f;
    default: return 0.0f;
    }
}

void CVSTEditor::getValueText(uint32_t type, int32_t index, char* text)
{
    if (m_synth == nullptr || text == nullptr)
        return;
    CPIBase& parameters = m_synth->GetParameterInterface();
    switch (type) {
    case kParamTypePart: {
        if (index < 0 || index >= CPIBase::kPartParams)
            return;
        const int part = CurrentPart();
        CopyText(text,
                 parameters.GetParameterDisplay(m_synth->GetProgramBank().GetParams(part), part,
                                                index, true),
                 kTextSize);
        return;
    }
    case kParamTypeMix: m_synth->getMixText(index, text); return;
    case kParamTypeGlobal: m_synth->getGlobalText(index, text); return;
    case kParamTypeSampleTune: parameters.GetSampleTuneText(index, text, kTextSize); return;
    case kParamTypeSystem: m_synth->getCommandText(index, text); return;
    case kParamTypeTempo: {
        const float tempo =
            m_synth->GetArpeggiator() != nullptr ? m_synth->GetArpeggiator()->GetTempo() : 0.0f;
        std::snprintf(text, kTextSize, "%.3f", static_cast<double>(tempo));
        return;
    }
    case kParamTypeRecorder:
        if (index == 0) {
            char title[33] = {};
            CopyText(title, m_recorder.GetFileTitle(), sizeof title);
            CopyText(text, title, kTextSize);
        } else if (index == 4) {
            CopyText(text, m_recorder.GetTimeText(), kTextSize);
        }
        return;
    default: return;
    }
}

void CVSTEditor::setValue(uint32_t type, int32_t index, float value)
{
    if (m_synth == nullptr)
        return;
    CMIDI* midi = m_synth->GetMIDI();
    switch (type) {
    case kParamTypePart:
        if (index >= 0 && index < CPIBase::kPartParams)
            m_synth->setParameterAutomated(index, value);
        return;
    case kParamTypeMix: m_synth->setMixValue(index, value); return;
    case kParamTypeGlobal: m_synth->setGlobalValue(index, value); return;
    case kParamTypeSampleTune: m_synth->GetParameterInterface().SetSampleTune(index, value); return;
    case kParamTypeSystem: m_synth->setCommandValue(index, value); return;
    case kParamTypeTempo: {
        CArpeggiator* arpeggiator = m_synth->GetArpeggiator();
        if (arpeggiator != nullptr)
            arpeggiator->SetTempo(value);
        // A tempo of 0 or less has no tick length: the MIDI handler's clock keeps its own.
        if (midi != nullptr && value > 0.0f)
            midi->SetTempo(m_synth->getSampleRate() * 60.0f / (value * 96.0f));
        return;
    }
    case kParamTypeExternalSync:
        if (midi != nullptr)
            midi->SetExternalSync(value > 0.0f);
        return;
    case kParamTypePage: // the on-screen keyboard
        if (midi == nullptr)
            return;
        if (index == 0 || index == 1) {
            // Values outside 0..1 would name keys that do not exist: the key stays in 0..127.
            const float scaled = std::clamp(value * 128.0f + 0.1f, 0.0f, 127.0f);
            const int key = static_cast<int>(scaled);
            midi->PostEvent(midi->MakeNoteMessage(CurrentPart(), key, index == 1 ? 100 : 0), 0);
        } else if (index == 3) {
            midi->AllNotesOff();
        }
        return;
    case kParamTypeRecorder:
        switch (index) {
        case 0: m_recorder.ChooseRecordFile(); break;
        case 1: m_recorder.StartRecording(); break;
        case 2: m_recorder.StopRecording(); break;
        case 3: m_recorder.TogglePause(); break;
        default: break;
        }
        if (m_head != nullptr)
            m_redrawRequest = 1;
        return;
    default: return;
    }
}

void CVSTEditor::setValueText(uint32_t type, int32_t index, const char* text)
{
    if (m_synth == nullptr || text == nullptr || type != kParamTypeSystem || index != 5)
        return;
    CVSTProgram& programs = m_synth->GetProgramBank();
    programs.SetProgramName(programs.GetCurrentProgram(), text);
}

bool CVSTEditor::onFileMenu(int32_t menu, int32_t value)
{
    constexpr int32_t kFileMenu = 280;
    constexpr int32_t kRecorderDialog = 100;
    if (menu != kFileMenu)
        return false;
    int32_t command = 0;
    switch (value) {
    case 1: command = 105; break; // "Load bank..."
    case 2: command = 103; break; // "Save bank..."
    case 8: command = 128; break; // "Randomize"
    case 9: command = 106; break; // "Save sound"
    case 10:                      // "Waverecorder"
        if (m_head != nullptr)
            m_head->OpenDialog(GUIPoint{0, 0}, kRecorderDialog, 0);
        return true;
    default: return false;
    }
    if (m_synth != nullptr)
        m_synth->setCommandValue(command, 0.0f);
    return true;
}

CBrowser* CVSTEditor::getBrowser(const CIParameter& parameter)
{
    if (m_synth == nullptr || parameter.kind != 0 || parameter.group != kParamGroupBrowser)
        return nullptr;
    if (parameter.index == 1)
        return &m_synth->GetPresetBrowser();
    if (parameter.index == 2)
        return &m_synth->GetAnalysisBrowser();
    return nullptr;
}

// ---- MIDI learn and the modulation wheel ----

void CVSTEditor::learnController(int group, int index)
{
    if (m_synth != nullptr && m_synth->GetMIDI() != nullptr)
        m_synth->GetMIDI()->Learn(group, index);
}

void CVSTEditor::forgetController(int group, int index)
{
    if (m_synth != nullptr && m_synth->GetMIDI() != nullptr)
        m_synth->GetMIDI()->Forget(group, index);
}

int CVSTEditor::findController(int group, int index)
{
    if (m_synth == nullptr || m_synth->GetMIDI() == nullptr)
        return -1;
    return m_synth->GetMIDI()->FindController(group, index);
}

bool CVSTEditor::assignController(int group, int index, int controller)
{
    if (m_synth == nullptr || m_synth->GetMIDI() == nullptr)
        return false;
    return m_synth->GetMIDI()->AssignController(group, index, controller);
}

void CVSTEditor::setModWheel(int value)
{
    if (m_synth != nullptr && m_synth->GetMIDI() != nullptr)
        m_synth->GetMIDI()->SetModWheel(CurrentPart(), value);
}

// ---- Window and view manager ----

void CVSTEditor::paint()
{
    m_window.OnPaint(m_surface);
}

CPIBase* CVSTEditor::GetParameterInterface()
{
    return m_synth != nullptr ? &m_synth->GetParameterInterface() : nullptr;
}

void CVSTEditor::refresh()
{
    m_redrawRequest = 1;
    if (m_head != nullptr)
        m_head->RequestRedraw();
}

void CVSTEditor::parameterChanged(int /*part*/, int /*group*/, int /*index*/)
{
    if (m_head != nullptr)
        m_redrawRequest = 1;
}

void CVSTEditor::setCurrentPart(int part)
{
    if (m_head != nullptr)
        m_head->SetCurrentPart(part);
}
