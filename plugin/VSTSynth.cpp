// The VST 2.4 instrument object: construction, host calls and program changes.
#include "plugin/VSTSynth.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/sys/DlgFile.h"
#include "common/sys/GlobalData.h"
#include "common/sys/OSystem.h"
#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "plugin/VSTEditor.h"
#include "tables/ParameterTable.h"

namespace {
constexpr VstInt32 FourCC(char a, char b, char c, char d)
{
    return (static_cast<VstInt32>(a) << 24) | (static_cast<VstInt32>(b) << 16) |
           (static_cast<VstInt32>(c) << 8) | static_cast<VstInt32>(d);
}

constexpr VstInt32 kUniqueId = FourCC('O', 'T', 'S', 'R');
constexpr int kPartParamCountStored = kParamCount;

void CopyText(char* dst, const char* src, std::size_t maxLen)
{
    VstCopyText(dst, src, maxLen);
}
} // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new (std::nothrow) CVSTSynth(audioMaster);
}

CVSTSynth::CVSTSynth(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams)
{
    // The settings are read when the first instance is built and written when the last one goes.
    GlobalData().AttachInstance();
    std::memset(m_fifo, 0, sizeof(m_fifo));
    std::memset(m_carry, 0, sizeof(m_carry));

    if (audioMaster != nullptr) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(kUniqueId);
        programsAreChunks(true);

        char vendor[65] = {};
        char product[65] = {};
        getHostVendorString(vendor);
        getHostProductString(product); // read and not used
        vendor[64] = 0;
        if (std::strcmp(vendor, "Emagic") == 0)
            m_hostKind = kHostEmagic;
        else if (std::strcmp(vendor, "Steinberg") == 0)
            m_hostKind = kHostSteinberg;
        else
            m_hostKind = kHostOther;
        m_hostVersion = static_cast<int32_t>(CallHost(audioMasterVersion));

        m_muted.store(1);
        m_renderRunning.store(0);
        m_carryCount = 0;

        m_editorHost = new CVSTEditor(this);
        m_parameters.SetEngine(&m_engine);
        m_parameters.SetProgramBank(&m_programs);
        m_engine.Init();
        m_midi = new CMIDI(&m_engine, this);
        m_arpeggiator = new CArpeggiator(this);
        // The pool is shared by the process: only the first instance scans the preset folder.
        PresetPool().ScanOnce();
        m_presetBrowser.Attach(&PresetPool(), &m_programs, this);
        m_presetBrowser.rebuildPresetList(std::string());
        m_analysisBrowser.SetSynth(this);
    }

    // Every record a chunk or a file brings is held to the parameters' stored ranges.
    m_programs.SetValueLimits(&m_parameters);

    m_heldFrame[0] = m_heldFrame[1] = 0.0f;
    m_muted.store(1);
    m_fadeGain = 1.0f;
    m_engine.Reset(-1);
    if (m_midi != nullptr)
        m_midi->AllNotesOff();
}

CVSTSynth::~CVSTSynth()
{
    // The editor goes first, while everything it may touch on closing still exists; the base
    // then has no editor left to delete.
    if (m_editorHost != nullptr && getEditor() == m_editorHost)
        setEditor(nullptr);
    delete m_editorHost;
    m_editorHost = nullptr;
    delete m_midi;
    m_midi = nullptr;
    delete m_arpeggiator;
    m_arpeggiator = nullptr;
    GlobalData().DetachInstance();
}

// ---- Muting ----

