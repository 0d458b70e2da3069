// The program bank: selection, names, source names, attributes, chunks, sound commands, menus.
#include "plugin/VSTProgram.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/ParamNames.h"
#include "engine/PIBase.h"
#include "engine/UIMenuResource.h"
#include "platform/Endian.h"
#include "platform/ReplacingFile.h"
#include "plugin/PresetBrowser.h"

namespace {
// A record begins with its 32-byte name field; the parameters follow from byte 32, four
// little-endian bytes each.
constexpr size_t kNameOffset = 0;
constexpr size_t kParamsOffset = 32;

// Offsets of the source name and the attribute words in a record of n parameters.
constexpr size_t SourceOffset(int n)
{
    // For a version-3 record of 264 parameters the source name starts at 32 + 1056 = 1088; for an
    // old record of 200 parameters at 32 + 800 = 832.
    return kParamsOffset + static_cast<size_t>(n) * 4;
}
constexpr size_t AttributeOffset(int n)
{
    // The attribute words follow the 96-byte source field: 1088 + 96 = 1184 in a new record, so
    // eight words end exactly at 1216; in an old record 928, ending at 960.
    return SourceOffset(n) + CVSTProgram::kSourceField;
}

// A null text counts as empty, and strnlen never looks past the field, so an unterminated buffer
// is safe to measure.
size_t BoundedLength(const char* text, size_t field)
{
    return text != nullptr ? strnlen(text, field) : 0;
}

// Copies at most max characters of text into a field of fieldSize bytes and zero-fills the rest.
void StoreText(char* field, size_t fieldSize, const char* text, size_t max)
{
    // Every caller passes max one below fieldSize, so the zero-fill always leaves at least one
    // terminating zero; a 40-character name stores 31 characters and a zero at byte 31.
    const size_t n = BoundedLength(text, max);
    std::memset(field, 0, fieldSize);
    if (n > 0)
        std::memcpy(field, text, n);
}

// Ends a decoded text within its field when it carries no terminator of its own.
void TerminateWithin(char* text, size_t field)
{
    // A field with no zero in it is cut by one character: a 32-byte name without terminator
    // becomes 31 characters.
    if (strnlen(text, field) == field)
        text[field - 1] = 0;
}

// The built-in default record: a version-1 program chunk held as data.
struct DefaultChunkData
{
    // 964 bytes, all zero until the constructor fills them, so every byte not written below stays
    // 0.
    std::array<uint8_t, CVSTProgram::kOldProgramChunkSize> bytes{};

