// The plug-in base: effect record, the static entry points the host calls, and the dispatch of
// the basic opcodes.
#include "platform/vst/AudioEffect.h"

#include <climits>
#include <cmath>
#include <cstring>

// Copies until maxLen characters or src's terminator, whichever comes first, then writes the
// terminator at dst[n]. With maxLen 3 and src "abcdef", dst gets "abc" and a zero at index 3. A
// null dst writes nothing.
void VstCopyText(char* dst, const char* src, std::size_t maxLen)
{
    if (!dst) {
        return;
    }
    std::size_t n = 0;
    if (src) {
        while (n < maxLen && src[n] != 0) {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = 0;
}

// Fills the record the host reads: its entry points are the static functions below, which find
// this object again through the object field. The counts mirror the arguments. Inputs, outputs,
// unique ID, version and flags are defaults that the plug-in's constructor changes through the set
// and can functions.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchEffectClass;
    cEffect.process = ProcessClass;
    cEffect.setParameter = SetParameterClass;
    cEffect.getParameter = GetParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = VstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = ProcessClassReplacing;
    cEffect.processDoubleReplacing = ProcessClassDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    // The editor registered through setEditor is owned by the effect and is deleted here.
    delete editor;
    editor = nullptr;
    // A host that still holds the record after close finds it no longer valid.
    cEffect.magic = 0;
    cEffect.object = nullptr;
}

// Sets or clears only the given bits and leaves the others. With flags 0b0101, clearing 0b0100
// leaves 0b0001, and setting 0b0010 gives 0b0111.
void AudioEffect::SetFlag(VstInt32 flag, bool state)
{
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // The has-editor flag follows the pointer, so the host sees an editor only while one is
    // registered. Passing null clears the flag but does not delete the previous editor.
    SetFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstIntPtr AudioEffect::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    // Without a host callback every host call answers 0, the same as a host that answered 0.
    if (!audioMaster) {
        return 0;
    }
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

VstInt32 AudioEffect::getMasterVersion()
{
    const VstIntPtr version = CallHost(audioMasterVersion);
    // An answer of 0 (an old host, or no host) becomes 1. Any other answer is narrowed to 32 bits
    // and passed on.
    return version ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return static_cast<VstInt32>(CallHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    CallHost(audioMasterIdle);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The plug-in's own value is set first. The host is then told the index and the value (in
    // opt), so what it records matches what the plug-in now holds.
    setParameter(index, value);
    CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

AudioEffect* AudioEffect::FromAEffect(AEffect* effect)
{
    // The checks run in dependent order: the magic is read only from a non-null record, and the
    // object is dereferenced only once both the magic and the object field are set.
    if (!effect || effect->magic != kEffectMagic || !effect->object) {
        return nullptr;
    }
    auto* object = static_cast<AudioEffect*>(effect->object);
    // The object must point back to this very record. A record whose object field names an
    // instance owning a different record gives null.
    return object->getAeffect() == effect ? object : nullptr;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    // The text opcodes reuse ptr as a character buffer, while other opcodes cast it to their own
    // type.
    char* text = static_cast<char*>(ptr);
    // A parameter's label, display or name: only into a buffer the host gave, only for a
    // parameter the plug-in declared.
    const auto parameterText = [&](void (AudioEffect::*get)(VstInt32, char*)) {
        if (text && IsParameterIndex(index)) {
            (this->*get)(index, text);
        }
        // The text opcodes always answer 0, whether or not any text was written.
        return VstIntPtr(0);
    };
    switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    // The program number comes in value. With 4 programs, values 0 to 3 reach setProgram, and 4 or
    // -1 are ignored.
    case effSetProgram:
        // Only programs the plug-in declared; anything else is ignored.
        if (value >= 0 && value < numPrograms) {
            setProgram(static_cast<VstInt32>(value));
        }
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
        if (text) {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text) {
            getProgramName(text);
        }
        return 0;
    case effGetParamLabel: return parameterText(&AudioEffect::getParameterLabel);
    case effGetParamDisplay: return parameterText(&AudioEffect::getParameterDisplay);
    case effGetParamName: return parameterText(&AudioEffect::getParameterName);
    // The rate arrives in opt, not in value.
    case effSetSampleRate:
        // A rate of zero, below zero or not a number would only divide by zero later.
        if (std::isfinite(opt) && opt > 0.0f) {
            setSampleRate(opt);
        }
        return 0;
    case effSetBlockSize:
        // The range check keeps the narrowing cast exact. Where VstIntPtr is 64 bits, a value of
        // 4294967808 (2^32 + 512) would otherwise come out as 512.
        if (value >= 0 && value <= INT32_MAX) {
            setBlockSize(static_cast<VstInt32>(value));
        }
        return 0;
    case effMainsChanged:
        // Any nonzero value switches the plug-in on through resume, and zero switches it off
        // through suspend.
        if (value) {
            resume();
        } else {
            suspend();
        }
        return 0;
    case effEditGetRect:
        if (editor && ptr) {
            // The editor writes its rectangle's address into *ptr. The answer is 1 only when the
            // editor reports a size.
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        }
        return 0;
    case effEditOpen:
        if (editor) {
            // ptr is the host's parent window and is passed on even when null. The editor's answer
            // alone decides between 1 and 0.
            return editor->open(ptr) ? 1 : 0;
        }
        return 0;
    case effEditClose:
        if (editor) {
            editor->close();
            // Close and idle answer 1 whenever an editor is registered, whatever that editor did.
            return 1;
        }
        return 0;
    case effEditIdle:
        if (editor) {
            editor->idle();
            return 1;
        }
        return 0;
    case effIdentify: return VstFourCC('N', 'v', 'E', 'f');
    case effGetChunk:
        if (ptr) {
            *static_cast<void**>(ptr) = nullptr;
            return getChunk(static_cast<void**>(ptr), index != 0);
        }
        return 0;
    case effSetChunk:
        // A chunk the host cannot describe (no data, no size) is not handed on.
        if (ptr && value > 0 && value <= INT32_MAX) {
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        }
        return 0;
    default: return 0;
    }
}

VstIntPtr AudioEffect::DispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                           VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* object = FromAEffect(e);
    if (!object) {
        return 0;
    }
    // dispatcher runs close() while the object is still whole. The delete then runs the
    // destructors, so neither e nor object may be touched after it.
    if (opcode == effClose) {
        // Close ends the instance: the object and its record are gone afterwards.
        object->dispatcher(opcode, index, value, ptr, opt);
        delete object;
        return 1;
    }
    return object->dispatcher(opcode, index, value, ptr, opt);
}

void AudioEffect::ProcessClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    AudioEffect* object = FromAEffect(e);
    // Null outputs or a negative frame count are dropped before any plug-in code runs. Null inputs
    // are still passed on.
    if (object && outputs && sampleFrames >= 0) {
        object->process(inputs, outputs, sampleFrames);
    }
}

void AudioEffect::ProcessClassReplacing(AEffect* e, float** inputs, float** outputs,
                                        VstInt32 sampleFrames)
{
    AudioEffect* object = FromAEffect(e);
    if (object && outputs && sampleFrames >= 0) {
        object->processReplacing(inputs, outputs, sampleFrames);
    }
}

void AudioEffect::ProcessClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                              VstInt32 sampleFrames)
{
    AudioEffect* object = FromAEffect(e);
    if (object && outputs && sampleFrames >= 0) {
        object->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
}

void AudioEffect::SetParameterClass(AEffect* e, VstInt32 index, float value)
{
    // An index outside 0 to numParams - 1 is dropped as well; with 8 parameters, index 8 never
    // reaches setParameter.
    AudioEffect* object = FromAEffect(e);
    // A value that is not a number cannot be clamped into range: it is dropped.
    if (object && object->IsParameterIndex(index) && std::isfinite(value)) {
        object->setParameter(index, value);
    }
}

float AudioEffect::GetParameterClass(AEffect* e, VstInt32 index)
{
    AudioEffect* object = FromAEffect(e);
    if (object && object->IsParameterIndex(index)) {
        return object->getParameter(index);
    }
    // An unknown record or an out-of-range index reads as 0.0.
    return 0.0f;
}