void CVSTSynth::Mute()
{
    m_muted.store(1, std::memory_order_seq_cst);
    // A render call that tested the flag before it was set may still be running the engine; the
    // caller is about to reset voices or replace data, so wait until it has left.
    const uint32_t seen = m_renderSequence.load(std::memory_order_seq_cst);
    if ((seen & 1u) == 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (m_renderSequence.load(std::memory_order_seq_cst) == seen &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

void CVSTSynth::Unmute()
{
    RefreshPendingValues();
    m_muted.store(0, std::memory_order_seq_cst);
}

// ---- State ----

void CVSTSynth::open()
{
    // The descriptor table is shared by every instance and built by the first open in the
    // process; the menus belong to this instance.
    BuildParameterTable();
    m_parameters.GetMenuResource().BuildMenus();
    m_parameters.PrepareTables();
    if (m_editorHost != nullptr)
        loadFactoryBank();
    // Opening closes any program bracket.
    m_inProgramBracket = 0;
    m_bracketProgramPending = 0;
    setProgram(0);
    m_programChanged[0] = 1;
}

void CVSTSynth::close() { }

void CVSTSynth::suspend()
{
    Mute();
    m_engine.Reset(-1);
    if (m_midi != nullptr)
        m_midi->AllNotesOff();
}

void CVSTSynth::resume()
{
    AudioEffectX::resume();
    Unmute();
}

void CVSTSynth::setSampleRate(float rate)
{
    // A rate that is not a positive, finite number of a sensible size would make the integer
    // process rate undefined: keep the current one.
    if (!(rate >= 1.0f && rate <= 1.0e7f))
        return;
    AudioEffectX::setSampleRate(rate);
    const int processRate = static_cast<int>(rate);
    if (m_arpeggiator != nullptr) {
        const float tempo = m_arpeggiator->GetTempo();
        m_parameters.SetSampleRate(processRate);
        m_arpeggiator->SetTempo(tempo);
    } else {
        m_parameters.SetSampleRate(processRate);
    }
}

float CVSTSynth::getSampleRate()
{
    // This instance's rate: several instances in one process may run at different rates.
    return static_cast<float>(m_engine.TLParameter.SampleRate());
}

void CVSTSynth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    renderBlock(inputs, outputs, sampleFrames);
}

void CVSTSynth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames,
                                 VstInt32 /*extra*/)
{
    renderBlock(inputs, outputs, sampleFrames);
}

void CVSTSynth::setBlockSize(VstInt32 size)
{
    AudioEffectX::setBlockSize(size);
    if (size > 0)
        m_announcedBlockSize.store(size, std::memory_order_relaxed);
}

int32_t CVSTSynth::ClampDeltaFrames(int32_t delta, int32_t announced)
{
    // An event far beyond the block would hold up every later event in the ring (note-offs and
    // all-notes-off too), so notes would hang. The coming block's length is not known when the
    // events arrive: a delta past the largest block the host announced (16,384 frames when it
    // announced none, and no more than kMaxDeltaBlock however large the announcement) is taken
    // as that block's last frame, a negative one as its first.
    const int32_t limit = announced > 0 ? std::min(announced, kMaxDeltaBlock) : kDefaultDeltaBlock;
    if (delta < 0)
        return 0;
    return delta >= limit ? limit - 1 : delta;
}

VstInt32 CVSTSynth::processEvents(VstEvents* events)
{
    if (events == nullptr || m_midi == nullptr)
        return 1;
    CMIDIQueue& queue = m_midi->GetQueue();
    const int32_t block = m_engine.Data.BlockCounter;
    const int32_t announced = m_announcedBlockSize.load(std::memory_order_relaxed);
    // The record declares two entries but the host allocates numEvents of them: read the list
    // through a pointer to its first entry, never through the declared array.
    VstEvent* const* list = &events->events[0];
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int32_t message =
            static_cast<int32_t>(static_cast<uint8_t>(midi->midiData[0]) |
                                 (static_cast<uint8_t>(midi->midiData[1]) << 8) |
                                 (static_cast<uint8_t>(midi->midiData[2]) << 16));
        queue.Push(block, message, ClampDeltaFrames(midi->deltaFrames, announced), -1, 0, 0);
    }
    return 1;
}

// ---- Parameters ----

void CVSTSynth::setParameter(VstInt32 index, float value)
{
    if (index < 0 || index >= kPartParamCountStored)
        return;
    WritePartValue(index, value);
    if (m_settingProgram == 0 && m_inProgramBracket == 0 && m_editorHost != nullptr)
        m_editorHost->parameterChanged(-1, 0, 0);
}