    DefaultChunkData()
    {
        // Parameters not listed below stay 0.
        float p[CVSTProgram::kOldParams] = {};
        const std::pair<int, float> values[] = {
            {kParamBright, 64},
            {kParamLevel, 40},
            {kParamEQLow, 64},
            {kParamEQLowFreq, 64},
            {kParamEQHigh, 64},
            {kParamEQHighFreq, 64},
            {kParamVolume, 80},
            {kParamPan, 64},
            {kParamPositionADSR, 64},
            {kParamPositionKey, 64},
            {kParamPositionControl, 64},
            {kParamCutoffADSR, 64},
            {kParamCutoffKey, 128},
            {kParamCutoffControl, 64},
            {kParamVelocity, 32},
            {kParamAmountBright, 64},
            {kParamAmountPitch, 64},
            {kParamPitchbend, 64},
            {kParamBend, 7},
            {kParamSemitone, 48},
            {kParamFine, 50},
            {kParamPartials, 128},
            {kParamSampleKey, 18},
            {kParamSampleFine, 98},
            {kParamTime, 64},
            {kParamEndPos, 128},
            {kParamLoopStart, 64},
            {kParamLoopLength, 40},
            {kParamMFxType, 2},
            {kParamMFxRate, 99},
            {kParamMFxSpread, 102},
            {kParamMFxDelay, 76},
            {kParamMFxDepth, 51},
            {kParamMFxFeedback, 64},
            {kParamMFxLevel, 127},
            {kParamDelayType, 2},
            {kParamDelay1, 61},
            {kParamDelay2, 58},
            {kParamDelayFeedback, 62},
            {kParamDelayLevel, 65},
            {kParamDelayCutoff, 62},
            {kParamDistType, 1},
            {kParamDistCutoff, 62},
            {kParamDistTone, 25},
            {kParamDistLevel, 22},
            {kParamDistDrive, 66},
            {kParamReverbPredelay, 66.51181f},
            {kParamReverbTime, 65.51181f},
            {kParamReverbSize, 57.44882f},
            {kParamReverbStructure, 84.661415f},
            {kParamReverbFusion, 83.65354f},
            {kParamReverbDamping, 128},
            {kParamReverbLevel, 14},
            {kParamArpRange, 1},
            {kParamArpClock, 4},
            {kParamVoices, 8},
            {kParamLFO1Rate, 64},
            {kParamLFO2Rate, 64},
            {kParamPartialFreq, 64},
            {kParamEG1Attack, 20},
            {kParamEG1Sustain, 127},
            {kParamEG1Release, 20},
            {kParamEG2Attack, 20},
            {kParamEG2Sustain, 127},
            {kParamEG2Release, 20},
            {kParamEG3Attack, 20},
            {kParamEG3Decay, 20},
            {kParamEG3Release, 20},
            {kParamEG4Sustain, 127},
        };
        for (const auto& [i, v] : values)
            p[i] = v;
        // Version byte 1; the other three header bytes stay zero.
        bytes[0] = 1;
        // The record starts right after the 4-byte header.
        uint8_t* record = bytes.data() + CVSTProgram::kHeaderSize;
        // Only the ten characters are copied; the zeros already in the array terminate the name.
        std::memcpy(record + kNameOffset, "Init sound", 10);
        // Each of the 200 old parameters is written little-endian at 32 + 4 * i, the same place
        // DecodeRecord reads it from.
        for (int i = 0; i < CVSTProgram::kOldParams; ++i)
            platform::StoreLE(std::span<uint8_t>(record, CVSTProgram::kOldRecordSize),
                              kParamsOffset + 4 * i, p[i]);
        // The source name goes to offset 832, where a 200-parameter record keeps it.
        std::memcpy(record + SourceOffset(CVSTProgram::kOldParams), "Other\\_init.ord", 15);
        // The attribute words stay 0: new programs carry no categories.
    }
};

const DefaultChunkData& Default()
{
    // Built on the first call and shared afterwards, so the pointer from DefaultChunk stays valid.
    static const DefaultChunkData data;
    return data;
}

// Parameters the random-sound command takes from each of its sixteen picks.
struct MergeGroup
{
    // Only the first count entries are read; the zero-filled rest of the array is ignored.
    std::array<int16_t, 16> indices;
    int count;
};

// One group per pick: MergeProgram walks these sixteen groups in order and copies each group's
// parameters from a fresh random preset.
constexpr MergeGroup kMergeGroups[16] = {
    {{kParamPhase, kParamGlideMode, kParamGlideType, kParamPriority, kParamVoices, kParamGlide,
      kParamBend, kParamSemitone, kParamFine, kParamEnsemble, kParamUnisono},
     11},
    {{kParamPlayMode, kParamPosition, kParamTime, kParamStartPos, kParamEndPos, kParamLoopStart,
      kParamLoopLength},
     7},
    {{kParamBright, kParamCutoff, kParamSlope, kParamResonance, kParamBandwidth, kParamFilterType,
      kParamLoopLength},
     7},
    {{kParamRNoise, kParamEQLow, kParamEQLowFreq, kParamEQHigh, kParamEQHighFreq}, 5},
    {{kParamPositionADSR, kParamPositionKey, kParamPositionControl, kParamCutoffADSR,
      kParamCutoffKey, kParamCutoffControl, kParamVelocity, kParamDepth, kParamAmountBright,
      kParamAmountPitch, kParamSourceVelocity, kParamSourceBright, kParamSourceCutoff,
      kParamSourcePosition, kParamSourcePitch},
     15},
    {{kParamSpread, kParamBlurF, kParamBlurA, kParamPartialFreq, kParamPartialFreqVar,
      kParamPartialDepth},
     6},
    {{kParamEG1Delay, kParamEG1Decay, kParamEG1Sustain, kParamEG1Release, kParamEG1Trigger,
      kParamEG2Delay, kParamEG2Decay, kParamEG2Sustain, kParamEG2Release, kParamEG2Trigger},
     10},
    {{kParamEG3Delay, kParamEG3Decay, kParamEG3Sustain, kParamEG3Release, kParamEG3Trigger,
      kParamEG4Delay, kParamEG4Decay, kParamEG4Sustain, kParamEG4Release, kParamEG4Trigger},
     10},
    {{kParamLFO1Wave, kParamLFO1Level, kParamLFO1Rate, kParamLFO1Sync}, 4},
    {{kParamLFO2Wave, kParamLFO2Level, kParamLFO2Rate, kParamLFO2Sync}, 4},
    {{kParamArpeggio, kParamArpRange, kParamArpClock, kParamArpMode}, 4},
    {{kParamDistOn, kParamDistType, kParamDistCutoff, kParamDistTone, kParamDistLevel,
      kParamDistDrive},
     6},
    {{kParamMFxOn, kParamMFxDual, kParamMFxRate, kParamMFxSpread, kParamMFxDelay, kParamMFxDepth,
      kParamMFxFeedback, kParamMFxLevel},
     8},
    {{kParamDelayOn, kParamDelayType, kParamDelay1, kParamDelay2, kParamDelayFeedback,
      kParamDelayLevel, kParamDelayCutoff, kParamDelayMIDI},
     8},
    {{kParamReverbOn, kParamReverbPredelay, kParamReverbTime, kParamReverbSize,
      kParamReverbStructure, kParamReverbFusion, kParamReverbDamping, kParamReverbLevel},
     8},
    {{kParamLock, kParamPartials, kParamSampleKey, kParamSampleFine}, 4},
};
} // namespace

