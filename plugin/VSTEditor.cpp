// The editor host: opening and closing the editor window, the idle tick and the value bridge.
#include "plugin/VSTEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "common/sys/DlgFile.h"
#include "common/sys/GlobalData.h"
#include "engine/MIDI.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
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

CVSTEditor::CVSTEditor(CVSTSynth* synth) : AEffEditor(synth), mSynth(synth)
{
    mRect.top = 0;
    mRect.left = 0;
    mRect.bottom = kHeight;
    mRect.right = kWidth;
    mWindow.SetOwner(this);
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
    *rect = &mRect;
    return true;
}

bool CVSTEditor::open(void* ptr)
{
    // Hosts have been seen opening twice without a close: the first window goes away first.
    if (mHead != nullptr || mWindow.IsOpen())
        close();
    systemWindow = ptr;
    if (mWindow.Open(0, 0, kWidth, kHeight, reinterpret_cast<uintptr_t>(ptr), this) == nullptr) {
        systemWindow = nullptr;
        return false;
    }
    mSurface.CreateWindowSurfaces(&mWindow, 24);
    // The layout creates its objects by tag: the editor's classes take their rows first.
    RegisterEditorObjectClasses();
    mParameters = mSynth != nullptr ? &mSynth->GetParameterInterface() : nullptr;
    mHead = new GUIHead(&mSurface, this);
    mHead->SetCurrentPart(CurrentPart());
    mHead->LoadLayout();
    if (mParameters != nullptr)
        mParameters->SetGUIHead(mHead);
    mHead->Redraw();
    paint();
    mRedrawRequest = 0;
    mWindow.SetTimer(1, 50);
    return true;
}

void CVSTEditor::close()
{
    // A gesture the window left open (closed during a drag) ends here.
    for (int32_t i = 0; i < kParamCount; ++i)
        if (mEditing[i] != 0)
            endEdit(i);
    mWindow.Close();
    if (mHead != nullptr) {
        // A file dialog still open is closed unanswered.
        CDlgFile::CancelPending(mHead);
        // Closed inside one of the editor's calls (the host did it from a callback): from here
        // on the call says things where it would have without the editor, never in the box of
        // a closed view.
        if (&platform::CurrentMessageSink() == &mHead->GetMessageBox())
            platform::SetMessageSink(mSinkOutsideCalls);
        mHead->SaveLayoutIfChanged();
        if (mParameters != nullptr)
            mParameters->SetGUIHead(nullptr);
        // The view manager may be what the call is running in: it goes when the call returns.
        if (mCallDepth > 0)
            mClosedHeads.emplace_back(mHead);
        else
            delete mHead;
        mHead = nullptr;
    }
    systemWindow = nullptr;
}

void CVSTEditor::idle()
{
    if (mHead == nullptr)
        return;
    // The timer and the host's call both come from here: when the timer ran, this call's idle
    // work is done.
    if (!mWindow.Pump() && mHead != nullptr)
        IdleWork();
}

CWindowInput* CVSTEditor::GetWindowInput()
{
    return mHead != nullptr ? &mViewInput : nullptr;
}

template <class... Args>
void CVSTEditor::ViewInput::Forward(void (GUIHead::*call)(Args...), Args... args)
{
    if (mEditor.WaitsForFileDialog(0))
        return;
    const ChangeScope scope(mEditor);
    if (mEditor.mHead != nullptr)
        (mEditor.mHead->*call)(args...);
}

void CVSTEditor::ViewInput::OnMouseDown(uint32_t flags, GUIPoint point)
{
    Forward(&GUIHead::OnMouseDown, flags, point);
}

void CVSTEditor::ViewInput::OnMouseUp(uint32_t flags, GUIPoint point)
{
    Forward(&GUIHead::OnMouseUp, flags, point);
}

void CVSTEditor::ViewInput::OnDoubleClick(uint32_t flags, GUIPoint point)
{
    Forward(&GUIHead::OnDoubleClick, flags, point);
}