float CVSTSynth::getParameter(VstInt32 index)
{
    if (index < 0 || index >= kPartParamCountStored)
        return 0.0f;
    const int part = m_programs.GetCurrentPart();
    return m_parameters.GetPartNormalized(m_programs.GetParams(part), part, index);
}

void CVSTSynth::getParameterName(VstInt32 index, char* text)
{
    // The host index is taken modulo 1024; indexes without a descriptor (264..1023) answer "n/a".
    // The host's buffer is only promised kVstMaxParamStrLen characters: longer names are cut.
    CopyText(text, m_parameters.GetParameterName(kParamTypePart, index & 1023), kVstMaxParamStrLen);
}

void CVSTSynth::getParameterDisplay(VstInt32 index, char* text)
{
    // The host form: menu-linked parameters as plain numbers.
    const int part = m_programs.GetCurrentPart();
    CopyText(text, m_parameters.GetParameterDisplay(m_programs.GetParams(part), part, index, false),
             kVstMaxParamStrLen);
}

void CVSTSynth::getParameterLabel(VstInt32 /*index*/, char* /*label*/)
{
    // Nothing is written into the host's buffer.
}

void CVSTSynth::setPartValue(int part, int skip, int index, float value)
{
    if (skip != 0 || part != 0 || index < 0 || index >= kPartParamCountStored)
        return;
    WritePartValue(index, value);
    if (m_editorHost != nullptr)
        m_editorHost->parameterChanged(-1, 0, 0);
}

namespace {
// One per thread: its address tells the render thread from the others.
thread_local const char t_threadToken = 0;
} // namespace

void CVSTSynth::MarkAudioThread()
{
    m_audioThread.store(&t_threadToken, std::memory_order_release);
}

bool CVSTSynth::BlockMayBeRunning() const
{
    const void* audio = m_audioThread.load(std::memory_order_acquire);
    if (audio == nullptr || audio == &t_threadToken)
        return false;
    return m_muted.load(std::memory_order_seq_cst) == 0;
}

void CVSTSynth::WritePartValue(int index, float value)
{
    const int part = m_programs.GetCurrentPart();
    float* block = m_programs.GetParams(part);
    if (!BlockMayBeRunning()) {
        m_parameters.SetPartParameter(block, value, part, index, false);
        m_pendingValue[index].store(block[index], std::memory_order_relaxed);
        return;
    }
    if (!m_parameters.StorePartValue(block, value, part, index))
        return;
    m_pendingValue[index].store(block[index], std::memory_order_relaxed);
    m_pendingChanged[index].store(1, std::memory_order_release);
    m_anyPending.store(1, std::memory_order_release);
}

void CVSTSynth::TakePendingValues()
{
    if (m_anyPending.exchange(0, std::memory_order_acq_rel) == 0)
        return;
    // The conversions read neighbouring values (sync modes, delay modes): they work on the audio
    // thread's own copy of the program, never on the block another thread writes.
    for (int k = 0; k < kStoredPartParams; ++k)
        m_convertValues[k] = m_pendingValue[k].load(std::memory_order_relaxed);
    const int part = m_programs.GetCurrentPart();
    for (int k = 0; k < kStoredPartParams; ++k) {
        if (m_pendingChanged[k].exchange(0, std::memory_order_acq_rel) == 0)
            continue;
        m_convertValues[k] = m_pendingValue[k].load(std::memory_order_relaxed);
        m_parameters.ConvertPartValue(m_convertValues, part, k, false);
    }
}

void CVSTSynth::RefreshPendingValues()
{
    const float* block = m_programs.GetParams(m_programs.GetCurrentPart());
    for (int k = 0; k < kStoredPartParams; ++k)
        m_pendingValue[k].store(block[k], std::memory_order_relaxed);
}

// ---- Programs ----

void CVSTSynth::VoiceCountCheck(int part)
{
    const float* block = m_programs.GetParams(part);
    // Stored values may be any float: the conversions to integers saturate.
    const int v = CPIBase::TruncSaturate(block[kParamVoices]);
    const int current =
        CPIBase::TruncSaturate(m_parameters.GetMixNormalized(kMixVoices, part) * 128.0f);
    if (v != current) {
        m_engine.Reset(-1);
        m_parameters.SetMixParameter(kMixVoices, part, static_cast<float>(v) / 128.0f);
        if (m_midi != nullptr)
            m_midi->AllNotesOff();
    }
}