// Points into the static default data, which lives as long as the program does.
const uint8_t* CVSTProgram::DefaultChunk()
{
    return Default().bytes.data();
}

// The loop uses the part's program as a cursor: SetProgramChunk decodes into the current part's
// program, so setting it to i makes the default chunk land in program i. mLimits is still null
// here, so the decoded values are not limited.
CVSTProgram::CVSTProgram()
{
    mCurrentPart = 0;
    mPartProgram[0] = -1;
    mMix[0][kMixLevel] = 100.0f;
    mMix[0][kMixPan] = 64.0f;
    for (int i = 0; i < kPrograms; ++i) {
        mPartProgram[0] = i;
        // The default chunk is version 1, so each program also gets the version-1 and version-2
        // upgrades from DecodeRecord.
        SetProgramChunk(DefaultChunk(), kOldProgramChunkSize);
        // Slot 0 received the default source name from the decode; slots 1 to 3 are cleared.
        for (int s = 1; s < kSourceSlots; ++s)
            std::memset(mSources[i][s], 0, kSourceSize);
    }
    // The cursor is set back so program 0 is selected after construction.
    mPartProgram[0] = 0;
    mMix[0][kMixVoices] = 8.0f;
    mGlobal[kGlobalMaster] = 127.0f;
    mGlobal[kGlobalPan] = 64.0f;
    mGlobal[kGlobalReverb] = 100.0f;
    mCompareValid = 0;
    SetBankName("Default");
}

// ---- Selection ----

int CVSTProgram::PartProgram(int part) const
{
    // Any part other than 0, and any stored selection outside 0..127 such as the initial -1, falls
    // back to program 0, so every array index built from it is in range.
    if (part != 0)
        return 0;
    const int p = mPartProgram[0];
    return (p >= 0 && p < kPrograms) ? p : 0;
}

float* CVSTProgram::GetParams(int part)
{
    return mParams[PartProgram(part)];
}

const float* CVSTProgram::GetParams(int part) const
{
    return mParams[PartProgram(part)];
}

float* CVSTProgram::GetProgramParams(int program)
{
    return (program >= 0 && program < kPrograms) ? mParams[program] : nullptr;
}

int CVSTProgram::GetCurrentProgram() const
{
    // Returns the stored value unchecked, unlike PartProgram.
    return mPartProgram[0];
}

void CVSTProgram::SetCurrentProgram(int program)
{
    SetPartProgram(mCurrentPart, program);
}

void CVSTProgram::SetPartProgram(int part, int program)
{
    // The unsigned cast rejects negatives and values of 128 or more in one compare: -1 becomes a
    // huge value.
    if (part != 0 || static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    mPartProgram[0] = program;
}

void CVSTProgram::SelectPart(int part)
{
    if (part != 0)
        return;
    mCurrentPart = 0;
    // Only an unset (negative) selection is replaced; a valid one is kept.
    if (mPartProgram[0] < 0)
        mPartProgram[0] = 0;
}

// ---- Names ----

void CVSTProgram::SetProgramName(int program, const char* text)
{
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    // At most 31 characters, so the 32-byte field always ends in a zero.
    StoreText(mNames[program], kNameSize, text, kNameSize - 1);
}

void CVSTProgram::CopyProgramName(int program, char* destination) const
{
    if (destination == nullptr)
        return;
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms)) {
        destination[0] = 0;
        return;
    }
    // Bounded at 31 characters, so the destination needs 32 bytes even if the stored name were
    // unterminated.
    const size_t n = BoundedLength(mNames[program], kNameSize - 1);
    std::memcpy(destination, mNames[program], n);
    destination[n] = 0;
}

