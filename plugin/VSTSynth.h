// The VST 2.4 instrument object: one per plug-in instance. It declares the plug-in to the host,
// answers every host call, owns the engine, parameter interface, program bank, browsers and CPU
// meter by value, and renders the host's blocks in fixed engine blocks.
//
// Threads: processReplacing and processEvents come on the host's audio threads (a host may render
// an instance on several threads in turn, one call at a time), setParameter and getParameter on
// any thread, everything else on the user-interface thread. Every host call through the
// dispatcher except the audio thread's, every program change (whoever applies it: a host call,
// the editor or the program-change worker) and the worker itself run inside the instance's
// user-interface section, one thread at a time. Parameter calls never wait for it, whatever
// thread they come on: a value goes into the program while nobody is inside, and otherwise waits
// in a mailbox that the section takes into the program when it is entered and left; either way it
// reaches the engine in order, converted by the thread that renders at the start of its next
// engine block (at once where no block can run: while muted, or before the first render). The
// muted and render-running flags are atomics; operations that mute the plug-in wait (bounded)
// until a render call that may have missed the mute has left before they touch engine state. The
// object embeds the engine (over 10 MiB): it is only ever allocated on the heap
// (createEffectInstance).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/ArpeggiatorOwner.h"
#include "engine/Engine.h"
#include "engine/MIDIOwner.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "platform/vst/AudioEffectX.h"
#include "common/sys/GlobalData.h"
#include "plugin/AnalysisBrowser.h"
#include "plugin/HostChangeReport.h"
#include "plugin/PerfMeter.h"
#include "plugin/PresetBrowser.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/StreamPace.h"
#include "plugin/UserInterfaceSection.h"
#include "plugin/VSTProgram.h"

class CArpeggiator;
class CMIDI;
class CVSTEditor;

// Host kinds: only recognised hosts have their render calls measured.
enum EHostKind : int32_t
{
    kHostOther = 0,
    kHostSteinberg = 1,
    kHostEmagic = 2,
};

static_assert(CGlobalData::EngineBlockSize == kEngineBlockSize);