void CVSTSynth::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    const int part = m_programs.GetCurrentPart();
    if (m_inProgramBracket == 0) {
        // The host's program change applies the program as a chunk does (every value at once,
        // no glide from the old program), so a program sounds the same however it was chosen
        // or restored.
        m_settingProgram = 1;
        setPartProgram(part, program);
        m_settingProgram = 0;
        return;
    }
    // Inside the host's bracket (begin, set, end: how Ardour and others choose a program) only the
    // number changes and the part's voices stop; endSetProgram applies the program in full.
    Mute();
    // A block still running after the bounded waits: the program change is given up whole.
    if (!m_engine.BeginDataSetChange(part)) {
        m_engine.EndDataSetChange(part);
        Unmute();
        return;
    }
    curProgram = program;
    m_programs.SetCurrentProgram(program);
    if (m_midi != nullptr)
        m_midi->ResetPart(part);
    m_engine.Reset(part);
    m_parameters.SetMixParameter(kMixProgram, part, static_cast<float>(program));
    m_bracketProgramPending = 1;
    m_engine.EndDataSetChange(part);
    Unmute();
}

void CVSTSynth::setPartProgram(int part, int program)
{
    // Program numbers come from chunks, MIDI and stored mix values: only 0..127 select one.
    if (part != 0 || program < 0 || program >= kNumPrograms)
        return;
    Mute();
    // A block still running after the bounded waits: the program change is given up whole.
    if (!m_engine.BeginDataSetChange(part)) {
        m_engine.EndDataSetChange(part);
        Unmute();
        return;
    }
    curProgram = program;

    m_programs.SetPartProgram(part, program);
    if (m_midi != nullptr)
        m_midi->ResetPart(part);
    m_engine.Reset(part);
    applyProgram(part);
    if (part == m_programs.GetCurrentPart() && m_editorHost != nullptr)
        m_editorHost->refresh();
    m_parameters.SetMixParameter(kMixProgram, part, static_cast<float>(program));

    m_engine.EndDataSetChange(part);
    Unmute();
}

void CVSTSynth::applyProgram(int part)
{
    if (part != 0)
        return;
    float* block = m_programs.GetParams(part);
    for (int i = 0; i < kPartParamCountStored; ++i)
        m_parameters.SetPartParameter(block, m_parameters.GetPartNormalized(block, part, i), part,
                                      i, true);
    m_parameters.ReloadSample(part);
    VoiceCountCheck(part);
}

void CVSTSynth::setProgramName(char* name)
{
    if (name == nullptr)
        return;
    const int program = m_programs.GetCurrentProgram();
    m_programs.SetProgramName(program, name);
    if (m_editorHost != nullptr && m_editorHost->isOpen())
        m_programs.UpdateProgramMenu(m_parameters.GetMenuResource(), program);
}

void CVSTSynth::getProgramName(char* name)
{
    char text[64] = {};
    m_programs.CopyProgramName(m_programs.GetCurrentProgram(), text);
    CopyText(name, text, kVstMaxProgNameLen);
}

bool CVSTSynth::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    char name[64] = {};
    m_programs.CopyProgramName(index, name);
    CopyText(text, name, kVstMaxProgNameLen);
    return true;
}

bool CVSTSynth::beginSetProgram()
{
    m_inProgramBracket = 1;
    return false;
}

bool CVSTSynth::endSetProgram()
{
    m_inProgramBracket = 0;
    if (m_bracketProgramPending != 0) {
        // The program chosen inside the bracket, with whatever values the host wrote after it:
        // those are stored in the program by now and are applied with it.
        m_bracketProgramPending = 0;
        const int part = m_programs.GetCurrentPart();
        Mute();
        m_engine.BeginDataSetChange(part);
        m_settingProgram = 1;
        applyProgram(part);
        m_settingProgram = 0;
        m_engine.EndDataSetChange(part);
        Unmute();
    }
    if (m_editorHost != nullptr)
        m_editorHost->refresh();
    return false;
}

