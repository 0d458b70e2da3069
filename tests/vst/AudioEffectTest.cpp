// The plug-in base as a host sees it: the effect record, the dispatcher's mapping of opcodes onto
// the virtual operations, the base's own answers, the defence against bad host input, the host
// callback helpers and the entry's version rule.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstEntry.h"

namespace {

struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// A fake host: records every callback and answers the few questions the base asks.
struct FakeHost
{
    // Every member is static because the host callback is a plain function pointer with no
    // instance to hold state, so the record is shared by all tests in the process and must be
    // cleared with Reset before each test reads it.
    static inline std::vector<HostCall> calls;
    // What the host answers to audioMasterVersion; tests set it to 0 to see the entry refuse to
    // build an object and getMasterVersion fall back to 1.
    static inline VstIntPtr version = 2400;
    // Its address is what audioMasterGetTime answers, so a test can compare the pointer
    // getTimeInfo returns with this object directly.
    static inline VstTimeInfo timeInfo{};
    // When false, audioMasterGetTime answers 0, which getTimeInfo turns into a null pointer.
    static inline bool giveTime = true;

    // Restores every static to its starting value; the fixture calls it in SetUp, and the tests
    // that build their own objects call it themselves.
    static void Reset()
    {
        calls.clear();
        version = 2400;
        timeInfo = VstTimeInfo{};
        giveTime = true;
    }
    static VstIntPtr Callback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt)
    {
        // The call is recorded before the switch, so Count and calls.back also see opcodes this
        // host answers with 0; the pointer argument is not kept, so only opcode, index, value and
        // opt can be checked.
        calls.push_back({opcode, index, value, opt});
        switch (opcode) {
        case audioMasterVersion: return version;
        case audioMasterGetTime: return giveTime ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
        case audioMasterGetVendorString:
            std::strcpy(static_cast<char*>(ptr), "Steinberg");
            return 1;
        case audioMasterGetProductString: std::strcpy(static_cast<char*>(ptr), "Cubase"); return 1;
        // Display, edit, window and I/O notifications answer 1, so the helpers that send them
        // report true.
        case audioMasterUpdateDisplay:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        case audioMasterSizeWindow:
        case audioMasterIOChanged: return 1;
        // Any other opcode answers 0, including audioMasterWantMidi and audioMasterAutomate, whose
        // answers the tests never read.
        default: return 0;
        }
    }
    // Counts the recorded calls with one opcode; for example, after a resume with the synth flag
    // set, audioMasterWantMidi counts 1.
    static int Count(VstInt32 opcode)
    {
        int n = 0;
        for (const auto& c : calls) {
            n += c.opcode == opcode ? 1 : 0;
        }
        return n;
    }
};

// An effect that records which virtual operation the dispatcher reached, with its arguments.
class RecordingEffect : public AudioEffectX
{
public:
    // Incremented by the destructor; a test resets it to 0 and expects 1 after effClose, which
    // shows that close deleted the object.
    static inline int destroyed = 0;

    explicit RecordingEffect(audioMasterCallback host, VstInt32 programs = 4, VstInt32 params = 3)
        : AudioEffectX(host, programs, params)
    { }
    ~RecordingEffect() override { ++destroyed; }

    std::string last;
    // The -99 starting values are sentinels: Note("", -99) restores them before each dispatch, so
    // a call that reaches nothing is distinguishable from one that reached an operation with index
    // -1.
    VstInt32 lastIndex = -99;
    VstIntPtr lastValue = -99;
    float lastFloat = -99.0f;
    bool lastFlag = false;

    // Overwrites all five fields on every call, so an operation that passes only its name leaves
    // index -1; that is why the tables expect -1 for operations without an index.
    void Note(const char* name, VstInt32 index = -1, VstIntPtr value = 0, float f = 0.0f,
              bool flag = false)
    {
        last = name;
        lastIndex = index;
        lastValue = value;
        lastFloat = f;
        lastFlag = flag;
    }