const char* CVSTProgram::GetProgramNamePtr(int part, int program) const
{
    // A negative program asks for the part's program; an index of 128 or more yields the empty
    // string.
    if (program < 0)
        return mNames[PartProgram(part)];
    return program < kPrograms ? mNames[program] : "";
}

void CVSTProgram::GetCurrentName(char* destination) const
{
    CopyProgramName(PartProgram(mCurrentPart), destination);
}

void CVSTProgram::GetProgramLabel(int part, char* destination) const
{
    if (part != 0 || destination == nullptr)
        return;
    const int p = mPartProgram[0];
    // "none" appears only when the stored selection is out of range.
    if (p < 0 || p >= kPrograms) {
        std::snprintf(destination, kProgramLabelSize, "none");
        return;
    }
    char name[kNameSize];
    CopyProgramName(p, name);
    // Program index 4 named "Pad" gives "005 Pad"; three digits, a space, 31 characters and a
    // terminator fit in 40 bytes.
    std::snprintf(destination, kProgramLabelSize, "%03d %s", p + 1, name);
}

// ---- Source names ----

void CVSTProgram::CopySourceName(int program, int slot, char* destination) const
{
    if (destination == nullptr)
        return;
    // Cleared first, so an out-of-range program yields the empty text.
    destination[0] = 0;
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    // The mask maps any slot to 0..3: 5 becomes 1 and -1 becomes 3.
    const char* text = mSources[program][slot & 3];
    const size_t n = BoundedLength(text, kSourceField - 1);
    std::memcpy(destination, text, n);
    destination[n] = 0;
}

void CVSTProgram::GetSourceName(int slot, char* destination) const
{
    if (destination == nullptr)
        return;
    CopySourceName(PartProgram(mCurrentPart), slot, destination);
    // A prefix match on 13 characters: "Custom Source 2" is hidden as well.
    if (std::strncmp(destination, "Custom Source", 13) == 0)
        destination[0] = 0;
}

void CVSTProgram::SetSourceName(int slot, const char* text)
{
    SetProgramSourceName(PartProgram(mCurrentPart), slot, text);
}

void CVSTProgram::SetProgramSourceName(int program, int slot, const char* text)
{
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    // At most 95 characters into the 128-byte slot; only the first 96 bytes of slot 0 are ever
    // written to a chunk.
    StoreText(mSources[program][slot & 3], kSourceSize, text, kSourceField - 1);
}

// ---- Attributes ----

uint32_t CVSTProgram::GetAttribute(int k) const
{
    return GetProgramAttribute(PartProgram(mCurrentPart), k);
}

uint32_t CVSTProgram::GetProgramAttribute(int program, int k) const
{
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms) ||
        static_cast<unsigned>(k) >= static_cast<unsigned>(kAttributes))
        return 0;
    // Only the low 24 bits are returned: a stored 0x12345678 reads as 0x345678.
    return mAttributes[program][k] & 0xFFFFFFu;
}

void CVSTProgram::SetAttribute(int k, uint32_t value)
{
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(kAttributes))
        return;
    // Masked on the way in as well, so stored words never exceed 24 bits.
    mAttributes[PartProgram(mCurrentPart)][k] = value & 0xFFFFFFu;
}

float* CVSTProgram::GetMixValues(int /*part*/)
{
    // Only part 0 exists; every part index that reaches the bank is 0.
    return mMix[0];
}

// ---- Chunks ----

size_t CVSTProgram::ProgramChunkSizeFor(uint8_t version)
{
    // Versions 0, 1 and 2 need 964 bytes; version 3 and above 1220.
    return version > 2 ? kProgramChunkSize : kOldProgramChunkSize;
}

size_t CVSTProgram::BankChunkSizeFor(uint8_t version)
{
    return version > 2 ? kBankChunkSize : kOldBankChunkSize;
}

