// Base of a VST 2.x plug-in object: owns the effect record handed to the host, turns the host's
// calls on that record into virtual operations, and wraps the basic host callback calls.
//
// Threads: the host calls processReplacing (and the events opcode, see AudioEffectX) on its
// audio thread, setParameter on any thread, everything else on its user-interface thread.
// Nothing in the dispatch path allocates, locks or does I/O.
#pragma once

#include <cstddef>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/VstInterface.h"

class AudioEffect;

// Made by the plug-in (one definition in the program): allocates the plug-in object for a host
// callback, null when it cannot. Called by the exported entry.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

// Copies at most maxLen characters of src into dst and always terminates it (dst must hold
// maxLen + 1 bytes). A null src gives an empty text.
void VstCopyText(char* dst, const char* src, std::size_t maxLen);

class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    // Deletes the editor, if one is registered.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Turns one host opcode into the virtual operation it stands for. Indexes and pointers from
    // the host are checked first: an out-of-range index or a missing buffer answers 0 and calls
    // nothing.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    // ---- State ----
    virtual void open() { }
    virtual void close() { }
    virtual void suspend() { }
    virtual void resume() { }

    // ---- Processing ----
    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) { }
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                        VstInt32 /*sampleFrames*/)
    { }

    // ---- Parameters ----
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) { }
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Sets the parameter and tells the host, which records it as automation.
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }

    // ---- Programs and chunks ----
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) { }
    virtual void getProgramName(char* name) { *name = 0; }
    // Points *data at the chunk (owned by the plug-in) and answers its size in bytes.
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false)
    {
        return 0;
    }

    // ---- Audio settings ----
    virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }
    virtual float getSampleRate() { return sampleRate; }
    virtual VstInt32 getBlockSize() { return blockSize; }

    // ---- Declarations towards the host (called by the plug-in's constructor) ----
    virtual void setUniqueID(VstInt32 iD) { cEffect.uniqueID = iD; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    virtual void canProcessReplacing(bool state = true) { SetFlag(effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing(bool state = true)
    {
        SetFlag(effFlagsCanDoubleReplacing, state);
    }
    virtual void programsAreChunks(bool state = true) { SetFlag(effFlagsProgramChunks, state); }
    // Registers the editor (owned from now on) and sets or clears the has-editor flag.
    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }

    AEffect* getAeffect() { return &cEffect; }

    // ---- Host callback ----
    // The host's VST version; 1 for an old host that answers 0 or when there is no host.
    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // The plug-in object behind an effect record, or null when the record is not one of ours
    // (null, wrong magic, no object, or an object that does not own this record).
    static AudioEffect* FromAEffect(AEffect* effect);

protected:
    void SetFlag(VstInt32 flag, bool state);
    bool IsParameterIndex(VstInt32 index) const { return index >= 0 && index < numParams; }
    VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    // The plug-in base's state keeps the names derived plug-ins know it by.
    // NOLINTBEGIN(readability-identifier-naming)
    float sampleRate = 44100.0f;
    AEffEditor* editor = nullptr;
    audioMasterCallback audioMaster = nullptr;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 curProgram = 0;
    VstInt32 blockSize = 1024;
    AEffect cEffect{};
    // NOLINTEND(readability-identifier-naming)

private:
    // The entry points stored in the effect record; each validates the record first.
    static VstIntPtr DispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                         VstIntPtr value, void* ptr, float opt);
    static void ProcessClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames);
    static void ProcessClassReplacing(AEffect* e, float** inputs, float** outputs,
                                      VstInt32 sampleFrames);
    static void ProcessClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                            VstInt32 sampleFrames);
    static void SetParameterClass(AEffect* e, VstInt32 index, float value);
    static float GetParameterClass(AEffect* e, VstInt32 index);
};