    void open() override { Note("open"); }
    void close() override { Note("close"); }
    void suspend() override { Note("suspend"); }
    // The base's resume runs first; with the synth flag set, it sends the host audioMasterWantMidi
    // with value 1.
    void resume() override
    {
        AudioEffectX::resume();
        Note("resume");
    }
    // Writes a constant 0.25 to the left output and -0.25 to the right, so a test can tell from
    // the buffers alone whether processing reached the object; the frame count is stored as the
    // index.
    void processReplacing(float** /*in*/, float** out, VstInt32 frames) override
    {
        Note("processReplacing", frames);
        for (VstInt32 i = 0; i < frames; ++i) {
            out[0][i] = 0.25f;
            out[1][i] = -0.25f;
        }
    }
    void setParameter(VstInt32 index, float value) override
    {
        Note("setParameter", index, 0, value);
    }
    float getParameter(VstInt32 index) override
    {
        Note("getParameter", index);
        // Answers 0.5 plus the index, so the host-side value shows which index arrived: index 1
        // gives 1.5.
        return 0.5f + static_cast<float>(index);
    }
    void getParameterName(VstInt32 index, char* text) override
    {
        Note("getParameterName", index);
        std::strcpy(text, "Cutoff");
    }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        Note("getParameterDisplay", index);
        std::strcpy(text, "64");
    }
    void getParameterLabel(VstInt32 index, char* text) override
    {
        Note("getParameterLabel", index);
        std::strcpy(text, "Hz");
    }
    // The base call stores the current program, which is how effGetProgram later answers 3 after
    // effSetProgram with value 3.
    void setProgram(VstInt32 program) override
    {
        AudioEffectX::setProgram(program);
        Note("setProgram", program);
    }
    // The name itself becomes last, so a test can check the exact text the dispatcher passed on,
    // such as "Renamed".
    void setProgramName(char* name) override { Note(name); }
    void getProgramName(char* name) override
    {
        Note("getProgramName");
        std::strcpy(name, "Init");
    }
    // Hands out the 8-byte member array and reports 4 bytes for a preset and 8 for a bank, so the
    // returned size alone shows which flag came through.
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        Note("getChunk", -1, 0, 0.0f, isPreset);
        *data = mChunk;
        return isPreset ? 4 : 8;
    }
    // Echoes byteSize back, so the dispatcher's answer shows the size arrived unchanged.
    VstInt32 setChunk(void* /*data*/, VstInt32 byteSize, bool isPreset) override
    {
        Note("setChunk", -1, byteSize, 0.0f, isPreset);
        return byteSize;
    }
    // The base call runs first so that getSampleRate reflects the new rate when the test reads it.
    void setSampleRate(float rate) override
    {
        AudioEffectX::setSampleRate(rate);
        Note("setSampleRate", -1, 0, rate);
    }
    void setBlockSize(VstInt32 size) override
    {
        AudioEffectX::setBlockSize(size);
        Note("setBlockSize", size);
    }
    // Stores the event count as the index and answers 1, which the dispatcher passes back.
    VstInt32 processEvents(VstEvents* events) override
    {
        Note("processEvents", events->numEvents);
        return 1;
    }
    // Stores the program in index and the category in value, so a test can check that the
    // dispatcher did not swap them.
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override
    {
        Note("getProgramNameIndexed", index, category);
        std::strcpy(text, "P");
        return true;
    }
    // Fills a label but answers true only for indexes 0 and 1, so index 2 makes the dispatcher
    // answer 0.
    bool getOutputProperties(VstInt32 index, VstPinProperties* p) override
    {
        Note("getOutputProperties", index);
        std::strcpy(p->label, "Out");
        return index < 2;
    }
    bool getEffectName(char* name) override
    {
        Note("getEffectName");
        std::strcpy(name, "Rec");
        return true;
    }
    // Answers 1 only for "receiveVstEvents" and -1 for any other text.
    VstInt32 canDo(char* text) override
    {
        Note("canDo");
        return std::strcmp(text, "receiveVstEvents") == 0 ? 1 : -1;
    }
    // Answers 7 with midiProgram set to 5; the dispatcher's result of 7 shows the return value is
    // passed through.
    VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* p) override
    {
        Note("getMidiProgramName", channel);
        p->midiProgram = 5;
        return 7;
    }
    bool hasMidiProgramsChanged(VstInt32 channel) override
    {
        Note("hasMidiProgramsChanged", channel);
        return true;
    }
    // Both program-change brackets answer false, which the dispatcher turns into 0.
    bool beginSetProgram() override
    {
        Note("beginSetProgram");
        return false;
    }
    bool endSetProgram() override
    {
        Note("endSetProgram");
        return false;
    }

    using AudioEffectX::isSynth;