class CVSTSynth : public AudioEffectX,
                  public CMIDIOwner,
                  public CArpeggiatorOwner,
                  private CProgramChangeWorker::IServer
{
public:
    static constexpr VstInt32 kNumPrograms = 128;
    static constexpr VstInt32 kNumParams = kParamHostCount;
    static constexpr int kFifoFrames = 16386;
    static constexpr int kMaxRenderFrames = 16384; // frames rendered per piece of a host block
    static constexpr int kCarryFrames = 512;
    // The block assumed for events' delta frames when the host announced none, and the largest
    // announced block that is believed.
    static constexpr int32_t kDefaultDeltaBlock = 16384;
    static constexpr int32_t kMaxDeltaBlock = 1 << 20;

    // A host event's delta frames as the MIDI queue takes them: negative gives 0, and one at or
    // beyond the announced block (kDefaultDeltaBlock when announced is 0) that block's last frame.
    static int32_t ClampDeltaFrames(int32_t delta, int32_t announced);
    static constexpr int kStoredPartParams = kParamCount; // part parameters a host or editor writes

    // audioMaster may be null: then only the members are built and the object stays muted.
    explicit CVSTSynth(audioMasterCallback audioMaster);
    ~CVSTSynth() override;

    // ---- Host calls ----
    // Every opcode but the audio thread's runs inside the user-interface section.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;
    // Also starts the program-change worker.
    void open() override;
    // Stops the program-change worker and joins it.
    void close() override;
    VstInt32 fxIdle() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float sampleRate) override;
    void setBlockSize(VstInt32 blockSize) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // From any thread; never waits (see the class comment). A call from inside the
    // user-interface section (the editor, a host answering a callback) writes through it.
    void setParameter(VstInt32 index, float value) override;
    // Host values are 0..1: a switch reads 0 or 1, and a parameter stored unscaled reads and
    // takes its stored value divided by its stored range (CPIBase::PartHostRange). From any
    // thread, as setParameter.
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    float getSampleRate() override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool beginSetProgram() override;
    bool endSetProgram() override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* record) override;
    VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* record) override;
    bool hasMidiProgramsChanged(VstInt32 channel) override;

    // ---- Own virtual operations ----
    // The render call with an extra count; forwards to renderBlock (nothing calls it).
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames,
                                  VstInt32 extra);
    // Fills sampleFrames frames of both outputs (audio thread).
    virtual void renderBlock(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual bool reservedFalse() { return false; }

    // ---- Synth commands (the editor's value type 9; user-interface thread) ----
    // One table of commands by number. A control's 0..1 value selects n = trunc(v x 128 + 0.1);
    // the category selectors 166..170 take v truncated as the bit mask and 119 tests v > 0.
    // Numbers not in the table read 0, show "command unknown" and do nothing when written.
    // text holds at least CVSTEditor::kTextSize bytes.
    void setCommandValue(VstInt32 command, float value);
    float getCommandValue(VstInt32 command);
    void getCommandText(VstInt32 command, char* text);

    // ---- Mix and global values (the editor's value types 1 and 2; user-interface thread) ----
    // index: mix type (bits 0..9) + part x 1024. A write of the voice count (type 10) mutes the
    // plug-in for the duration of the call; a write that changes the voices releases every note.
    float getMixValue(VstInt32 index);
    void getMixText(VstInt32 index, char* text);
    void setMixValue(VstInt32 index, float value);
    float getGlobalValue(VstInt32 index);
    void getGlobalText(VstInt32 index, char* text);
    void setGlobalValue(VstInt32 index, float value);
    // ---- The tempo field (the editor's value type 13; user-interface thread) ----
    // The arpeggiator's tempo in quarter notes per minute, and the MIDI handler's clock from it
    // (a tempo of 0 or less leaves the clock as it is). Written through the pending values, so
    // the audio thread takes it at its next block; GetTempo answers the tempo written at once,
    // and follows the host's and the MIDI clock's tempo after every rendered block.
    void SetTempo(float bpm);
    float GetTempo() const { return mShownTempo.load(std::memory_order_acquire); }
    // 1 when the part is the current part, plus 2 while the MIDI handler shows activity on its
    // channel (part 0 only).
    int getPartState(int part);
    // n above 0: part 0 becomes the current part of the program bank and the editor; refresh.
    void selectPart(int n);

    // ---- Internal operations ----
    // What a program change does with the MIDI program changes received before it: the host's
    // own choice (its program call, a chunk it restores) and the user's (a program, a file or a
    // preset chosen in the editor) drop them (DropMidiProgramChanges).
    enum class EEarlierMidiChanges
    {
        Keep,
        Drop
    };
    // Applies the program to the part: the engine is reset, then the program's values applied.
    // withBankMix: the bank's mix values are applied after the program in the same change (a
    // bank was restored); their voice count resets the engine after the program's values.
    // earlier: Drop drops the MIDI program changes received before, once the plug-in is muted
    // for the change.
    void setPartProgram(int part, int program, bool withBankMix = false,
                        EEarlierMidiChanges earlier = EEarlierMidiChanges::Keep);
    // Applies the next program change received over MIDI, if any; true when one was applied.
    // It mutes first, then takes every change of the part queued by then, those that came due in
    // the blocks the mute let a running render call finish too, and applies the last.
    // Called inside the user-interface section: by the host's idle call, the editor's idle tick
    // and the program-change worker. Nothing is applied inside the host's program bracket.
    bool ServeProgramMessage();
    // Empties the program-change ring without applying anything (inside the section).
    void DropProgramMessages();
    // The host chose a program (its program call, a chunk, its program bracket) or the user did
    // (in the editor: a program, a bank or program file, a preset): every MIDI program change
    // received before, applied or not, is dropped (inside the section, while muted: a render
    // call that ran meanwhile would play the events held behind a dropped change with the
    // program the choice replaces, and the choice's reset would cut them).
    void DropMidiProgramChanges();
    void applyProgram(int part);
    void setPartValue(int part, int skip, int index, float value) override;
    bool loadAnalysisFile(const char* name);
    bool isArpeggiatorActive(int part) override;
    // Hands a MIDI program change to the editor host's ring and wakes the worker; dropped (false)
    // while no editor host exists. A full ring keeps the part's newest change.
    bool PostProgramChange(int part, int program) override;
    // Whether a change posted by the MIDI handler is still waiting to be applied (audio thread).
    bool ProgramChangePending() override;
    // The program-change worker (tests: a stopped worker leaves the changes to idle calls); null
    // without an editor host.
    const CProgramChangeWorker* GetProgramWorker() const { return mProgramWorker.get(); }
    CProgramChangeWorker* GetProgramWorker() { return mProgramWorker.get(); }
    // Loads "FactoryBank.fxb" from the data folder (the host's open call); without it the bank
    // stays as built and program 0 is applied. True when the file was read.
    bool loadFactoryBank();
    // The synth's file commands (user-interface thread): a file dialog, then the bank or the
    // current program from or to the chosen file. True when done; a cancelled dialog, a file
    // that does not open, a foreign header or a short chunk change nothing and answer false. A
    // file that cannot be saved whole is said through the message sink (the editor's message
    // box) and leaves the file of that name as it was. A load is the user's choice: the MIDI
    // program changes received before it are dropped, as for the host's (setPartProgram).
    bool loadBankFile() { return ChunkFileCommand(true, false); }
    bool loadPresetFile() { return ChunkFileCommand(false, false); }
    bool saveBankFile() { return ChunkFileCommand(true, true); }
    bool savePresetFile() { return ChunkFileCommand(false, true); }
    // "Save sound": stores the current program in the preset pool under its name (a user preset
    // Presets/User/<name>.fxp, or the preset of that name where it lies) and rebuilds the preset
    // list selecting it. False when the file could not be written: the message sink says why,
    // the file there before stays as it was and the pool publishes nothing.
    bool storeCurrentSound();
    // Whether the host asked for the program list since the last program change (tests).
    bool ProgramChangedFlag() const { return mProgramChanged[0] != 0; }
    bool InProgramBracket() const { return mInProgramBracket.load() != 0; }
    // How often the program's values were replaced as a whole (program changes, chunks, loads,
    // the end of a mute). A read-back of a value just written answers it unless this moved
    // meanwhile (tests).
    uint32_t ValuesReplaced() const { return mValuesReplaced.load(std::memory_order_acquire); }
    // Render calls that waited for a MIDI program change to be applied (tests, benchmarks).
    uint32_t RenderWaits() const { return mRenderWaits.load(std::memory_order_relaxed); }
    // Writes m interleaved frames (a multiple of the engine block) into the FIFO from its start.
    void renderEngineBlocks(int m);

    // Mutes the plug-in and returns once no render call that may have missed the mute is still
    // running (user-interface section; bounded wait). Muted already since such a wait, it returns
    // at once; called on the thread that renders (inside its render call), it only mutes the blocks
    // after the one that runs. Unmute takes the waiting parameter writes
    // into the program, copies the current program's values into the render's view of them and
    // clears the mute, unless the host has switched the plug-in off (suspend): then it stays
    // muted until the host switches it on again.
    void Mute();
    void Unmute();

    // ---- Telling the host of changes it did not make ----
    // One gesture for a host parameter: begin edit, automate with the value, end edit. Indexes
    // the host does not see are not told.
    void TellHost(int index, float value);
    // Writes a host parameter (as the host would) and tells the host of it as one gesture.
    void SetParameterTold(int index, float value);
    CHostChangeReport& GetHostReport() { return mHostReport; }

    // ---- Accessors for the editor host, the command table and tests ----
    CEngine& GetEngine() override { return mEngine; }
    CPIBase& GetParameterInterface() { return mParameters; }
    CVSTProgram& GetProgramBank() { return mPrograms; }
    CMIDI* GetMIDI() override { return mMidi; }
    CArpeggiator* GetArpeggiator() override { return mArpeggiator; }
    CVSTEditor* GetEditorHost() { return mEditorHost; }
    CPerfMeter& GetPerfMeter() { return mPerfMeter; }
    ofile::CAnalysisBrowser& GetAnalysisBrowser() { return mAnalysisBrowser; }
    CPresetBrowser& GetPresetBrowser() { return mPresetBrowser; }
    int32_t GetHostKind() const { return mHostKind; }
    int32_t GetHostVersion() const { return mHostVersion; }
    bool IsMuted() const { return mMuted.load() != 0; }
    int GetCarryCount() const { return mCarryCount; }
    const VstTimeInfo* GetTimeInfo() const { return mTimeInfo; }
    // Replaces the performance meter's counter (tests; before any render call).
    void SetPerfCounter(const IPerformanceCounter* counter);

private:
    // The worker's turn: it applies every change as soon as it arrives, the editor open or not
    // (the editor shows it at its next tick); inside the host's program bracket the bracket's end
    // decides.
    CProgramChangeWorker::EServe ServeProgramFromWorker() override;

    struct Commands; // the command table and its handlers

    void ServeHostBlock(float* left, float* right, int n);
    // Audio thread, between engine blocks: in a render faster than real time, waits for a MIDI
    // program change that holds the events behind it (see the definition). True when it waited.
    bool WaitForHeldProgramChange();
    // One engine block into out (interleaved); false, with nothing rendered, while muted.
    bool RenderEngineBlock(float* out);
    // One engine block of the muted fade into out.
    void FadeEngineBlock(float* out);
    // Whether the calling thread is inside this instance's render call.
    bool RendersOnThisThread() const;
    void ApplyTimeInfo(const VstTimeInfo* info);
    void VoiceCountCheck(int part);
    // Decodes a chunk of `size` bytes and applies it as setChunk does; false (nothing changed)
    // when the bank refuses it. Internal callers pass the size they really hold. earlier as for
    // setPartProgram.
    bool ApplyChunk(const void* data, size_t size, bool isPreset,
                    EEarlierMidiChanges earlier = EEarlierMidiChanges::Keep);
    // The file commands' work: the bank or the current program (preset) loaded from or saved to
    // a file chosen in a dialog.
    bool ChunkFileCommand(bool bank, bool save);
    // A program's MIDI program record: its name and number in bank 0, no category.
    void DescribeMidiProgram(int program, MidiProgramName& record);
    // What a pending value is: a part parameter, a mix value (type + part x 1024), a global
    // value or the tempo (index 0).
    enum class ValueKind
    {
        Part,
        Mix,
        Global,
        Tempo
    };
    // The road of every value written inside the user-interface section (the editor, the synth
    // commands, a host answering our callback): the value is stored at once; the engine
    // conversion runs at once when no block can be running (before the first render, or while
    // muted) and otherwise waits as a pending value that the render converts at the start of its
    // next engine block. False when the index is outside the kind's table (nothing stored).
    bool WriteValue(ValueKind kind, int index, float value);
    // A mix value through WriteValue; the voice count mutes the plug-in for its conversion.
    bool WriteMixValue(VstInt32 index, float value);
    // The engine may be written outside a render call only where no block can run: while muted,
    // or before the first render call has begun. Before it, a conversion claims the engine for a
    // moment; a render call that begins meanwhile renders silence once (it never waits).
    class EngineClaim
    {
    public:
        EngineClaim(CVSTSynth& synth, bool wanted);
        ~EngineClaim();
        EngineClaim(const EngineClaim&) = delete;
        EngineClaim& operator=(const EngineClaim&) = delete;
        bool Held() const { return mHeld; }

    private:
        CVSTSynth& mSynth;
        bool mHeld = false;
    };
    // Render thread, at the start of a call: true once rendering has begun (from the first call
    // on), false while a conversion before it holds the engine.
    bool BeginEngineRendering();
    // A part value (already normalised as SetPartParameter takes it) from a thread outside the
    // user-interface section; never waits: stored in the program when nobody else has it, else
    // left in the mailbox; converted at once inside this thread's engine blocks or where no block
    // can run, else by the next block.
    void WritePartWithoutWaiting(int index, float value);
    // A stored part value read from outside the section without waiting: the program's when
    // nobody else has it (after the mailbox's waiting writes), else the latest value written.
    float ReadPartWithoutWaiting(int index);
    // Inside the user-interface section or a light access: stores the values left in the mailbox
    // into the current program and marks them for conversion.
    void TakeAudioWrites();
    // Any thread, never waits: the stored value becomes the latest value of the part parameter
    // (see mLatestValue).
    void PublishPartValue(int index, float stored);
    float LatestPartValue(int index) const;
    // Inside the section or a light access: the program takes the latest value of the part
    // parameter unless it holds it already; true when it took one.
    bool AdoptLatestValue(float* block, int index);
    // Enters the user-interface section for a scope; the outermost entry and leave take the
    // audio thread's waiting writes into the program.
    class SectionScope
    {
    public:
        explicit SectionScope(CVSTSynth& synth);
        ~SectionScope();
        SectionScope(const SectionScope&) = delete;
        SectionScope& operator=(const SectionScope&) = delete;

    private:
        CVSTSynth& mSynth;
        bool mOutermost;
    };
    // Audio thread, at the start of every engine block: converts the values written since.
    void TakePendingValues();
    void RefreshPendingValues();
    // Writes the bank's mix values again through WriteValue (replacing the mix writes still
    // pending): converted at once while no block can run, else by the next block.
    void ReapplyMixValues();
    // The tempo into the arpeggiator and the MIDI handler's clock (whichever thread converts).
    void ApplyTempo(float bpm);
    // Audio thread, after a block: the tempo the editor shows, unless a write waits.
    void PublishTempo();

    // ---- Members, in construction order ----
    CEngine mEngine;
    CPIBase mParameters;
    CVSTProgram mPrograms;
    // User-interface thread: the chunk a bank or program file is read into before it is applied.
    // Held for the instance's life because a bank chunk is too large to allocate on every load.
    uint8_t mFileChunk[CVSTProgram::kBankChunkSize] = {};
    ofile::CAnalysisBrowser mAnalysisBrowser;
    CPresetBrowser mPresetBrowser;
    CMIDI* mMidi = nullptr;
    CArpeggiator* mArpeggiator = nullptr;
    CVSTEditor* mEditorHost = nullptr;

    std::atomic<uint8_t> mMuted{1};
    // Set once a mute has seen every render call that may have missed it leave, cleared with the
    // mute: every engine block since has seen the mute.
    std::atomic<bool> mMuteSettled{false};
    std::atomic<uint8_t> mRenderRunning{0};
    std::atomic<uint32_t> mRenderSequence{0}; // odd while renderEngineBlocks runs
    VstTimeInfo* mTimeInfo = nullptr;
    // kEngineFree, kEngineClaimed (a conversion before the first render) or kEngineRendering
    // (rendering has begun: from then on only render calls and muted writers touch the engine).
    std::atomic<uint8_t> mEngineClaim{0};
    bool mEngineHeldOff = false; // render thread: this call renders silence (engine claimed)
    // Set by suspend, cleared by resume: a mute that ends while it is set leaves the plug-in muted.
    std::atomic<uint8_t> mSwitchedOff{0};
    std::atomic<uint32_t> mValuesReplaced{0};
    std::atomic<uint32_t> mRenderWaits{0};
    // Render thread: the host's process level, asked at most once a render call.
    static constexpr VstInt32 kProcessLevelUnasked = -1;
    VstInt32 mCallProcessLevel = kProcessLevelUnasked;
    bool mSwitchedOffCall = false; // render thread: the host had switched the plug-in off

    // The latest stored value of every part parameter, whichever road and thread wrote it: the
    // value's bits and the count of writes it ends, in one word ((count << 32) | bits). A write
    // moves the count on in the same step as it stores its value, so no store that comes late
    // puts an older value back. It is the audio thread's view of the program (a block converts
    // from it), the value a parameter call answers while another thread has the programs, and
    // what the program takes when the section or a light access comes in. mPendingChanged marks
    // the ones written since the audio thread last converted them.
    std::atomic<uint64_t> mLatestValue[kStoredPartParams] = {};
    std::atomic<uint8_t> mPendingChanged[kStoredPartParams];
    // Inside the section or a light access: the write count of each value the program holds. The
    // mailbox is the latest values whose count differs; mAudioWritesWaiting is set by a write
    // that left its value there (another thread had the programs).
    uint32_t mProgramWrites[kStoredPartParams] = {};
    std::atomic<uint8_t> mAudioWritesWaiting{0};
    bool mInAudioBlock = false; // render thread: inside the engine blocks of a render call
    // Render thread: the pace of the host's render calls, which tells a host that says nothing
    // of how it renders paced by an audio interface from one that exports; and the engine blocks
    // the current call has rendered.
    CStreamPace mPace;
    int32_t mCallBlocks = 0;
    // Set when the host switches the plug-in on: the next render call judges the pace anew.
    std::atomic<uint8_t> mPaceRestart{0};
    // MIDI program changes queued by the audio thread, and those applied or dropped since
    // (inside the user-interface section); the MIDI handler holds the events behind a change
    // while the two differ.
    std::atomic<uint32_t> mProgramChangesPosted{0};
    std::atomic<uint32_t> mProgramChangesTaken{0};
    // Pending mix and global values of part 0, scaled as the conversions take them.
    std::atomic<float> mPendingMix[CPIBase::kMixParams];
    std::atomic<uint8_t> mPendingMixChanged[CPIBase::kMixParams];
    std::atomic<float> mPendingGlobal[CPIBase::kGlobalParams];
    std::atomic<uint8_t> mPendingGlobalChanged[CPIBase::kGlobalParams];
    std::atomic<float> mPendingTempo{0.0f};
    std::atomic<uint8_t> mPendingTempoChanged{0};
    std::atomic<uint8_t> mAnyPending{0};
    // The tempo the editor reads (see GetTempo).
    std::atomic<float> mShownTempo{0.0f};
    float mConvertValues[kStoredPartParams]; // audio thread: the block pending values convert in
    uint8_t mProgramChanged[1] = {0};
    uint8_t mServingPrograms = 0; // user-interface thread: a program message is being applied
    std::atomic<uint8_t> mInProgramBracket{0}; // read by parameter calls, the render and the worker
    uint8_t mBracketProgramPending = 0;        // a program was set inside the bracket
    // The largest block the host announced (effSetBlockSize), 0 until it announces one; read by
    // processEvents on the audio thread to bound the events' delta frames.
    std::atomic<int32_t> mAnnouncedBlockSize{0};
    std::atomic<uint8_t> mSettingProgram{0}; // read by parameter calls on any thread

    alignas(16) float mFifo[kFifoFrames * 2];
    int32_t mCarryAtStart = 0;
    int32_t mCarryCount = 0;
    float mCarry[kCarryFrames * 2];
    float mHeldFrame[2] = {0.0f, 0.0f};
    float mFadeGain = 1.0f;
    bool mFadeRunning = false; // audio thread: the muted output has begun its fade

    CPerfMeter mPerfMeter;
    CHostChangeReport mHostReport{*this};
    // Entered by every user-interface call of the host, every program change and the
    // program-change worker; parameter calls only take it without waiting (TryEnterLight).
    CUserInterfaceSection mSection;
    // Built with the editor host (the ring's owner), started by open, stopped by close.
    std::unique_ptr<CProgramChangeWorker> mProgramWorker;
    uint8_t mHostSwitch[kNumParams] = {}; // 1 for the host parameters that are switches
    int32_t mHostKind = kHostOther;
    int32_t mHostVersion = 0;
};