void CVSTEditor::ViewInput::OnMouseMove(uint32_t flags, GUIPoint point)
{
    Forward(&GUIHead::OnMouseMove, flags, point);
}

bool CVSTEditor::ViewInput::OnKeyDown(uint32_t key, char character, uint32_t keyData)
{
    // Escape closes an open file dialog; every other key waits with the view.
    if (mEditor.WaitsForFileDialog(key))
        return key == kVKEscape;
    const ChangeScope scope(mEditor);
    return mEditor.mHead != nullptr &&
           mEditor.mHead->OnKeyDown(int32_t(key), int32_t(static_cast<unsigned char>(character)),
                                    int32_t(keyData));
}

bool CVSTEditor::ViewInput::OnKeyUp(uint32_t key, char character, uint32_t keyData, GUIPoint point)
{
    if (mEditor.mHead != nullptr && CDlgFile::HasPending(mEditor.mHead))
        return false;
    const ChangeScope scope(mEditor);
    return mEditor.mHead != nullptr &&
           mEditor.mHead->OnKeyUp(int32_t(key), int32_t(static_cast<unsigned char>(character)),
                                  int32_t(keyData), point);
}

void CVSTEditor::ViewInput::OnContextMenu(GUIPoint point)
{
    Forward(&GUIHead::OnContextMenu, point);
}

CVSTEditor::ChangeScope::ChangeScope(CVSTEditor& editor)
    : mEditor(editor), mReport(editor.mSynth != nullptr ? &editor.mSynth->GetHostReport() : nullptr)
{
    ++editor.mCallDepth;
    if (mReport != nullptr)
        mReport->Enter();
    // Installed on this thread for the call only: with several editors open, on one thread or
    // several, each call's messages show in the editor that made it, and nothing is left
    // installed when the call returns.
    if (editor.mHead != nullptr) {
        mInstalled = &editor.mHead->GetMessageBox();
        mPreviousSink = platform::SetMessageSink(mInstalled);
        if (mPreviousSink != mInstalled)
            editor.mSinkOutsideCalls = mPreviousSink;
    }
}

CVSTEditor::ChangeScope::~ChangeScope()
{
    // When the editor closed inside the call its box was taken back then, and stays so.
    if (mInstalled != nullptr && &platform::CurrentMessageSink() == mInstalled)
        platform::SetMessageSink(mPreviousSink);
    if (mReport != nullptr)
        mReport->Leave();
    if (--mEditor.mCallDepth == 0)
        mEditor.mClosedHeads.clear();
}

void CVSTEditor::ViewInput::OnMouseLeave()
{
    if (mEditor.mHead != nullptr)
        mEditor.mHead->OnMouseLeave();
}

bool CVSTEditor::ViewInput::WantsKeyboard()
{
    return mEditor.mHead != nullptr && mEditor.mHead->WantsKeyboard();
}

void CVSTEditor::IdleWork()
{
    if (mHead == nullptr)
        return;
    // An analysis or a dialog may finish at the tick and change values the host sees.
    const ChangeScope scope(*this);
    ServeFileDialog();
    // The chosen file's action may have had the host close the editor.
    if (mHead == nullptr)
        return;
    // Changes the audio thread made (a MIDI controller, automation) are drawn from here: it sets
    // flags and never touches the view.
    const bool converted = mParameters != nullptr && mParameters->TakeRedrawRequest();
    if (mRedrawRequest.exchange(0, std::memory_order_relaxed) != 0 || converted)
        mHead->RequestRedraw();
    mHead->OnIdle();
    if (mIdleBusy == 0) {
        mIdleBusy = 1;
        // One program message a tick, as the host's idle call serves them.
        if (mSynth != nullptr)
            mSynth->ServeProgramMessage();
        mIdleBusy = 0;
    }
    mRecorder.Flush();
}