private:
    // Holds the bytes 1 to 8, so a test reading the handed-out chunk finds 8 at offset 7.
    char mChunk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

class RecordingEditor : public AEffEditor
{
public:
    // The constructor registers the editor with its effect, which sets effFlagsHasEditor; after
    // that the effect's close destroys the editor.
    explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) { effect->setEditor(this); }
    static inline int destroyed = 0;
    ~RecordingEditor() override { ++destroyed; }
    // Hands out a pointer to the member rectangle, so the caller can check identity; the
    // rectangle's right edge is 960.
    bool getRect(ERect** rect) override
    {
        *rect = &size;
        return true;
    }
    // Keeps the whole key, so a test can check that character came from index, virt from value and
    // modifier from opt.
    bool onKeyDown(VstKeyCode& key) override
    {
        lastKey = key;
        return true;
    }
    VstKeyCode lastKey{};
    ERect size{0, 0, 650, 960};
};

// The effect is heap-allocated because effClose deletes it; TearDown frees it by dispatching
// effClose rather than calling delete.
class AudioEffectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeHost::Reset();
        mEffect = new RecordingEffect(FakeHost::Callback);
        mRecord = mEffect->getAeffect();
    }
    void TearDown() override
    {
        if (mRecord) {
            mRecord->dispatcher(mRecord, effClose, 0, 0, nullptr, 0.0f);
        }
    }
    // Goes through the record's static dispatcher, the same way a host would, so the record checks
    // apply to every call.
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        return mRecord->dispatcher(mRecord, opcode, index, value, ptr, opt);
    }

    RecordingEffect* mEffect = nullptr;
    AEffect* mRecord = nullptr;
};

} // namespace

TEST(VstInterface, MagicAndVersionHaveTheirBinaryValues)
{
    // 'VstP' read as a big-endian four-character code.
    EXPECT_EQ(kEffectMagic, 0x56737450);
    // The first character lands in the highest byte, as 'O', 'T', 'S', 'R' packed in order.
    EXPECT_EQ(VstFourCC('O', 'T', 'S', 'R'), 0x4F545352);
    EXPECT_EQ(kVstVersion, 2400);
}

// A new effect has 1 input, 2 outputs, no flags and a 44.1 kHz sample rate before any opcode
// changes them.
TEST_F(AudioEffectFixture, RecordStartsWithTheBaseDeclarations)
{
    // A fresh object declares itself through its record before the plug-in changes anything.
    EXPECT_EQ(mRecord->magic, kEffectMagic);
    EXPECT_EQ(mRecord->object, mEffect);
    EXPECT_EQ(mRecord->numPrograms, 4);
    EXPECT_EQ(mRecord->numParams, 3);
    EXPECT_EQ(mRecord->numInputs, 1);
    EXPECT_EQ(mRecord->numOutputs, 2);
    EXPECT_EQ(mRecord->flags, 0);
    EXPECT_NE(mRecord->processReplacing, nullptr);
    EXPECT_NE(mRecord->processDoubleReplacing, nullptr);
    EXPECT_NE(mRecord->setParameter, nullptr);
    EXPECT_NE(mRecord->getParameter, nullptr);
    EXPECT_FLOAT_EQ(mEffect->getSampleRate(), 44100.0f);
}

TEST_F(AudioEffectFixture, DeclarationsSetTheirFlags)
{
    // Each declaration sets exactly its flag and can be taken back.
    struct Case
    {
        void (*apply)(RecordingEffect&, bool);
        VstInt32 flag;
    } cases[] = {
        {[](RecordingEffect& e, bool s) { e.canProcessReplacing(s); }, effFlagsCanReplacing},
        {[](RecordingEffect& e, bool s) { e.canDoubleReplacing(s); }, effFlagsCanDoubleReplacing},
        {[](RecordingEffect& e, bool s) { e.programsAreChunks(s); }, effFlagsProgramChunks},
        {[](RecordingEffect& e, bool s) { e.isSynth(s); }, effFlagsIsSynth},
        {[](RecordingEffect& e, bool s) { e.noTail(s); }, effFlagsNoSoundInStop},
    };
    // Setting a flag and then clearing it must return flags to exactly 0, which shows that no
    // setter touches another setter's bit.
    for (const auto& c : cases) {
        c.apply(*mEffect, true);
        EXPECT_EQ(mRecord->flags, c.flag);
        c.apply(*mEffect, false);
        EXPECT_EQ(mRecord->flags, 0);
    }
    mEffect->setUniqueID(VstFourCC('O', 'T', 'S', 'R'));
    mEffect->setNumInputs(0);
    mEffect->setNumOutputs(2);
    mEffect->setInitialDelay(64);
    EXPECT_EQ(mRecord->uniqueID, VstFourCC('O', 'T', 'S', 'R'));
    EXPECT_EQ(mRecord->numInputs, 0);
    EXPECT_EQ(mRecord->initialDelay, 64);
}