void CVSTProgram::DecodeRecord(const uint8_t* record, uint8_t version, const Target& target) const
{
    // Record layout follows the version byte: 200 parameters in 960 bytes for versions up to 2,
    // 264 in 1216 from version 3.
    const int n = version > 2 ? kParams : kOldParams;
    const size_t recordSize = version > 2 ? kRecordSize : kOldRecordSize;
    const std::span<const uint8_t> bytes(record, recordSize);

    // All 32 name bytes are copied, then cut within the field if no terminator came with them.
    std::memcpy(target.name, record + kNameOffset, kNameSize);
    TerminateWithin(target.name, kNameSize);
    // Only n values are loaded; for an old record parameters from 200 up keep what the target held
    // before.
    platform::LoadLEArray(bytes, kParamsOffset,
                          std::span<float>(target.params, static_cast<size_t>(n)));
    // Slot 0 takes the 96 name bytes and the 32 attribute bytes behind them; the text ends
    // within the stored field.
    std::memcpy(target.source, record + SourceOffset(n), kSourceSize);
    // The text is ended within the 96-byte stored field even though 128 bytes were copied.
    TerminateWithin(target.source, kSourceField);
    platform::LoadLEArray(bytes, AttributeOffset(n),
                          std::span<uint32_t>(target.attributes, kAttributes));

    float* p = target.params;
    // Indices 30 and 31 are overwritten on every decode, whatever the record stored.
    p[30] = 0.0f;
    p[31] = 64.0f;
    // Version 1 records alone get index 153 set to 128 and index 118 raised to at least 1.
    if (version == 1) {
        p[153] = 128.0f;
        if (p[118] < 1.0f)
            p[118] = 1.0f;
    }
    // Records up to version 2 get four tables of eight pairs: pair k holds k / 16 then 0, so pair
    // 3 holds 0.1875 and 0.
    if (version <= 2) {
        for (int k = 0; k < 8; ++k) {
            const float f = static_cast<float>(k) * 0.0625f;
            for (int base : {kParamPoleA, kParamZeroA, kParamPoleB, kParamZeroB}) {
                p[base + 2 * k] = f;
                p[base + 2 * k + 1] = 0.0f;
            }
        }
        p[kParamPZCount] = 1.0f;
    }
    // Every stored value is held to its parameter's range before anything reads it: a chunk or a
    // file may carry any bit pattern.
    if (mLimits != nullptr)
        mLimits->LimitPartValues(p);
}

void CVSTProgram::EncodeRecord(int program, uint8_t* record) const
{
    // Always the 1216-byte version-3 layout; the caller must pass a program in 0..127.
    const std::span<uint8_t> bytes(record, kRecordSize);
    std::memcpy(record + kNameOffset, mNames[program], kNameSize);
    platform::StoreLEArray(bytes, kParamsOffset, std::span<const float>(mParams[program], kParams));
    // Only the 96 stored bytes of slot 0 are written; the rest of the slot and slots 1 to 3 are
    // not part of a record.
    std::memcpy(record + SourceOffset(kParams), mSources[program][0], kSourceField);
    platform::StoreLEArray(bytes, AttributeOffset(kParams),
                           std::span<const uint32_t>(mAttributes[program], kAttributes));
}

CVSTProgram::Target CVSTProgram::ProgramTarget(int program)
{
    // The target aims into the bank's arrays, so decoding through it replaces program in place.
    return Target{mNames[program], mParams[program], mSources[program][0], mAttributes[program]};
}

int32_t CVSTProgram::GetProgramChunk(void** data)
{
    // The header is the version byte and three zeros.
    std::memset(mChunk, 0, kHeaderSize);
    mChunk[0] = kChunkVersion;
    // The record lands at offset 4 of the buffer GetBankChunk also uses, so a later bank call
    // overwrites it.
    EncodeRecord(PartProgram(mCurrentPart), mChunk + kHeaderSize);
    if (data != nullptr)
        *data = mChunk;
    return static_cast<int32_t>(kProgramChunkSize);
}

int32_t CVSTProgram::GetBankChunk(void** data)
{
    std::memset(mChunk, 0, kHeaderSize);
    mChunk[0] = kChunkVersion;
    // Record i starts at 4 + i * 1216; the last ends at 4 + 128 * 1216 = 155,652.
    for (int i = 0; i < kPrograms; ++i)
        EncodeRecord(i, mChunk + kHeaderSize + static_cast<size_t>(i) * kRecordSize);
    if (data != nullptr)
        *data = mChunk;
    return static_cast<int32_t>(kBankChunkSize);
}

const uint8_t* CVSTProgram::CheckedProgramChunk(const void* data, size_t size)
{
    // Null data or fewer than 4 bytes cannot hold a version byte and header.
    if (data == nullptr || size < kHeaderSize)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The version byte decides the needed size: a 964-byte chunk is accepted as version 1 but
    // refused as version 3.
    return size < ProgramChunkSizeFor(bytes[0]) ? nullptr : bytes;
}