void CVSTEditor::ServeFileDialog()
{
    if (mHead == nullptr)
        return;
    CDlgFile::ServePending(mHead);
    if (mHead == nullptr)
        return;
    // While a file dialog of ours is open the view says so and takes no input.
    const bool waiting = CDlgFile::HasPending(mHead);
    if (waiting != !mHead->GetWaitMessage().empty())
        mHead->SetWaitMessage(waiting ? kWaitingForFile : "");
}

bool CVSTEditor::WaitsForFileDialog(uint32_t key)
{
    if (mHead == nullptr || !CDlgFile::HasPending(mHead))
        return false;
    if (key == kVKEscape) {
        CDlgFile::CancelPending(mHead);
        ServeFileDialog();
    }
    return true;
}

bool CVSTEditor::onKeyDown(VstKeyCode& keyCode)
{
    const ChangeScope scope(*this);
    // Hosts forward the keys their own window receives; a key that reached our window is
    // handled there, so a key is never handled twice.
    if (mHead != nullptr && !mWindow.HasFocus()) {
        uint32_t key = 0;
        char character = 0;
        TranslateHostKey(keyCode, key, character);
        if (key != 0 || character != 0)
            mViewInput.OnKeyDown(key, character, 0);
    }
    return true;
}

bool CVSTEditor::beginEdit(int32_t index)
{
    if (mSynth == nullptr || index < 0 || index >= kParamCount)
        return false;
    if (mEditing[index] != 0)
        return true;
    mEditing[index] = 1;
    return mSynth->beginEdit(index);
}

bool CVSTEditor::endEdit(int32_t index)
{
    if (mSynth == nullptr || index < 0 || index >= kParamCount || mEditing[index] == 0)
        return false;
    mEditing[index] = 0;
    return mSynth->endEdit(index);
}

bool CVSTEditor::IsEditing(int32_t index) const
{
    return index >= 0 && index < kParamCount && mEditing[index] != 0;
}

// ---- Value bridge ----

int CVSTEditor::CurrentPart() const
{
    return mSynth != nullptr ? mSynth->GetProgramBank().GetCurrentPart() : 0;
}

float CVSTEditor::getValue(uint32_t type, int32_t index)
{
    if (mSynth == nullptr)
        return 0.0f;
    CMIDI* midi = mSynth->GetMIDI();
    switch (type) {
    case kParamTypePart: return mSynth->getParameter(index);
    case kParamTypeMix: return mSynth->getMixValue(index);
    case kParamTypeGlobal: return mSynth->getGlobalValue(index);
    case kParamTypeSampleTune: return mSynth->GetParameterInterface().GetSampleTuneValue(index);
    case kParamTypeSystem: return mSynth->getCommandValue(index);
    case kParamTypeTempo: return mSynth->GetTempo();
    case kParamTypeKeyHeld:
        // The MIDI input records the current part's keys in keyboard row 0.
        if (midi == nullptr || index < 0 || index > 127)
            return 0.0f;
        return midi->GetKeyboard().IsKeyDown(0, index) ? 127.0f : 0.0f;
    case kParamTypeExternalSync: return midi != nullptr && midi->GetExternalSync() ? 1.0f : 0.0f;
    case kParamTypeRecorder:
        if (index == 1)
            return mRecorder.IsRecording() ? 1.0f : 0.0f;
        if (index == 3)
            return mRecorder.IsPaused() ? 1.0f : 0.0f;
        return 0.0f;
    default: return 0.0f;
    }
}