TEST_F(AudioEffectFixture, OpcodesReachTheirOperations)
{
    // Every opcode with a plain argument reaches the operation of the same meaning.
    char text[256] = {};
    VstPinProperties pin{};
    MidiProgramName midiProgram{};
    struct Case
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        float opt;
        const char* reached;
        VstInt32 reachedIndex;
        VstIntPtr result;
    } cases[] = {
        {effOpen, 0, 0, nullptr, 0, "open", -1, 0},
        {effMainsChanged, 0, 0, nullptr, 0, "suspend", -1, 0},
        {effMainsChanged, 0, 1, nullptr, 0, "resume", -1, 0},
        {effSetProgram, 0, 3, nullptr, 0, "setProgram", 3, 0},
        {effGetParamName, 2, 0, text, 0, "getParameterName", 2, 0},
        {effGetParamDisplay, 1, 0, text, 0, "getParameterDisplay", 1, 0},
        {effGetParamLabel, 0, 0, text, 0, "getParameterLabel", 0, 0},
        {effGetProgramName, 0, 0, text, 0, "getProgramName", -1, 0},
        {effSetBlockSize, 0, 333, nullptr, 0, "setBlockSize", 333, 0},
        {effProcessEvents, 0, 0, nullptr, 0, "", -99, 0}, // no events record: nothing is called
        {effGetProgramNameIndexed, 2, 0, text, 0, "getProgramNameIndexed", 2, 1},
        {effGetOutputProperties, 1, 0, &pin, 0, "getOutputProperties", 1, 1},
        {effGetOutputProperties, 2, 0, &pin, 0, "getOutputProperties", 2, 0},
        {effGetEffectName, 0, 0, text, 0, "getEffectName", -1, 1},
        {effGetMidiProgramName, 0, 0, &midiProgram, 0, "getMidiProgramName", 0, 7},
        {effHasMidiProgramsChanged, 0, 0, nullptr, 0, "hasMidiProgramsChanged", 0, 1},
        {effBeginSetProgram, 0, 0, nullptr, 0, "beginSetProgram", -1, 0},
        {effEndSetProgram, 0, 0, nullptr, 0, "endSetProgram", -1, 0},
    };
    // Resetting with Note("", -99) before each case lets a case that reaches nothing expect an
    // empty name with index -99, as the null effProcessEvents case does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        mEffect->Note("", -99);
        EXPECT_EQ(Dispatch(c.opcode, c.index, c.value, c.ptr, c.opt), c.result);
        EXPECT_EQ(mEffect->last, c.reached);
        EXPECT_EQ(mEffect->lastIndex, c.reachedIndex);
    }
    // Answers 3 because the effSetProgram case in the table above stored program 3 in the base.
    EXPECT_EQ(Dispatch(effGetProgram), 3);

    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(mEffect->last, "setSampleRate");
    EXPECT_FLOAT_EQ(mEffect->getSampleRate(), 48000.0f);

    char name[] = "Renamed";
    Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(mEffect->last, "Renamed");

    // Category in value, program in index.
    Dispatch(effGetProgramNameIndexed, 1, 5, text);
    EXPECT_EQ(mEffect->lastIndex, 1);
    EXPECT_EQ(mEffect->lastValue, 5);

    // A zeroed events record with numEvents 0 still reaches processEvents, unlike the null pointer
    // in the table.
    char events[sizeof(VstEvents)] = {};
    reinterpret_cast<VstEvents*>(events)->numEvents = 0;
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, events), 1);
    EXPECT_EQ(mEffect->last, "processEvents");

    char canDo[] = "receiveVstEvents";
    char cannot[] = "sendVstEvents";
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, canDo), 1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, cannot), -1);
}