VstInt32 CVSTSynth::getChunk(void** data, bool isPreset)
{
    if (data == nullptr)
        return 0;
    return isPreset ? m_programs.GetProgramChunk(data) : m_programs.GetBankChunk(data);
}

VstInt32 CVSTSynth::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    // The host always hears back the size it gave; a chunk shorter than its header and its
    // version's records is refused and changes nothing.
    if (byteSize > 0)
        ApplyChunk(data, static_cast<size_t>(byteSize), isPreset);
    return byteSize;
}

bool CVSTSynth::ApplyChunk(const void* data, size_t size, bool isPreset)
{
    if (data == nullptr)
        return false;
    const int part = m_programs.GetCurrentPart();
    if (isPreset) {
        if (!m_programs.SetProgramChunk(data, size))
            return false;
        setPartProgram(part, curProgram);
        m_programChanged[0] = 1;
    } else {
        if (!m_programs.SetBankChunk(data, size))
            return false;
        setPartProgram(part, curProgram);
        m_programChanged[0] = 1;
        m_parameters.ReapplyMixValues();
    }
    updateDisplay();
    return true;
}

bool CVSTSynth::loadFactoryBank()
{
    std::vector<uint8_t> buffer(CVSTProgram::kBankChunkSize, 0);
    COSystem system;
    size_t read = 0;
    // The factory bank's header is not checked: it is our own file.
    if (ReadChunkFile(system.MakePath("FactoryBank.fxb"), EChunkFileKind::Bank, false,
                      buffer.data(), read) &&
        ApplyChunk(buffer.data(), read, false)) {
        m_programs.SetBankName("FactoryBank");
        return true;
    }
    // Without a usable factory bank the bank stays as built and the program that mix value 15 names is
    // applied.
    const int part = 0;
    setPartProgram(part, CPIBase::TruncSaturate(m_parameters.GetMixNormalized(kMixProgram, part)));
    m_parameters.ReapplyMixValues();
    setProgram(CPIBase::TruncSaturate(
        m_parameters.GetMixNormalized(kMixProgram, m_programs.GetCurrentPart())));
    return false;
}

bool CVSTSynth::loadBankFile()
{
    CDlgFile dialog;
    std::string path;
    if (!dialog.ChooseBank(false, path))
        return false;
    std::vector<uint8_t> buffer(CVSTProgram::kBankChunkSize, 0);
    size_t read = 0;
    if (!ReadChunkFile(path.c_str(), EChunkFileKind::Bank, true, buffer.data(), read) ||
        !ApplyChunk(buffer.data(), read, false))
        return false;
    m_programs.SetBankName(dialog.GetBankTitle().c_str());
    return true;
}

bool CVSTSynth::loadPresetFile()
{
    CDlgFile dialog;
    std::string path;
    if (!dialog.ChoosePreset(false, path))
        return false;
    std::vector<uint8_t> buffer(CVSTProgram::kProgramChunkSize, 0);
    size_t read = 0;
    return ReadChunkFile(path.c_str(), EChunkFileKind::Program, true, buffer.data(), read) &&
           ApplyChunk(buffer.data(), read, true);
}

bool CVSTSynth::saveBankFile()
{
    CDlgFile dialog;
    std::string path;
    if (!dialog.ChooseBank(true, path))
        return false;
    return m_programs.SaveBank(path.c_str());
}

bool CVSTSynth::savePresetFile()
{
    CDlgFile dialog;
    std::string path;
    if (!dialog.ChoosePreset(true, path))
        return false;
    return m_programs.SaveProgram(path.c_str());
}

bool CVSTSynth::storeCurrentSound()
{
    void* chunk = nullptr;
    m_programs.GetProgramChunk(&chunk);
    char name[CVSTProgram::kNameSize] = {};
    m_programs.GetCurrentName(name);
    // A file that could not be written is reported; the list is rebuilt either way so it never
    // shows rows of entries a rescan replaced.
    const bool stored = PresetPool().storeUserPreset(name, static_cast<const uint8_t*>(chunk));
    m_presetBrowser.rebuildPresetList(name);
    return stored;
}

