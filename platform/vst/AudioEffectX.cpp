// The 2.x extension of the plug-in base: dispatch of the extended opcodes and the extended host
// callback calls.
#include "platform/vst/AudioEffectX.h"

// Only forwards to the base. All of the record's setup happens there, and the 2.x opcodes add no
// state of their own.
AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms,
                           VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{ }

void AudioEffectX::resume()
{
    // The synth flag is set through isSynth. Each switch-on of a synth asks the host for MIDI
    // events again, while a plug-in without the flag asks for nothing.
    if (cEffect.flags & effFlagsIsSynth) {
        wantEvents(1);
    }
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    // The category follows the synth flag alone: a synth answers kPlugCategSynth, and anything
    // else answers kPlugCategUnknown unless an override says otherwise.
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

namespace {
bool IsMidiChannel(VstInt32 channel)
{
    // Channels are counted from 0, so 0 to 15 are accepted, and 16 or -1 are refused.
    return channel >= 0 && channel < 16;
}
} // namespace

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    char* text = static_cast<char*>(ptr);
    // Extended opcodes are answered here. Every other opcode falls through to the base dispatcher,
    // so the basic opcodes keep the checks made there.
    switch (opcode) {
    // This call comes on the audio thread. A null event list answers 0 without calling
    // processEvents.
    case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effIdle: return fxIdle();
    case effCanBeAutomated:
        // The index check runs first, and && stops there, so an override never sees an index
        // outside 0 to numParams - 1.
        return IsParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // Only the index is checked here; text is handed on as the host gave it.
        return IsParameterIndex(index) && string2parameter(index, text) ? 1 : 0;
    // Only the program index is range-checked, and the category is passed on unchecked. With 8
    // programs, index 8 answers 0 without calling the override.
    case effGetProgramNameIndexed:
        // The host gives the category in value and the program in index.
        return text && index >= 0 && index < numPrograms &&
                       getProgramNameIndexed(static_cast<VstInt32>(value), index, text)
                   ? 1
                   : 0;
    case effGetInputProperties:
        // The pin index is handed on unchecked, so the override must refuse numbers beyond its own
        // pins.
        return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effSetSpeakerArrangement:
        // value carries the address of the input arrangement and ptr that of the output
        // arrangement. Both are handed on as given, null included.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        // Here both are addresses of pointers that the override fills in, again passed on without
        // a null check.
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    // Any nonzero value switches bypass on.
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName: return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString: return text && getVendorString(text) ? 1 : 0;
    case effGetProductString: return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    // canDo's three-way answer (1, -1 or 0) goes to the host unchanged. A null text answers 0,
    // "does not know".
    case effCanDo: return text ? canDo(text) : 0;
    case effGetTailSize: return getGetTailSize();
    case effGetParameterProperties:
        return ptr && IsParameterIndex(index) &&
                       getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))
                   ? 1
                   : 0;
    case effGetVstVersion: return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        if (editor) {
            // The key code is filled in field order from index, value and opt. value and opt are
            // each narrowed to one byte, so an opt of 3.0 gives 3.
            VstKeyCode key{index, static_cast<unsigned char>(value),
                           static_cast<unsigned char>(opt)};
            const bool taken =
                opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
            return taken ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetMidiProgramName:
        return ptr && IsMidiChannel(index)
                   ? getMidiProgramName(index, static_cast<MidiProgramName*>(ptr))
                   : 0;
    case effGetCurrentMidiProgram:
        return ptr && IsMidiChannel(index)
                   ? getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr))
                   : -1;
    case effGetMidiProgramCategory:
        return ptr && IsMidiChannel(index)
                   ? getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr))
                   : 0;
    case effHasMidiProgramsChanged:
        return IsMidiChannel(index) && hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        return ptr && IsMidiChannel(index) && getMidiKeyName(index, static_cast<MidiKeyName*>(ptr))
                   ? 1
                   : 0;
    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    case effShellGetNextPlugin: return text ? getNextShellPlugin(text) : 0;
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    // value is narrowed to 32 bits, and the base override answers it back unchanged.
    case effSetTotalSampleToProcess: return setTotalSampleToProcess(static_cast<VstInt32>(value));
    case effSetPanLaw: return setPanLaw(static_cast<VstInt32>(value), opt) ? 1 : 0;
    case effBeginLoadBank: return ptr ? beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginLoadProgram:
        return ptr ? beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effSetProcessPrecision: return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels: return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels: return getNumMidiOutputChannels();
    // Opcodes the base does not know answer 0 there as well.
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The filter goes in value. The host answers with the record's address as an integer, and an
    // answer of 0 becomes a null pointer.
    return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // A null buffer answers false without calling the host. Otherwise the text is emptied first,
    // so a host that answers without writing leaves an empty text rather than old contents.
    if (!text) {
        return false;
    }
    *text = 0;
    return CallHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    if (!text) {
        return false;
    }
    *text = 0;
    return CallHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(CallHost(audioMasterGetVendorVersion));
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
    // A null text answers 0 without calling the host. Otherwise the host's answer is narrowed to
    // 32 bits.
    return text ? static_cast<VstInt32>(CallHost(audioMasterCanDo, 0, 0, text)) : 0;
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    // The filter goes in value; resume passes 1.
    CallHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as accepted. Any other answer, and a null list, give
    // false.
    return events && CallHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    // The parameter number goes in index, for both beginEdit and endEdit.
    return CallHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return CallHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return CallHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::ioChanged()
{
    return CallHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // The width goes in index and the height in value.
    return CallHost(audioMasterSizeWindow, width, height) != 0;
}

double AudioEffectX::updateSampleRate()
{
    const VstIntPtr rate = CallHost(audioMasterGetSampleRate);
    // The host answers the rate as an integer. An answer of 48000 stores 48000.0, while 0 or less
    // keeps the stored rate, e.g. the default 44100.
    if (rate > 0) {
        sampleRate = static_cast<float>(rate);
    }
    return sampleRate;
}

VstInt32 AudioEffectX::updateBlockSize()
{
    const VstIntPtr size = CallHost(audioMasterGetBlockSize);
    // Only answers from 1 to INT32_MAX are stored, so an answer of 0 (no host, or no answer) keeps
    // the old size. This differs from effSetBlockSize, which accepts 0.
    if (size > 0 && size <= INT32_MAX) {
        blockSize = static_cast<VstInt32>(size);
    }
    return blockSize;
}

VstInt32 AudioEffectX::getInputLatency()
{
    // Latency answers are narrowed to 32 bits without a check. They are also 0 when there is no
    // host callback.
    return static_cast<VstInt32>(CallHost(audioMasterGetInputLatency));
}

VstInt32 AudioEffectX::getOutputLatency()
{
    return static_cast<VstInt32>(CallHost(audioMasterGetOutputLatency));
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(CallHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState()
{
    return static_cast<VstInt32>(CallHost(audioMasterGetAutomationState));
}