TEST_F(AudioEffectFixture, ChunksTravelWithTheirKind)
{
    // The chunk opcodes hand the preset flag (index) and the size (value) on, and back.
    void* data = nullptr;
    // Index 0 asks for a bank, and the 8-byte answer confirms that the flag arrived as false.
    EXPECT_EQ(Dispatch(effGetChunk, 0, 0, &data), 8);
    EXPECT_FALSE(mEffect->lastFlag);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<char*>(data)[7], 8);
    EXPECT_EQ(Dispatch(effGetChunk, 1, 0, &data), 4);
    EXPECT_TRUE(mEffect->lastFlag);

    char chunk[20] = {};
    EXPECT_EQ(Dispatch(effSetChunk, 1, 20, chunk), 20);
    EXPECT_EQ(mEffect->last, "setChunk");
    EXPECT_EQ(mEffect->lastValue, 20);
    EXPECT_TRUE(mEffect->lastFlag);
    // The same size with index 0 clears the flag, so the flag follows index on every call.
    EXPECT_EQ(Dispatch(effSetChunk, 0, 20, chunk), 20);
    EXPECT_FALSE(mEffect->lastFlag);
}

TEST_F(AudioEffectFixture, BaseGivesTheDefaultAnswers)
{
    // What a plug-in does not override answers as a VST 2.4 synth's base does.
    mEffect->isSynth();
    // These buffers only have to exist; the base answers each of the opcodes below without
    // overriding code.
    VstParameterProperties props{};
    MidiKeyName key{};
    char text[64] = "1.0";
    struct Case
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        VstIntPtr expected;
    } cases[] = {
        {effCanBeAutomated, 0, 0, nullptr, 1},
        {effCanBeAutomated, 2, 0, nullptr, 1},
        {effGetPlugCategory, 0, 0, nullptr, kPlugCategSynth},
        {effGetVstVersion, 0, 0, nullptr, 2400},
        {effGetTailSize, 0, 0, nullptr, 0},
        {effSetSpeakerArrangement, 0, 0, nullptr, 0},
        {effGetSpeakerArrangement, 0, 0, nullptr, 0},
        {effGetMidiKeyName, 0, 0, &key, 0},
        {effGetParameterProperties, 0, 0, &props, 0},
        {effString2Parameter, 0, 0, text, 0},
        {effGetVendorString, 0, 0, text, 0},
        {effGetProductString, 0, 0, text, 0},
        {effGetVendorVersion, 0, 0, nullptr, 0},
        {effGetInputProperties, 0, 0, text, 0},
        {effGetCurrentMidiProgram, 0, 0, &key, -1},
        {effStartProcess, 0, 0, nullptr, 0},
        {effStopProcess, 0, 0, nullptr, 0},
        {effSetProcessPrecision, 0, 1, nullptr, 0},
        {effEditGetRect, 0, 0, text, 0}, // no editor
        {effEditOpen, 0, 0, nullptr, 0},
        {effEditKeyDown, 'a', 0, nullptr, 0},
        {9999, 0, 0, nullptr, 0},
    };
    // The last cases include an opcode the base does not know (9999), which answers 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(Dispatch(c.opcode, c.index, c.value, c.ptr), c.expected);
    }
    // Clearing the synth flag turns the category answer into kPlugCategUnknown.
    mEffect->isSynth(false);
    EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategUnknown);
}