bool CVSTSynth::loadAnalysisFile(const char* name)
{
    CResynator* dataSet = m_parameters.GetResynator(0);
    if (dataSet == nullptr || name == nullptr)
        return false;
    Mute();
    if (!m_engine.BeginDataSetChange(0)) {
        m_engine.EndDataSetChange(0);
        Unmute();
        return false;
    }
    const bool loaded = LoadSpectrumFile(*dataSet, name);
    if (loaded) {
        m_programs.SetSourceName(0, dataSet->GetName());
        float* block = m_programs.GetParams(0);
        block[kParamSampleKey] = static_cast<float>(dataSet->GetRootKey() + 60);
        block[kParamSampleFine] = static_cast<float>(dataSet->GetFineTune() + 50);
        dataSet->UpdatePartialBases();
    }
    m_engine.EndDataSetChange(0);
    Unmute();
    return loaded;
}

bool CVSTSynth::isArpeggiatorActive(int part)
{
    return m_arpeggiator != nullptr && m_arpeggiator->IsActive(part);
}

void CVSTSynth::PostProgramChange(int part, int program)
{
    if (m_editorHost != nullptr)
        m_editorHost->GetProgramMessages().Push(part, program);
}

VstInt32 CVSTSynth::getMidiProgramName(VstInt32 /*channel*/, MidiProgramName* record)
{
    if (record == nullptr)
        return 0;
    const VstInt32 i = record->thisProgramIndex;
    if (i >= 0 && i < kNumPrograms) {
        char name[64] = {};
        m_programs.CopyProgramName(i, name);
        CopyText(record->name, name, kVstMaxNameLen - 1);
        record->midiProgram = static_cast<char>(i);
        record->midiBankMsb = 0;
        record->midiBankLsb = 0;
        record->parentCategoryIndex = -1;
        record->flags = 0;
    }
    return kNumPrograms;
}

VstInt32 CVSTSynth::getCurrentMidiProgram(VstInt32 channel, MidiProgramName* record)
{
    // Only part 0 exists; other channels have no program.
    if (channel != 0 || record == nullptr)
        return -1;
    const int program = m_programs.GetCurrentProgram();
    char name[64] = {};
    m_programs.CopyProgramName(program, name);
    CopyText(record->name, name, kVstMaxNameLen - 1);
    record->midiProgram = static_cast<char>(program);
    record->midiBankMsb = 0;
    record->midiBankLsb = 0;
    record->parentCategoryIndex = -1;
    record->flags = 0;
    return program;
}

bool CVSTSynth::hasMidiProgramsChanged(VstInt32 channel)
{
    if (channel != 0)
        return false;
    const bool changed = m_programChanged[0] != 0;
    m_programChanged[0] = 0;
    return changed;
}

// ---- Properties ----

bool CVSTSynth::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (index < 0 || index >= 2 || properties == nullptr)
        return false;
    char label[kVstMaxLabelLen] = {};
    label[0] = 0;
    std::memcpy(label, "TESSARAN ", 9);
    label[9] = static_cast<char>('0' + (index / 2 + 1));
    label[10] = 0;
    CopyText(properties->label, label, kVstMaxLabelLen - 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool CVSTSynth::getEffectName(char* name)
{
    CopyText(name, "TESSARAN", kVstMaxEffectNameLen - 1);
    return true;
}

bool CVSTSynth::getVendorString(char* text)
{
    CopyText(text, "Ombrel", kVstMaxVendorStrLen - 1);
    return true;
}

bool CVSTSynth::getProductString(char* text)
{
    CopyText(text, "Ombrel TESSARAN", kVstMaxProductStrLen - 1);
    return true;
}

VstInt32 CVSTSynth::getVendorVersion()
{
    return 1;
}

VstInt32 CVSTSynth::canDo(char* text)
{
    if (text == nullptr)
        return -1;
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0)
        return 1;
    return -1;
}

void CVSTSynth::SetPerfCounter(const IPerformanceCounter* counter)
{
    m_perfMeter.SetCounter(counter);
}
