// The editor host: the plug-in's editor as the host sees it (rectangle, open, close, idle), the
// owner of the editor window, its drawing surface and view manager, and the value bridge through
// which the editor reads, names and writes every value of the synthesizer.
//
// Threads: every call comes on the host's user-interface thread (editor calls, the view
// manager's value calls), except the program-change ring, which the MIDI handler fills from the
// audio thread (see CProgMsgQueue). The editor owns no thread: the host's idle call drives it.
// Hosts have been seen closing the editor from another thread than the one that opened it; the
// editor keeps no thread-bound state between calls, so that only needs the host not to overlap
// the calls. During each of its calls the editor's message box is the calling thread's message
// sink (platform/MessageSink.h), so editors driven from several threads each show what their own
// calls say. A host may close the editor inside one of the editor's own calls (from a callback
// the call made): the view manager then stays until the outermost call returns, and what the rest
// of the call says goes where it went before that call.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/BaseWnd.h"
#include "gui/EditorHost.h"
#include "gui/UnifiedDC.h"
#include "engine/PIBase.h"
#include "platform/MessageSink.h"
#include "platform/vst/AEffEditor.h"
#include "plugin/ProgMsgQueue.h"
#include "common/sys/WaveIO.h"

class CBrowser;
class CHostChangeReport;
class CVSTSynth;
class GUIHead;
class CIParameter;

class CVSTEditor : public AEffEditor, public CEditorHost, public CWindowOwner
{
public:
    static constexpr int32_t kWidth = 960;
    static constexpr int32_t kHeight = 650;
    // The view manager's text buffers hold at least this many bytes, terminator included.
    static constexpr size_t kTextSize = 64;

    // Registers itself as the synth's editor (the host then sees the has-editor flag); the synth
    // owns it from then on.
    explicit CVSTEditor(CVSTSynth* synth);
    ~CVSTEditor() override;

    // ---- Host side ----
    bool getRect(ERect** rect) override;
    // ptr: the host's parent window (an X11 window id; null gives a window without a parent).
    // A second open without close closes the first window before opening again.
    bool open(void* ptr) override;
    void close() override;
    bool isOpen() override { return mHead != nullptr; }
    // The host's idle call: pumps the window's events (input, painting), then the idle work
    // (redraw request, view-manager idle, one program message, the recorder's flush) once,
    // whether the window's 50 ms timer ran it or not. Does nothing while the editor is closed.
    void idle() override;
    // A key the host forwards reaches the view only while the window does not hold the keyboard
    // focus (then the key came through the window already); the host treats every key as taken.
    bool onKeyDown(VstKeyCode& keyCode) override;

    // ---- Automation gesture around type-0 writes ----
    // A gesture opens once per parameter: a second begin while one is open, and an end without
    // an open gesture, are not passed on, so the host sees every end edit after its begin edit.
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    bool IsEditing(int32_t index) const;

    // ---- Value bridge (view manager) ----
    // Addressed by (EParamType, index): 0 part parameter, 1 mix value, 2 global value, 3 sample
    // tuning, 9 synth command, 13 tempo, 24 key held, 42 external sync, 50 on-screen keyboard
    // (0 note off, 1 note on, 3 all notes off), 54 wave recorder (0 file, 1 record, 2 stop,
    // 3 pause, 4 time); other types read 0 and write nothing.
    float getValue(uint32_t type, int32_t index) override;
    // Writes the value's text into `text` (kTextSize bytes); types without a text leave it.
    void getValueText(uint32_t type, int32_t index, char* text) override;
    // A type-0 write of a host parameter outside an open gesture is told as a gesture of its
    // own; every other write's effect on host parameters is told when the outermost editor call
    // returns (CHostChangeReport).
    void setValue(uint32_t type, int32_t index, float value) override;
    // (9, 5) renames the current program (32 characters); (54, 0) opens the typed record file:
    // a name goes into the folder of the current record file and gets ".wav" when it has no
    // extension, a path starting with '/' is taken as it is.
    void setValueText(uint32_t type, int32_t index, const char* text) override;

    // The file menu (menu 280): 1 "Load bank...", 2 "Save bank...", 8 "Randomize", 9 "Save sound"
    // run the synth's commands 105, 103, 128 and 106; 10 "Waverecorder" opens the recorder's
    // dialog (100). True for these items; false for any other item or menu.
    bool onFileMenu(int32_t menu, int32_t value) override;

    // The list model a browser control is bound to: for a synthesizer value (kind 0) of the
    // browser group, index 1 the preset browser and 2 the analysis-file browser; null otherwise.
    CBrowser* getBrowser(const CIParameter& parameter) override;