TEST_F(AudioEffectFixture, BadHostInputCallsNothing)
{
    // Out-of-range indexes, missing buffers and impossible values answer 0 and reach nothing.
    char text[64] = {};
    struct Case
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        float opt;
    } cases[] = {
        {effSetProgram, 0, 4, nullptr, 0}, // 4 programs: 0..3
        {effSetProgram, 0, -1, nullptr, 0},
        {effGetParamName, 3, 0, text, 0}, // 3 parameters: 0..2
        {effGetParamName, -1, 0, text, 0},
        {effGetParamDisplay, 0, 0, nullptr, 0},
        {effGetParamLabel, 7, 0, text, 0},
        {effGetProgramName, 0, 0, nullptr, 0},
        {effSetProgramName, 0, 0, nullptr, 0},
        {effGetProgramNameIndexed, 4, 0, text, 0},
        {effGetProgramNameIndexed, -1, 0, text, 0},
        {effGetChunk, 0, 0, nullptr, 0},
        {effSetChunk, 0, 10, nullptr, 0},
        {effSetChunk, 0, 0, text, 0},
        {effSetChunk, 0, -5, text, 0},
        {effSetSampleRate, 0, 0, nullptr, 0.0f},
        {effSetSampleRate, 0, 0, nullptr, -44100.0f},
        {effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN()},
        {effSetBlockSize, 0, -1, nullptr, 0},
        {effGetOutputProperties, 0, 0, nullptr, 0},
        {effGetEffectName, 0, 0, nullptr, 0},
        {effCanDo, 0, 0, nullptr, 0},
        {effGetMidiProgramName, 16, 0, text, 0},
        {effGetMidiProgramName, 0, 0, nullptr, 0},
        {effHasMidiProgramsChanged, -1, 0, nullptr, 0},
    };
    // The cases cover program 4 and -1 against 4 programs, parameter 3 and -1 against 3
    // parameters, null buffers, chunk sizes of 0 or below, a zero, negative or NaN rate, a
    // negative block size and MIDI channel 16.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        mEffect->Note("", -99);
        EXPECT_EQ(Dispatch(c.opcode, c.index, c.value, c.ptr, c.opt), 0);
        EXPECT_EQ(mEffect->last, "");
    }
    // The rejected rates leave the starting rate in place.
    EXPECT_FLOAT_EQ(mEffect->getSampleRate(), 44100.0f);

    // The static parameter entries reject an index out of range and a NaN value just as the
    // dispatcher does.
    mRecord->setParameter(mRecord, 3, 0.5f);
    mRecord->setParameter(mRecord, -1, 0.5f);
    mRecord->setParameter(mRecord, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(mEffect->last, "");
    // An out-of-range read answers 0 without calling getParameter on the object.
    EXPECT_EQ(mRecord->getParameter(mRecord, 3), 0.0f);
    EXPECT_EQ(mEffect->last, "");
}

TEST_F(AudioEffectFixture, StaticEntryPointsRefuseForeignRecords)
{
    // A null record, a wrong magic or a record not owned by its object reaches no object.
    EXPECT_EQ(mRecord->dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0), 0);
    // The copy shares the object pointer and magic but has a different address; the base accepts
    // only the record its object owns, so dispatching through it answers 0.
    AEffect copy = *mRecord; // points at the object, but is not its record
    EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0), 0);
    // The wrong magic is rejected even though the object pointer is the real effect.
    AEffect foreign{};
    foreign.magic = 0x12345678;
    foreign.object = mEffect;
    EXPECT_EQ(mRecord->dispatcher(&foreign, effGetVstVersion, 0, 0, nullptr, 0), 0);
    float left[4] = {}, right[4] = {};
    float* outs[2] = {left, right};
    mRecord->processReplacing(nullptr, nullptr, outs, 4);
    mRecord->processReplacing(&copy, nullptr, outs, 4);
    mRecord->setParameter(nullptr, 0, 0.5f);
    EXPECT_EQ(mRecord->getParameter(nullptr, 0), 0.0f);
    // left[0] still being 0 shows that none of the rejected processReplacing calls wrote any
    // output.
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(mEffect->last, "");

    // The real record works.
    mRecord->processReplacing(mRecord, nullptr, outs, 4);
    EXPECT_EQ(left[3], 0.25f);
    EXPECT_EQ(right[3], -0.25f);
    mRecord->setParameter(mRecord, 2, 0.75f);
    EXPECT_EQ(mEffect->last, "setParameter");
    EXPECT_FLOAT_EQ(mEffect->lastFloat, 0.75f);
    // Index 1 reads back as 0.5 + 1 = 1.5 from the recording getParameter.
    EXPECT_FLOAT_EQ(mRecord->getParameter(mRecord, 1), 1.5f);
    // No output arrays or a negative count reach nothing.
    mEffect->Note("");
    mRecord->processReplacing(mRecord, nullptr, nullptr, 4);
    mRecord->processReplacing(mRecord, nullptr, outs, -1);
    EXPECT_EQ(mEffect->last, "");
}

// This test builds its own objects rather than using the fixture, because close deletes them and
// only fresh counters give the expected 1.
TEST(AudioEffectLifetime, CloseDeletesObjectAndEditor)
{
    // The close opcode ends the instance: the object and its registered editor are destroyed.
    FakeHost::Reset();
    RecordingEffect::destroyed = 0;
    RecordingEditor::destroyed = 0;
    auto* effect = new RecordingEffect(FakeHost::Callback);
    // The pointer is not kept: once registered, the editor is destroyed along with the effect when
    // effClose runs.
    new RecordingEditor(effect);
    AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->flags & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(RecordingEffect::destroyed, 1);
    EXPECT_EQ(RecordingEditor::destroyed, 1);
}