void CVSTEditor::getValueText(uint32_t type, int32_t index, char* text)
{
    if (mSynth == nullptr || text == nullptr)
        return;
    CPIBase& parameters = mSynth->GetParameterInterface();
    switch (type) {
    case kParamTypePart: {
        if (index < 0 || index >= CPIBase::kPartParams)
            return;
        const int part = CurrentPart();
        CopyText(text,
                 parameters.GetParameterDisplay(mSynth->GetProgramBank().GetParams(part), part,
                                                index, true),
                 kTextSize);
        return;
    }
    case kParamTypeMix: mSynth->getMixText(index, text); return;
    case kParamTypeGlobal: mSynth->getGlobalText(index, text); return;
    case kParamTypeSampleTune: parameters.GetSampleTuneText(index, text, kTextSize); return;
    case kParamTypeSystem: mSynth->getCommandText(index, text); return;
    case kParamTypeTempo: {
        const float tempo = mSynth->GetTempo();
        std::snprintf(text, kTextSize, "%.3f", static_cast<double>(tempo));
        return;
    }
    case kParamTypeRecorder:
        if (index == 0) {
            char title[33] = {};
            CopyText(title, mRecorder.GetFileTitle(), sizeof title);
            CopyText(text, title, kTextSize);
        } else if (index == 4) {
            CopyText(text, mRecorder.GetTimeText(), kTextSize);
        }
        return;
    default: return;
    }
}

void CVSTEditor::WritePart(int32_t index, float value)
{
    // Both roads store the value at once and defer its conversion while a block may run.
    if (index < 0 || index >= CPIBase::kPartParams)
        return;
    if (index >= CVSTSynth::kNumParams) {
        // Not a parameter the host sees: it hears nothing of it.
        mSynth->setParameter(index, value);
    } else if (mEditing[index] != 0) {
        mSynth->setParameterAutomated(index, value);
        mSynth->GetHostReport().Told(index);
    } else {
        // A click, a key or a menu choice: a gesture of its own.
        mSynth->SetParameterTold(index, value);
    }
}

void CVSTEditor::setValue(uint32_t type, int32_t index, float value)
{
    if (mSynth == nullptr)
        return;
    const ChangeScope scope(*this);
    // A command or the recorder may open a file dialog: the editor does not wait for it, and
    // the same write runs again with the file once it is chosen.
    std::optional<CDlgFile::AnswerLater> later;
    if (type == kParamTypeSystem || type == kParamTypeRecorder)
        later.emplace(mHead, [this, type, index, value] { setValue(type, index, value); });
    CMIDI* midi = mSynth->GetMIDI();
    switch (type) {
    case kParamTypePart: WritePart(index, value); return;
    case kParamTypeMix: mSynth->setMixValue(index, value); return;
    case kParamTypeGlobal: mSynth->setGlobalValue(index, value); return;
    case kParamTypeSampleTune: {
        // The sample key and fine tune are part parameters 52 and 53: their writes take the part
        // parameters' road, so the data set's tuning changes between render blocks.
        float stored = 0.0f;
        if (!CPIBase::SampleTuneStoredValue(index, value, stored))
            return;
        const int32_t parameter = CPIBase::SampleTuneIndex(index);
        WritePart(parameter, stored / mSynth->GetParameterInterface().PartHostRange(parameter));
        return;
    }
    case kParamTypeSystem: mSynth->setCommandValue(index, value); return;
    case kParamTypeTempo: mSynth->SetTempo(value); return;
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
        case 0: mRecorder.ChooseRecordFile(); break;
        case 1: mRecorder.StartRecording(); break;
        case 2: mRecorder.StopRecording(); break;
        case 3: mRecorder.TogglePause(); break;
        default: break;
        }
        if (mHead != nullptr)
            mRedrawRequest = 1;
        return;
    default: return;
    }
}

void CVSTEditor::setValueText(uint32_t type, int32_t index, const char* text)
{
    if (mSynth == nullptr || text == nullptr)
        return;
    if (type == kParamTypeRecorder && index == 0) {
        SetRecordFileName(text);
        return;
    }
    if (type != kParamTypeSystem || index != 5)
        return;
    CVSTProgram& programs = mSynth->GetProgramBank();
    programs.SetProgramName(programs.GetCurrentProgram(), text);
}