    // ---- MIDI learn and the modulation wheel ----
    void learnController(int group, int index) override;
    void forgetController(int group, int index) override;
    int findController(int group, int index) override;
    bool assignController(int group, int index, int controller) override;
    void setModWheel(int value) override;

    // ---- Window and view manager ----
    // Shows the surface in the window (the window's paint message).
    void paint() override;
    // A full redraw at the next idle tick.
    void refresh() override;
    // The plug-in's parameter interface; null without a plug-in.
    CPIBase* GetParameterInterface() override;
    // A host or MIDI value changed: redraw at the next idle tick (arguments are not used).
    void parameterChanged(int part, int group, int index);
    void setCurrentPart(int part);

    CWaveIO& GetWaveRecorder() { return mRecorder; }
    // Program changes received over MIDI, applied by the idle tick.
    CProgMsgQueue& GetProgramMessages() { return mProgramMessages; }
    CBaseWnd& GetWindow() { return mWindow; }
    CUnifiedDC& GetSurface() { return mSurface; }
    GUIHead* GetViewManager() { return mHead; }

    // ---- The window's owner ----
    CWindowInput* GetWindowInput() override;
    void OnWindowPaint() override { paint(); }
    void OnWindowTimer() override { IdleWork(); }

private:
    // Hands the window's input to the view manager.
    class ViewInput final : public CWindowInput
    {
    public:
        explicit ViewInput(CVSTEditor& editor) : mEditor(editor) { }
        void OnMouseDown(uint32_t flags, GUIPoint point) override;
        void OnMouseUp(uint32_t flags, GUIPoint point) override;
        void OnDoubleClick(uint32_t flags, GUIPoint point) override;
        void OnMouseMove(uint32_t flags, GUIPoint point) override;
        bool OnKeyDown(uint32_t key, char character, uint32_t keyData) override;
        bool OnKeyUp(uint32_t key, char character, uint32_t keyData, GUIPoint point) override;
        void OnContextMenu(GUIPoint point) override;
        void OnMouseLeave() override;
        bool WantsKeyboard() override;

    private:
        // Hands an input call on to the view manager inside a change scope, unless a file dialog
        // of the editor waits for the user (the view then takes no input).
        template <class... Args> void Forward(void (GUIHead::*call)(Args...), Args... args);

        CVSTEditor& mEditor;
    };

    // What the view shows while a file dialog it opened waits for the user.
    static constexpr const char* kWaitingForFile =
        "Waiting for a file from the file dialog... (Escape cancels)";

    int CurrentPart() const;
    // At the idle tick: a file dialog's answer handed to the action that opened the dialog, and
    // the view's waiting message shown or taken away.
    void ServeFileDialog();
    // True while a file dialog of the editor is open, so the view takes no input; Escape (the
    // key given) closes the dialog unanswered.
    bool WaitsForFileDialog(uint32_t key);
    // A part parameter's host value written for the editor: inside the parameter's open gesture
    // as automation, else as a gesture of its own; a parameter the host does not see, silently.
    void WritePart(int32_t index, float value);
    void IdleWork();
    void SetRecordFileName(const char* text);
    // Scopes an editor call so the host hears of the changes it made (nothing without a synth)
    // and what the plug-in says meanwhile on this thread shows in the open editor's message box.
    // The outermost scope deletes the view managers closed during the call.
    class ChangeScope
    {
    public:
        explicit ChangeScope(CVSTEditor& editor);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        CVSTEditor& mEditor;
        CHostChangeReport* mReport = nullptr;
        platform::IMessageSink* mInstalled = nullptr; // the box this scope installed
        platform::IMessageSink* mPreviousSink = nullptr;
    };

    ViewInput mViewInput{*this};

    CBaseWnd mWindow;
    GUIHead* mHead = nullptr;
    CPIBase* mParameters = nullptr;
    CVSTSynth* mSynth = nullptr;
    CUnifiedDC mSurface;
    // Set from any thread (a MIDI controller's change on the audio thread), served at the tick.
    std::atomic<uint8_t> mRedrawRequest{0};
    uint8_t mIdleBusy = 0;
    CProgMsgQueue mProgramMessages;
    CWaveIO mRecorder;
    ERect mRect{};
    uint8_t mEditing[kParamCount] = {}; // 1 while the host's gesture of that parameter is open
    int32_t mCallDepth = 0;             // editor calls running (nested ones counted)
    // The calling thread's sink before the outermost call installed the box: what a call says
    // once the editor was closed inside it.
    platform::IMessageSink* mSinkOutsideCalls = nullptr;
    // View managers closed inside a call, deleted when the outermost call returns.
    std::vector<std::unique_ptr<GUIHead>> mClosedHeads;
};