TEST_F(AudioEffectFixture, EditorCallsReachTheEditor)
{
    // With an editor registered, rectangle and keys go to it; unregistering clears the flag.
    auto* editor = new RecordingEditor(mEffect);
    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_EQ(rect, &editor->size);
    EXPECT_EQ(rect->right, 960);
    // The key's character comes from index, its virtual code from value, and its modifier from
    // opt, 2.0f becoming 2.
    EXPECT_EQ(Dispatch(effEditKeyDown, 'x', 3, nullptr, 2.0f), 1);
    EXPECT_EQ(editor->lastKey.character, 'x');
    EXPECT_EQ(editor->lastKey.virt, 3);
    EXPECT_EQ(editor->lastKey.modifier, 2);
    EXPECT_EQ(Dispatch(effEditKeyUp, 'x'), 0);
    EXPECT_EQ(Dispatch(effSetEditKnobMode, 0, 2), 0);
    int window = 0;
    // The base editor's open answers 0 yet marks the editor open, and effEditClose clears that
    // again.
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &window), 0); // the base editor opens nothing
    EXPECT_TRUE(editor->isOpen());
    Dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());
    // After unregistering, the test deletes the editor itself, and TearDown then closes only the
    // effect.
    mEffect->setEditor(nullptr);
    EXPECT_EQ(mRecord->flags & effFlagsHasEditor, 0);
    delete editor;
}