void CVSTEditor::SetRecordFileName(const char* text)
{
    // A typed name is a file in the folder of the current record file; a path is taken as it
    // is. Leading and trailing blanks are dropped; nothing is left means no change.
    std::string name(text);
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos)
        return;
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    std::string path = name;
    if (name.front() != '/') {
        const std::string current = mRecorder.GetPath();
        const size_t slash = current.rfind('/');
        path = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + name;
    }
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.find('/', dot) != std::string::npos)
        path += ".wav";
    mRecorder.OpenRecordFile(path.c_str(), GlobalData().GetSampleRate());
    if (mHead != nullptr)
        mRedrawRequest = 1;
}

bool CVSTEditor::onFileMenu(int32_t menu, int32_t value)
{
    constexpr int32_t kFileMenu = 280;
    constexpr int32_t kRecorderDialog = 100;
    if (menu != kFileMenu)
        return false;
    int32_t command = 0;
    switch (value) {
    case 1: command = kCommandLoadBank; break;   // "Load bank..."
    case 2: command = kCommandSaveBank; break;   // "Save bank..."
    case 8: command = kCommandRandomize; break;  // "Randomize"
    case 9: command = kCommandStoreSound; break; // "Save sound"
    case 10:                                     // "Waverecorder"
        if (mHead != nullptr)
            mHead->OpenDialog(GUIPoint{0, 0}, kRecorderDialog, 0);
        return true;
    default: return false;
    }
    if (mSynth != nullptr)
        mSynth->setCommandValue(command, 0.0f);
    return true;
}

CBrowser* CVSTEditor::getBrowser(const CIParameter& parameter)
{
    if (mSynth == nullptr || parameter.kind != 0 || parameter.group != kParamGroupBrowser)
        return nullptr;
    if (parameter.index == 1)
        return &mSynth->GetPresetBrowser();
    if (parameter.index == 2)
        return &mSynth->GetAnalysisBrowser();
    return nullptr;
}

// ---- MIDI learn and the modulation wheel ----

void CVSTEditor::learnController(int group, int index)
{
    if (mSynth != nullptr && mSynth->GetMIDI() != nullptr)
        mSynth->GetMIDI()->Learn(group, index);
}

void CVSTEditor::forgetController(int group, int index)
{
    if (mSynth != nullptr && mSynth->GetMIDI() != nullptr)
        mSynth->GetMIDI()->Forget(group, index);
}

int CVSTEditor::findController(int group, int index)
{
    if (mSynth == nullptr || mSynth->GetMIDI() == nullptr)
        return -1;
    return mSynth->GetMIDI()->FindController(group, index);
}

bool CVSTEditor::assignController(int group, int index, int controller)
{
    if (mSynth == nullptr || mSynth->GetMIDI() == nullptr)
        return false;
    return mSynth->GetMIDI()->AssignController(group, index, controller);
}

void CVSTEditor::setModWheel(int value)
{
    if (mSynth != nullptr && mSynth->GetMIDI() != nullptr)
        mSynth->GetMIDI()->SetModWheel(CurrentPart(), value);
}

// ---- Window and view manager ----

void CVSTEditor::paint()
{
    mWindow.OnPaint(mSurface);
}

CPIBase* CVSTEditor::GetParameterInterface()
{
    return mSynth != nullptr ? &mSynth->GetParameterInterface() : nullptr;
}

void CVSTEditor::refresh()
{
    mRedrawRequest = 1;
    if (mHead != nullptr)
        mHead->RequestRedraw();
}

void CVSTEditor::parameterChanged(int /*part*/, int /*group*/, int /*index*/)
{
    // Only the flag: this may come from the audio thread while the editor opens or closes, and
    // an open clears it.
    mRedrawRequest.store(1, std::memory_order_relaxed);
}

void CVSTEditor::setCurrentPart(int part)
{
    if (mHead != nullptr)
        mHead->SetCurrentPart(part);
}