bool CVSTProgram::SetProgramChunk(const void* data, size_t size)
{
    const uint8_t* bytes = CheckedProgramChunk(data, size);
    if (bytes == nullptr)
        return false;
    // Decodes into the current part's program with the chunk's own version, so old chunks are
    // brought up to date.
    DecodeRecord(bytes + kHeaderSize, bytes[0], ProgramTarget(PartProgram(mCurrentPart)));
    return true;
}

bool CVSTProgram::SetBankChunk(const void* data, size_t size)
{
    if (data == nullptr || size < kHeaderSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint8_t version = bytes[0];
    // The whole size is checked before any record is decoded, so a short bank changes no program.
    if (size < BankChunkSizeFor(version))
        return false;
    const size_t recordSize = version > 2 ? kRecordSize : kOldRecordSize;
    for (int i = 0; i < kPrograms; ++i)
        DecodeRecord(bytes + kHeaderSize + static_cast<size_t>(i) * recordSize, version,
                     ProgramTarget(i));
    return true;
}

bool CVSTProgram::ImportProgram(const void* data, size_t size)
{
    const uint8_t* bytes = CheckedProgramChunk(data, size);
    if (bytes == nullptr)
        return false;
    // Decodes into the scratch record only; the bank stays untouched.
    DecodeRecord(bytes + kHeaderSize, bytes[0],
                 Target{mScratch.name, mScratch.params, mScratch.source, mScratch.attributes});
    return true;
}

// ---- Sound commands ----

void CVSTProgram::InitParams(float* params)
{
    if (params == nullptr)
        return;
    // Everything starts at zero; only the listed parameters get other values.
    std::memset(params, 0, sizeof(float) * kParams);
    const std::pair<int, float> values[] = {
        {kParamBright, 127},
        {kParamLevel, 40},
        {kParamEQLow, 64},
        {kParamEQLowFreq, 64},
        {kParamEQHigh, 64},
        {kParamEQHighFreq, 64},
        {kParamVolume, 80},
        {kParamPan, 64},
        {kParamPositionADSR, 64},
        {kParamPositionKey, 64},
        {kParamPositionControl, 64},
        {kParamCutoffADSR, 64},
        {kParamCutoffKey, 64},
        {kParamCutoffControl, 64},
        {kParamVelocity, 32},
        {kParamAmountBright, 64},
        {kParamAmountPitch, 64},
        {kParamPitchbend, 64},
        {kParamBend, 3},
        {kParamSemitone, 48},
        {kParamFine, 50},
        {kParamPartials, 7},
        {kParamTime, 64},
        {kParamEndPos, 128},
        {kParamLoopStart, 64},
        {kParamLoopLength, 40},
        {kParamMFxType, 2},
        {kParamMFxRate, 50},
        {kParamMFxSpread, 70},
        {kParamMFxDelay, 76},
        {kParamMFxDepth, 60},
        {kParamMFxFeedback, 64},
        {kParamMFxLevel, 64},
        {kParamDelay1, 61},
        {kParamDelay2, 58},
        {kParamDelayFeedback, 62},
        {kParamDelayCutoff, 62},
        {kParamDistCutoff, 74},
        {kParamDistTone, 45},
        {kParamDistLevel, 56},
        {kParamDistDrive, 61},
        {kParamArpRange, 1},
        {kParamArpClock, 4},
        {kParamVoices, 8},
        {kParamLFO1Rate, 64},
        {kParamLFO2Rate, 64},
        {kParamPartialFreq, 64},
        {kParamEG1Attack, 20},
        {kParamEG1Sustain, 127},
        {kParamEG1Release, 20},
        {kParamEG2Attack, 20},
        {kParamEG2Sustain, 127},
        {kParamEG2Release, 20},
        {kParamEG3Attack, 20},
        {kParamEG3Decay, 20},
        {kParamEG3Release, 20},
        {kParamEG4Sustain, 127},
    };
    for (const auto& [i, v] : values)
        params[i] = v;
}

void CVSTProgram::InitSound()
{
    const int p = PartProgram(mCurrentPart);
    SetProgramName(p, "Init sound");
    InitParams(mParams[p]);
    // All four source slots are cleared; the attribute words are left as they were.
    std::memset(mSources[p], 0, sizeof(mSources[p]));
}

void CVSTProgram::StoreCompare()
{
    const int p = PartProgram(mCurrentPart);
    // The compare buffer holds parameters, name and all four source slots, but not the attribute
    // words.
    std::memcpy(mCompareParams, mParams[p], sizeof(mCompareParams));
    std::memcpy(mCompareName, mNames[p], sizeof(mCompareName));
    std::memcpy(mCompareSources, mSources[p], sizeof(mCompareSources));
    mCompareValid = 1;
}

void CVSTProgram::RestoreCompare()
{
    // Nothing happens until StoreCompare has run once.
    if (mCompareValid == 0)
        return;
    // Restores into whatever program is current now, which need not be the one stored from.
    const int p = PartProgram(mCurrentPart);
    std::memcpy(mParams[p], mCompareParams, sizeof(mCompareParams));
    std::memcpy(mNames[p], mCompareName, sizeof(mCompareName));
    std::memcpy(mSources[p], mCompareSources, sizeof(mCompareSources));
}

void CVSTProgram::MergeProgram(CPresetBrowser* browser)
{
    const int p = PartProgram(mCurrentPart);
    float* params = mParams[p];
    // No group lists the level parameter, so it stays at 40.
    params[kParamLevel] = 40.0f;
    for (const MergeGroup& group : kMergeGroups) {
        // Each group takes a new pick; when the browser is null or gives nothing, or the import
        // fails, the group copies from whatever the scratch record still holds.
        const uint8_t* chunk = browser != nullptr ? browser->PickRandom() : nullptr;
        if (chunk != nullptr)
            ImportProgram(chunk, kProgramChunkSize);
        for (int j = 0; j < group.count; ++j)
            params[group.indices[static_cast<size_t>(j)]] =
                mScratch.params[group.indices[static_cast<size_t>(j)]];
    }
    // Slot 0 takes the source name of the last import, cut to 95 characters.
    StoreText(mSources[p][0], kSourceSize, mScratch.source, kSourceField - 1);
}

// ---- Menus and bank name ----

void CVSTProgram::UpdateProgramMenu(CUIMenuResource& menus, int program)
{
    for (int i = 0; i < kPrograms; ++i) {
        // With program < 0 every program is relabelled; otherwise only that one, and an index of
        // 128 or more relabels nothing.
        if (program >= 0 && i != program)
            continue;
        char name[kNameSize];
        CopyProgramName(i, name);
        // "%03d %s" cut to 31 characters.
        char full[kLabelSize + 16];
        // The larger buffer lets snprintf finish; StoreText then cuts the label to 31 characters.
        std::snprintf(full, sizeof(full), "%03d %s", i + 1, name);
        char label[kLabelSize];
        StoreText(label, kLabelSize, full, kLabelSize - 1);
        // Unchanged labels are skipped; the cached labels start as zeros, so the first full call
        // sets every item.
        if (std::strncmp(label, mMenuLabels[i], kLabelSize) == 0)
            continue;
        std::memcpy(mMenuLabels[i], label, kLabelSize);
        // Sixteen programs per menu, items numbered from 1: program 37 goes to menu 10043, item 6.
        menus.SetItem(kFirstProgramMenu + i / 16, i % 16 + 1, 0, mMenuLabels[i]);
    }
}

const char* CVSTProgram::GetMenuLabel(int program) const
{
    return (program >= 0 && program < kPrograms) ? mMenuLabels[program] : "";
}

void CVSTProgram::SetBankName(const char* name)
{
    StoreText(mBankName, kBankNameSize, name, kBankNameSize - 1);
}

// ---- Files ----

namespace {
// The header and the chunk written over the file at the path: an older file stays whole unless
// the new one was written whole.
bool WriteFile(const char* path, const uint8_t* header, size_t headerSize, const void* chunk,
               size_t chunkSize, std::string* failure)
{
    platform::CReplacingFile file;
    // The steps are chained, so the first one that fails ends the write and Commit is never
    // reached; a null path is passed as the empty string.
    const bool ok = file.Open(path != nullptr ? path : "") && file.Write(header, headerSize) &&
                    file.Write(chunk, chunkSize) && file.Commit();
    if (!ok && failure != nullptr)
        *failure = file.Failure();
    return ok;
}

// These four tags are written by WriteChunkFileHeader and compared by ReadChunkFile at offsets 0,
// 8 and 16.
constexpr uint8_t kMagic[4] = {'C', 'c', 'n', 'K'};
constexpr uint8_t kBankMagic[4] = {'F', 'B', 'C', 'h'};
constexpr uint8_t kProgramMagic[4] = {'F', 'P', 'C', 'h'};
constexpr uint8_t kPluginId[4] = {'O', 'T', 'S', 'R'};
} // namespace

void WriteChunkFileHeader(EChunkFileKind kind, const char* programName, uint8_t* header)
{
    const bool bank = kind == EChunkFileKind::Bank;
    const size_t size =
        bank ? CVSTProgram::kBankFileHeaderSize : CVSTProgram::kProgramFileHeaderSize;
    const std::span<uint8_t> bytes(header, size);
    // Zeroed first, so unwritten fields and the name's padding are zero.
    std::memset(header, 0, size);
    std::memcpy(header + 0, kMagic, 4);
    std::memcpy(header + 8, bank ? kBankMagic : kProgramMagic, 4);
    // The fixed header words are stored big-endian, unlike the little-endian chunk.
    platform::StoreBE(bytes, 12, uint32_t{3});
    std::memcpy(header + 16, kPluginId, 4);
    platform::StoreBE(bytes, 20, uint32_t{1});
    platform::StoreBE(bytes, 24, uint32_t{1024});
    if (bank) {
        // The file's total size goes in the last four bytes of the 160-byte header.
        platform::StoreBE(bytes, 156, static_cast<uint32_t>(CVSTProgram::kBankFileSize));
    } else {
        // At most 27 characters in the 28-byte field from byte 28, so byte 55 stays a zero
        // terminator.
        const size_t n = BoundedLength(programName, CVSTProgram::kFileNameField - 1);
        if (n > 0)
            std::memcpy(header + 28, programName, n);
        // The program file's total size, 1280, goes at bytes 56..59, the last four of the 60-byte
        // header.
        platform::StoreBE(bytes, 56, static_cast<uint32_t>(CVSTProgram::kProgramFileSize));
    }
}

bool CVSTProgram::SaveBank(const char* path, std::string* failure)
{
    uint8_t header[kBankFileHeaderSize];
    WriteChunkFileHeader(EChunkFileKind::Bank, nullptr, header);
    void* chunk = nullptr;
    // The chunk comes from the shared buffer, so it must be written before another chunk getter
    // runs.
    const int32_t size = GetBankChunk(&chunk);
    return WriteFile(path, header, sizeof(header), chunk, static_cast<size_t>(size), failure);
}

bool CVSTProgram::SaveProgram(const char* path, std::string* failure)
{
    uint8_t header[kProgramFileHeaderSize];
    char name[kNameSize];
    // The current program's name, at most 31 characters, which the header cuts further to 27.
    GetCurrentName(name);
    WriteChunkFileHeader(EChunkFileKind::Program, name, header);
    void* chunk = nullptr;
    const int32_t size = GetProgramChunk(&chunk);
    return WriteFile(path, header, sizeof(header), chunk, static_cast<size_t>(size), failure);
}

bool ReadChunkFile(const char* path, EChunkFileKind kind, bool checkHeader, uint8_t* chunk,
                   size_t& bytesRead)
{
    // Set first, so every failure reports zero bytes read.
    bytesRead = 0;
    if (path == nullptr || *path == 0 || chunk == nullptr)
        return false;
    const bool bank = kind == EChunkFileKind::Bank;
    const size_t headerSize =
        bank ? CVSTProgram::kBankFileHeaderSize : CVSTProgram::kProgramFileHeaderSize;
    const size_t chunkSize = bank ? CVSTProgram::kBankChunkSize : CVSTProgram::kProgramChunkSize;
    std::FILE* file = std::fopen(path, "rbe");
    if (file == nullptr)
        return false;
    // Sized for the larger bank header so one buffer serves both kinds.
    uint8_t header[CVSTProgram::kBankFileHeaderSize] = {};
    bool ok = std::fread(header, 1, headerSize, file) == headerSize;
    // Without checkHeader any header of the right length is accepted.
    if (ok && checkHeader) {
        ok = std::memcmp(header, kMagic, 4) == 0 &&
             std::memcmp(header + 8, bank ? kBankMagic : kProgramMagic, 4) == 0 &&
             std::memcmp(header + 16, kPluginId, 4) == 0;
    }
    if (ok) {
        // Zero-filled first, so a short file leaves zeros behind its data; the result stays true
        // and bytesRead tells the caller how much the file held.
        std::memset(chunk, 0, chunkSize);
        bytesRead = std::fread(chunk, 1, chunkSize, file);
    }
    std::fclose(file);
    return ok;
}