TEST_F(AudioEffectFixture, HostCallbackHelpersSendTheirOpcodes)
{
    // Each helper reaches the host with its opcode and arguments, and passes the answer back.
    mEffect->isSynth();
    // A resume with the synth flag set sends exactly one audioMasterWantMidi, and its value is 1.
    Dispatch(effMainsChanged, 0, 1);
    ASSERT_EQ(FakeHost::Count(audioMasterWantMidi), 1);
    EXPECT_EQ(FakeHost::calls.back().value, 1);

    FakeHost::calls.clear();
    // setParameterAutomated both reaches the object's setParameter and sends one
    // audioMasterAutomate, carrying the index in index and the value in opt.
    mEffect->setParameterAutomated(1, 0.25f);
    EXPECT_EQ(mEffect->last, "setParameter");
    ASSERT_EQ(FakeHost::calls.size(), 1u);
    EXPECT_EQ(FakeHost::calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(FakeHost::calls[0].index, 1);
    EXPECT_FLOAT_EQ(FakeHost::calls[0].opt, 0.25f);

    FakeHost::calls.clear();
    EXPECT_TRUE(mEffect->beginEdit(2));
    EXPECT_TRUE(mEffect->endEdit(2));
    EXPECT_TRUE(mEffect->updateDisplay());
    EXPECT_TRUE(mEffect->ioChanged());
    // sizeWindow sends the width in index and the height in value, as the checks on the fifth call
    // show.
    EXPECT_TRUE(mEffect->sizeWindow(960, 650));
    ASSERT_EQ(FakeHost::calls.size(), 5u);
    EXPECT_EQ(FakeHost::calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(FakeHost::calls[0].index, 2);
    EXPECT_EQ(FakeHost::calls[1].opcode, audioMasterEndEdit);
    EXPECT_EQ(FakeHost::calls[2].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(FakeHost::calls[3].opcode, audioMasterIOChanged);
    EXPECT_EQ(FakeHost::calls[4].opcode, audioMasterSizeWindow);
    EXPECT_EQ(FakeHost::calls[4].index, 960);
    EXPECT_EQ(FakeHost::calls[4].value, 650);

    FakeHost::timeInfo.tempo = 133.0;
    // The mask goes to the host as the value, and the host's pointer comes back unchanged.
    VstTimeInfo* time = mEffect->getTimeInfo(0x2E02);
    ASSERT_EQ(time, &FakeHost::timeInfo);
    EXPECT_EQ(FakeHost::calls.back().value, 0x2E02);
    FakeHost::giveTime = false;
    EXPECT_EQ(mEffect->getTimeInfo(0x2E02), nullptr);

    char vendor[64] = "x";
    char product[64] = "x";
    EXPECT_TRUE(mEffect->getHostVendorString(vendor));
    EXPECT_TRUE(mEffect->getHostProductString(product));
    EXPECT_STREQ(vendor, "Steinberg");
    EXPECT_STREQ(product, "Cubase");
    EXPECT_EQ(mEffect->getMasterVersion(), 2400);
    FakeHost::version = 0;
    // A host that answers 0 to the version query makes getMasterVersion answer 1.
    EXPECT_EQ(mEffect->getMasterVersion(), 1);
}

TEST(AudioEffectNoHost, HelpersWithoutHostAnswerNothing)
{
    // An object built without a host callback can call every helper safely.
    RecordingEffect effect(nullptr);
    // With no host callback, each helper answers null or false without a call, and the vendor text
    // is cleared to an empty string.
    EXPECT_EQ(effect.getTimeInfo(0), nullptr);
    char text[64] = "x";
    EXPECT_FALSE(effect.getHostVendorString(text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(effect.beginEdit(0));
    EXPECT_FALSE(effect.updateDisplay());
    effect.setParameterAutomated(0, 0.5f);
    EXPECT_EQ(effect.last, "setParameter");
    effect.isSynth();
    // Resume with the synth flag set still runs when there is no host to ask for MIDI.
    effect.resume();
}

namespace {
// Counts factory calls, showing whether the entry got as far as building an object.
int factoryCalls = 0;
AudioEffect* MakeRecording(audioMasterCallback host)
{
    ++factoryCalls;
    return new RecordingEffect(host);
}
AudioEffect* MakeNothing(audioMasterCallback)
{
    ++factoryCalls;
    return nullptr;
}
AudioEffect* MakeThrowing(audioMasterCallback)
{
    ++factoryCalls;
    // The entry answers null for a factory that throws, as the last check below shows.
    throw std::bad_alloc();
}
} // namespace

TEST(VstEntry, VersionZeroGivesNoEffect)
{
    // A host that answers the version query with 0 gets null and no object is built; any other
    // answer builds one object and gets its record.
    FakeHost::Reset();
    factoryCalls = 0;
    FakeHost::version = 0;
    // A version answer of 0 stops the entry before the factory runs, and the version query is the
    // only callback made.
    EXPECT_EQ(VstPluginEntry(FakeHost::Callback, MakeRecording), nullptr);
    EXPECT_EQ(factoryCalls, 0);
    ASSERT_EQ(FakeHost::calls.size(), 1u);
    EXPECT_EQ(FakeHost::calls[0].opcode, audioMasterVersion);
    // A null host callback also gives null.
    EXPECT_EQ(VstPluginEntry(nullptr, MakeRecording), nullptr);

    // Versions 1 and 2400 each build one object, which is closed again so it does not outlive the
    // loop.
    for (VstIntPtr version : {1, 2400}) {
        FakeHost::version = version;
        AEffect* record = VstPluginEntry(FakeHost::Callback, MakeRecording);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->magic, kEffectMagic);
        record->dispatcher(record, effClose, 0, 0, nullptr, 0);
    }
    EXPECT_EQ(factoryCalls, 2);
    EXPECT_EQ(VstPluginEntry(FakeHost::Callback, MakeNothing), nullptr);
    EXPECT_EQ(VstPluginEntry(FakeHost::Callback, MakeThrowing), nullptr);
    // Four calls: the two builds above, plus the factory that gave nothing and the one that threw,
    // both of which were called.
    EXPECT_EQ(factoryCalls, 4);
}

TEST(VstCopyText, CopiesAtMostTheLimitAndTerminates)
{
    // The copy never writes more than limit + 1 bytes.
    char buffer[8];
    std::memset(buffer, 'z', sizeof(buffer));
    // With limit 4, four characters are copied and the terminator goes at offset 4, so offset 5
    // keeps its 'z'.
    VstCopyText(buffer, "TESSARAN", 4);
    EXPECT_STREQ(buffer, "TESS");
    EXPECT_EQ(buffer[5], 'z');
    // A null source leaves an empty string.
    VstCopyText(buffer, nullptr, 4);
    EXPECT_STREQ(buffer, "");
    VstCopyText(buffer, "ab", 4);
    EXPECT_STREQ(buffer, "ab");
}
