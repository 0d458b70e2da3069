// The parameter interface: construction with every descriptor, menu-linked maxima, names and
// context menus.
#include "engine/PIBase.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/EditorView.h"
#include "engine/ParamNames.h"

namespace {
// One definition row of the part family: parameters first, first + stride, ... up to last.
struct PartDefinition
{
    // Lowest parameter index the row defines; BuildDescriptors walks k = first, first + stride,
    // ... while k <= last, so a row for one parameter has first == last and stride 1.
    int16_t first;
    int16_t last;
    // Step between the row's parameters: 1 for plain ranges, 4 for the LFO rows and 7 for the EG
    // rows. If last is not first plus a whole number of strides, the loop stops at the last
    // reachable index below it.
    int16_t stride;
    // One name shared by every parameter the row covers; SetEntry stores the pointer, which stays
    // valid because it is a string literal.
    const char* name;
    // Becomes the descriptor's scale, and its maximum too when valueMenu is 0.
    float scale;
    float defaultValue;
    // A positive value links the maximum to that menu: SetEntry leaves maximum at 0 and
    // PrepareTables later sets it from the menu.
    int32_t valueMenu;
    // Handed back unchanged by GetContextMenuId for this parameter.
    int32_t contextMenu;
    // Stored as a byte in the table; BuildDescriptors turns it into a bool with d.bipolar != 0.
    uint8_t bipolar;
};

// Rows are applied in order, and each entry they reach is overwritten completely by SetEntry, so
// when two rows overlap the later one wins. Part indexes that no row reaches keep the "n/a"
// placeholder from the default fill. The table passes no step; every entry gets 0.1, and Semitone
// is adjusted after the loop.
constexpr PartDefinition kPartDefinitions[] = {
    {kParamBright, kParamBright, 1, "Bright", 128, 1, 0, 2, 0},
    {kParamCutoff, kParamCutoff, 1, "Cutoff", 128, 1, 0, 2, 0},
    {kParamSlope, kParamSlope, 1, "Slope", 128, 1, 0, 2, 0},
    {kParamResonance, kParamResonance, 1, "Resonance", 128, 1, 0, 2, 0},
    {kParamBandwidth, kParamBandwidth, 1, "Bandwidth", 128, 1, 0, 2, 0},
    {kParamLevel, kParamLevel, 1, "Level", 80, 0.5f, 0, 2, 0},
    {kParamRNoise, kParamRNoise, 1, "RNoise", 128, 0, 0, 2, 0},
    {kParamEQLow, kParamEQLow, 1, "EQ Low", 128, 0.504f, 0, 2, 1},
    {kParamEQLowFreq, kParamEQLowFreq, 1, "", 128, 0.5f, 0, 2, 0},
    {kParamEQHigh, kParamEQHigh, 1, "EQ High", 128, 0.504f, 0, 2, 1},
    {kParamEQHighFreq, kParamEQHighFreq, 1, "", 128, 0.5f, 0, 2, 0},
    {kParamVolume, kParamVolume, 1, "Volume", 128, 0.5f, 0, 2, 0},
    {kParamPan, kParamPan, 1, "Pan", 128, 0.5f, 0, 2, 1},
    {kParamPositionADSR, kParamPositionADSR, 1, "ADSR", 128, 1, 0, 2, 0},
    {kParamPositionKey, kParamPositionKey, 1, "Key", 128, 1, 0, 2, 0},
    {kParamPositionControl, kParamPositionControl, 1, "Control", 128, 1, 0, 2, 0},
    {kParamCutoffADSR, kParamCutoffADSR, 1, "ADSR", 128, 1, 0, 2, 0},
    {kParamCutoffKey, kParamCutoffKey, 1, "Key", 128, 1, 0, 2, 0},
    {kParamCutoffControl, kParamCutoffControl, 1, "Control", 128, 1, 0, 2, 0},
    {kParamVelocity, kParamVelocity, 1, "Velocity", 128, 0, 0, 2, 0},
    {kParamDepth, kParamDepth, 1, "Depth", 128, 0, 0, 2, 0},
    {kParamAmountBright, kParamAmountMorph, 1, "Amount", 128, 0.5f, 0, 2, 1},
    {kParamModWheel, kParamModWheel, 1, "", 128, 0.5f, 0, 0, 0},
    {kParamPitchbend, kParamPitchbend, 1, "Pitchbend", 128, 0.5f, 0, 0, 0},
    {kParamSourceVelocity, kParamSourceMorph, 1, "", 128, 0, 110, 0, 0},
    {kParamGlide, kParamGlide, 1, "Glide", 128, 0, 0, 4, 0},
    {kParamBend, kParamBend, 1, "Bend", 48, 0, 0, 0, 0},
    {kParamSemitone, kParamSemitone, 1, "Semitone", 96, 0.5f, 0, 2, 1},
    {kParamFine, kParamFine, 1, "Fine", 100, 0.5f, 0, 2, 1},
    {kParamPartials, kParamPartials, 1, "Partials", 128, 0.5f, 0, 2, 0},
    {kParamPhase, kParamPhase, 1, "Phase", 1, 0, 0, 0, 0},
    {kParamGlideMode, kParamGlideMode, 1, "", 128, 0, 260, 0, 0},
    {kParamGlideType, kParamGlideType, 1, "Glide typ", 128, 0, 250, 0, 0},
    {kParamPriority, kParamPriority, 1, "Priority", 128, 0, 240, 0, 0},
    {kParamEnsemble, kParamEnsemble, 1, "Ensemble", 128, 0, 0, 2, 0},
    {kParamSpread, kParamSpread, 1, "Spread", 128, 0, 0, 2, 0},
    {kParamLegato, kParamLegato, 1, "Legato", 1, 0, 0, 0, 0},
    {kParamRSync, kParamRSync, 1, "R-Sync", 128, 0, 0, 2, 0},
    {kParamPlayMode, kParamPlayMode, 1, "", 128, 0, 316, 0, 0},
    {kParamPosition, kParamPosition, 1, "Position", 128, 1, 0, 2, 0},
    {kParamTime, kParamTime, 1, "Time", 128, 1, 0, 2, 0},
    {kParamStartPos, kParamStartPos, 1, "Start pos", 128, 1, 0, 2, 0},
    {kParamEndPos, kParamEndPos, 1, "End pos", 128, 1, 0, 2, 0},
    {kParamLoopStart, kParamLoopStart, 1, "Loop start", 128, 1, 0, 2, 0},
    {kParamLoopLength, kParamLoopLength, 1, "Loop length", 128, 1, 0, 2, 0},
    {kParamBlurF, kParamBlurF, 1, "Blur F", 128, 1, 0, 2, 0},
    {kParamBlurA, kParamBlurA, 1, "Blur A", 128, 1, 0, 2, 0},
    {kParamMFxType, kParamMFxType, 1, "Type", 128, 0, 200, 0, 0},
    {kParamMFxRate, kParamMFxRate, 1, "Rate", 128, 0, 0, 4, 0},
    {kParamMFxSpread, kParamMFxSpread, 1, "Spread", 128, 0.5f, 0, 4, 0},
    {kParamMFxDelay, kParamMFxDelay, 1, "Delay", 128, 0, 0, 4, 0},
    {kParamMFxDepth, kParamMFxDepth, 1, "Depth", 128, 0, 0, 4, 0},
    {kParamMFxFeedback, kParamMFxFeedback, 1, "Feedback", 128, 0.5f, 0, 4, 1},
    {kParamMFxLevel, kParamMFxLevel, 1, "Level", 128, 0.5f, 0, 4, 0},
    {kParamDelayType, kParamDelayType, 1, "", 128, 0, 210, 0, 0},
    {kParamDelay1, kParamDelay1, 1, "Delay 1", 128, 0.5f, 0, 4, 0},
    {kParamDelay2, kParamDelay2, 1, "Delay 2", 128, 0.5f, 0, 4, 0},
    {kParamDelayFeedback, kParamDelayFeedback, 1, "Feedback", 128, 0, 0, 4, 1},
    {kParamDelayLevel, kParamDelayLevel, 1, "Level", 128, 0, 0, 4, 0},
    {kParamDelayCutoff, kParamDelayCutoff, 1, "Cutoff", 128, 0, 0, 4, 0},
    {kParamDelayMIDI, kParamDelayMIDI, 1, "MIDI", 128, 0, 0, 0, 0},
    {kParamDistType, kParamDistType, 1, "", 128, 0, 220, 0, 0},
    {kParamDistPoly, kParamDistPoly, 1, "Poly", 1, 0, 0, 0, 0},
    {kParamDistCutoff, kParamDistCutoff, 1, "Cutoff", 128, 0, 0, 4, 0},
    {kParamDistTone, kParamDistTone, 1, "Tone", 128, 0.5f, 0, 4, 0},
    {kParamDistLevel, kParamDistLevel, 1, "Level", 128, 0, 0, 4, 0},
    {kParamDistDrive, kParamDistDrive, 1, "Drive", 128, 0, 0, 4, 0},
    {kParamDistOn, kParamReverbOn, 1, "On", 128, 0, 0, 0, 0},
    {kParamReverbPreset, kParamReverbPreset, 1, "Presets", 128, 0, 0, 0, 0},
    {kParamReverbPredelay, kParamReverbPredelay, 1, "Predelay", 128, 0, 0, 0, 0},
    {kParamReverbTime, kParamReverbTime, 1, "Time", 128, 0, 0, 0, 0},
    {kParamReverbSize, kParamReverbSize, 1, "Size", 128, 0, 0, 0, 0},
    {kParamReverbStructure, kParamReverbStructure, 1, "Structure", 128, 0, 0, 0, 0},
    {kParamReverbFusion, kParamReverbFusion, 1, "Fusion", 128, 0, 0, 0, 0},
    {kParamReverbDamping, kParamReverbDamping, 1, "Damping", 128, 0, 0, 0, 0},
    {kParamReverbLevel, kParamReverbLevel, 1, "Level", 128, 0, 0, 0, 0},
    {kParamArpeggio, kParamArpeggio, 1, "Arpeggio", 128, 0, 310, 0, 0},
    {kParamArpRange, kParamArpRange, 1, "Range", 128, 0, 304, 0, 0},
    {kParamArpClock, kParamArpClock, 1, "Clock", 128, 0, 305, 0, 0},
    {kParamArpMode, kParamArpMode, 1, "Mode", 128, 0, 306, 0, 0},
    {kParamEGTime, kParamEGTime, 1, "Time", 128, 0.5f, 0, 2, 1},
    {kParamVoices, kParamVoices, 1, "Voices", 128, 0, 272, 0, 0},
    {kParamLFO1Wave, kParamLFO2Wave, 4, "Wave", 128, 0, 130, 0, 0},
    {kParamLFO1Sync, kParamLFO2Sync, 4, "Sync", 128, 0, 180, 0, 0},
    {kParamLFO1Rate, kParamLFO2Rate, 4, "Rate", 128, 0.5f, 0, 2, 0},
    {kParamLFO1Level, kParamLFO2Level, 4, "Level", 128, 0, 0, 0, 0},
    {kParamPartialFreq, kParamPartialFreq, 1, "Freq", 128, 1, 0, 2, 0},
    {kParamPartialFreqVar, kParamPartialFreqVar, 1, "Freq var", 128, 1, 0, 2, 0},
    {kParamPartialPhaseVar, kParamPartialPhaseVar, 1, "Phase var", 128, 1, 0, 2, 0},
    {kParamPartialDepth, kParamPartialDepth, 1, "Depth", 128, 1, 0, 2, 0},
    {kParamEG1Delay, kParamEG4Delay, 7, "Delay", 128, 0, 0, 4, 0},
    {kParamEG1Attack, kParamEG4Attack, 7, "Attack", 128, 0, 0, 4, 0},
    {kParamEG1Decay, kParamEG4Decay, 7, "Decay", 128, 0, 0, 4, 0},
    {kParamEG1Sustain, kParamEG4Sustain, 7, "Sustain", 128, 0, 0, 4, 0},
    {kParamEG1Release, kParamEG4Release, 7, "Release", 128, 0, 0, 4, 0},
    {kParamEG1Trigger, kParamEG4Trigger, 7, "Trigger", 128, 0, 150, 0, 0},
    {kParamFilterType, kParamFilterType, 1, "", 128, 0, 140, 0, 0},
    {kParamLock, kParamLock, 1, "Lock", 1, 0, 0, 0, 0},
    {kParamUnisono, kParamUnisono, 1, "Unisono", 128, 0, 317, 0, 0},
    {kParamRKey, kParamRKey, 1, "R Key", 128, 1, 0, 2, 0},
    {kParamPZCount, kParamPZCount, 1, "pz count", 128, 0, 0, 0, 0},
};

// The 64 pole-zero coordinate names: "Pole"/"Zero", set "A"/"B", pair 1..8, "F"/"R"; in index
// order the poles of set A, the zeros of set A, the poles of set B, the zeros of set B.
constexpr int kPoleZeroFirst = kParamPoleA;
// The name builder splits the indexes into groups of 16 (eight pairs of F and R), so the four
// groups it names cover exactly 64 entries.
constexpr int kPoleZeroCount = kPoleZeroParamCount;
using PoleZeroName = std::array<char, 8>;

// Computed at compile time. Example: i = 19 gives group 1 (zeros of set A), pair (19 % 16) / 2 =
// 1, so '2', and 19 is odd, so 'R': "ZeroA2R".
constexpr std::array<PoleZeroName, kPoleZeroCount> MakePoleZeroNames()
{
    std::array<PoleZeroName, kPoleZeroCount> names{};
    for (int i = 0; i < kPoleZeroCount; ++i) {
        // Group parity picks Pole or Zero, and groups 0 and 1 are set A, so the even indexes of a
        // group are F and the odd ones R.
        const int group = i / 16;      // 0 poles A, 1 zeros A, 2 poles B, 3 zeros B
        const int pair = (i % 16) / 2; // 0..7
        const bool radius = (i % 2) != 0;
        const char* kind = (group % 2 == 0) ? "Pole" : "Zero";
        PoleZeroName& n = names[static_cast<size_t>(i)];
        // Copies only the four letters of "Pole" or "Zero", without their terminator; the
        // terminator is written at position 7.
        for (int c = 0; c < 4; ++c)
            n[static_cast<size_t>(c)] = kind[c];
        n[4] = group < 2 ? 'A' : 'B';
        n[5] = static_cast<char>('1' + pair);
        n[6] = radius ? 'R' : 'F';
        // Each name is seven characters plus the terminator, which fills the 8-byte array exactly,
        // so .data() can be handed on as a C string.
        n[7] = 0;
    }
    return names;
}

// Kept in a namespace-scope constant so that the .data() pointers stored in the descriptors stay
// valid for the whole program.
constexpr std::array<PoleZeroName, kPoleZeroCount> kPoleZeroNames = MakePoleZeroNames();
// Checks the layout at compile time: index 31 is group 1 (zeros of set A), and 31 is odd, so its
// radius letter is 'R'.
static_assert(kPoleZeroNames[31][4] == 'A' && kPoleZeroNames[31][6] == 'R');

// Names of the editor pages (value type 50), indexes 5..24.
constexpr const char* kPageNames[] = {
    "Edit", "Edit", "Edit", "Edit", "FX",  "Partial", "Attack", "Decay", "Filter", "Noise",
    "Pan",  "n/a",  "n/a",  "n/a",  "n/a", "Setup",   "Wave",   "Wave",  "Wave",   "Wave",
};
// Twenty names match the range 5..24 that GetParameterName accepts before indexing with index - 5.
static_assert(sizeof(kPageNames) / sizeof(kPageNames[0]) == 20);
} // namespace

// Every descriptor is filled here, but menu-linked maxima stay 0 until PrepareTables runs.
CPIBase::CPIBase()
{
    BuildDescriptors();
}

CPIBase::~CPIBase() = default;

// Writes every field of the descriptor, so a later call on the same entry replaces all of it,
// including its context menu.
void CPIBase::SetEntry(ParamInfo& info, int index, const char* name, float scale,
                       float defaultValue, float step, int32_t valueMenu, int32_t contextMenu,
                       bool bipolar)
{
    info.index = index;
    info.minimum = 0;
    info.scale = scale;
    // A menu-linked maximum comes from the filled menus (PrepareTables); until then no clamp.
    info.maximum = valueMenu > 0 ? 0.0f : scale;
    info.defaultValue = defaultValue;
    info.step = step;
    info.valueMenu = valueMenu;
    info.contextMenu = contextMenu;
    info.reserved = 0;
    info.name = name;
    info.bipolar = bipolar ? 1 : 0;
}

void CPIBase::BuildDescriptors()
{
    // Placeholder fill of every table: each index gets the name "n/a" and step 0.1, with scale 1
    // for parts and 128 for the other tables. Entries defined later overwrite these; the rest keep
    // them.
    for (int i = 0; i < kPartParams; ++i)
        mPart[i] = ParamInfo{i, 0, 1.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};
    for (int i = 0; i < kSystemParams; ++i)
        mSystem[i] = ParamInfo{i, 0, 128.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};
    for (int i = 0; i < kMixParams; ++i)
        mMix[i] = ParamInfo{i, 0, 128.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};
    for (int i = 0; i < kGlobalParams; ++i)
        mGlobal[i] = ParamInfo{i, 0, 128.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};

    // Applies the part rows. The index k comes straight from the table and is not range-checked,
    // so every row's first and last must lie inside mPart.
    for (const PartDefinition& d : kPartDefinitions)
        for (int k = d.first; k <= d.last; k += d.stride)
            SetEntry(mPart[k], k, d.name, d.scale, d.defaultValue, 0.1f, d.valueMenu, d.contextMenu,
                     d.bipolar != 0);
    // Set after the table loop because the loop gives every row the step 0.1.
    mPart[kParamSemitone].step = 0.1251f;
    // The 64 pole-zero coordinates all get scale 1, default 0.5 and context menu 4, and none of
    // them is bipolar.
    for (int i = 0; i < kPoleZeroCount; ++i)
        SetEntry(mPart[kPoleZeroFirst + i], kPoleZeroFirst + i,
                 kPoleZeroNames[static_cast<size_t>(i)].data(), 1.0f, 0.5f, 0.1f, 0, 4, false);

    SetEntry(mMix[kMixReverb], kMixReverb, "Reverb", 128, 0, 0.1f, 0, 0, false);
    SetEntry(mMix[kMixChorus], kMixChorus, "Chorus", 128, 0, 0.1f, 0, 0, false);
    SetEntry(mMix[kMixLevel], kMixLevel, "Level", 128, 0.725f, 0.1f, 0, 0, false);
    SetEntry(mMix[kMixPan], kMixPan, "Pan", 128, 0.5f, 0.1f, 0, 0, true);
    // DefineMixParam keeps the entry's current context menu, which is still the 0 from the
    // placeholder fill.
    DefineMixParam(kMixChannel, "", false, 128, 0, 0.1f, 271);
    SetEntry(mMix[kMixMute], kMixMute, "Mute", 128, 0, 0.1f, 0, 0, false);
    DefineMixParam(kMixVoices, "", false, 128, 0, 0.1f, 272);
    SetEntry(mMix[kMixSolo], kMixSolo, "Solo", 128, 0, 0.1f, 0, 0, false);
    DefineMixParam(kMixOutput, "", false, 128, 0, 0.1f, 279);
    // The part's program number, stored unscaled.
    SetEntry(mMix[kMixProgram], kMixProgram, "", 1, 0, 0.0f, 0, 0, false);

    SetEntry(mGlobal[kGlobalMaster], kGlobalMaster, "Master", 128, 0.725f, 0.1f, 0, 0, false);
    SetEntry(mGlobal[kGlobalPan], kGlobalPan, "Pan", 128, 0.5f, 0.1f, 0, 0, true);
    SetEntry(mGlobal[kGlobalReverb], kGlobalReverb, "Reverb", 128, 0, 0.1f, 0, 0, false);

    struct SystemDefinition
    {
        int index;
        const char* name;
        int32_t valueMenu;
    };
    // These indexes are written through SetEntry directly, without the range check that
    // DefineSystemParam does, so each one must be below kSystemParams.
    static constexpr SystemDefinition kSystem[] = {
        {1, "MIDI input", 10020},
        {2, "MIDI output", 10030},
        {3, "Audio input", 10000},
        {4, "Audio output", 10010},
        {5, "", 10040},
        {6, "", 0},
        {96, "Latency", 0},
        {97, "ASIO", 0},
        {98, "MIDI Out", 0},
        {111, "Edit", 0},
        {112, "Edit", 0},
        {113, "Edit", 0},
        {115, "Anim", 0},
        {116, "Value", 0},
        {119, "", 0},
        {129, "", 0},
        {180, "Edit", 0},
    };
    // Every listed system entry gets scale 128, default 0, no context menu, and is not bipolar;
    // the ones whose valueMenu is nonzero have their maximum set later by PrepareTables.
    for (const SystemDefinition& d : kSystem)
        SetEntry(mSystem[d.index], d.index, d.name, 128, 0, 0.1f, d.valueMenu, 0, false);
    // Menu-linked system entries defined through the range-checked helper, each keeping its
    // existing context menu.
    DefineSystemParam(99, "Smplrate", false, 128, 0, 0.1f, 275);
    DefineSystemParam(100, "", false, 128, 0, 0.1f, 276);
    DefineSystemParam(101, "", false, 128, 0, 0.1f, 277);
    DefineSystemParam(108, "", false, 128, 0, 0.1f, 3);
}

// An index outside the mix table is ignored without any report, a null name becomes the empty
// string, and the entry keeps its current context menu.
void CPIBase::DefineMixParam(int index, const char* name, bool bipolar, float scale,
                             float defaultValue, float step, int32_t valueMenu)
{
    if (index < 0 || index >= kMixParams)
        return;
    SetEntry(mMix[index], index, name != nullptr ? name : "", scale, defaultValue, step, valueMenu,
             mMix[index].contextMenu, bipolar);
}

// Behaves like DefineMixParam, but on the system table and its bounds.
void CPIBase::DefineSystemParam(int index, const char* name, bool bipolar, float scale,
                                float defaultValue, float step, int32_t valueMenu)
{
    if (index < 0 || index >= kSystemParams)
        return;
    SetEntry(mSystem[index], index, name != nullptr ? name : "", scale, defaultValue, step,
             valueMenu, mSystem[index].contextMenu, bipolar);
}

// Must run after mMenus is filled, because each maximum is read from the menu's largest value.
// Only entries with a positive valueMenu change; the others keep their scale as the maximum.
void CPIBase::PrepareTables()
{
    auto derive = [this](ParamInfo* infos, int count) {
        for (int i = 0; i < count; ++i)
            if (infos[i].valueMenu > 0)
                infos[i].maximum = static_cast<float>(mMenus.GetMaxValue(infos[i].valueMenu));
    };
    derive(mPart, kPartParams);
    derive(mSystem, kSystemParams);
    derive(mMix, kMixParams);
    derive(mGlobal, kGlobalParams);
}

const ParamInfo* CPIBase::GetPartInfo(int index) const
{
    return index >= 0 && index < kPartParams ? &mPart[index] : nullptr;
}

// Only the low ten bits select the entry, so any higher bits are ignored; for example, 1030 & 1023
// = 6. The mask also makes the result 0..1023, so no lower bound check is needed.
const ParamInfo* CPIBase::GetMixInfo(int index) const
{
    const int type = index & 1023;
    return type < kMixParams ? &mMix[type] : nullptr;
}

const ParamInfo* CPIBase::GetGlobalInfo(int index) const
{
    return index >= 0 && index < kGlobalParams ? &mGlobal[index] : nullptr;
}

const ParamInfo* CPIBase::GetSystemInfo(int index) const
{
    return index >= 0 && index < kSystemParams ? &mSystem[index] : nullptr;
}

// The fallbacks differ by type: an unknown part, global or system index gives "n/a", an unknown
// mix index gives "error", and an unknown type gives "undef".
const char* CPIBase::GetParameterName(uint32_t type, int32_t index) const
{
    switch (type) {
    case kParamTypePart: {
        const ParamInfo* info = GetPartInfo(index);
        return info != nullptr ? info->name : "n/a";
    }
    case kParamTypeMix: {
        const ParamInfo* info = GetMixInfo(index);
        return info != nullptr ? info->name : "error";
    }
    case kParamTypeGlobal: {
        const ParamInfo* info = GetGlobalInfo(index);
        return info != nullptr ? info->name : "n/a";
    }
    // Sample-tune names come from no table: index 1 is "Key", index 2 is "Fine", and anything else
    // is "undef".
    case kParamTypeSampleTune: return index == 1 ? "Key" : index == 2 ? "Fine" : "undef";
    case kParamTypeSystem: {
        const ParamInfo* info = GetSystemInfo(index);
        return info != nullptr ? info->name : "n/a";
    }
    case kParamTypeTempo: return "bpm";
    case kParamTypeShuffle: return "Shf.";
    case kParamTypeExternalSync: return "ext.Sync";
    // The bounds test comes before the lookup; index 5 maps to kPageNames[0].
    case kParamTypePage: return index >= 5 && index <= 24 ? kPageNames[index - 5] : "n/a";
    case kParamTypeRecorder: return index == 0 ? "" : "Stop";
    default: return "undef";
    }
}

// Returns 0 for the types that have no descriptor table and for indexes their lookups reject.
int32_t CPIBase::GetContextMenuId(uint32_t type, int32_t index) const
{
    const ParamInfo* info = nullptr;
    switch (type) {
    case kParamTypePart: info = GetPartInfo(index); break;
    case kParamTypeMix: info = GetMixInfo(index); break;
    case kParamTypeGlobal: info = GetGlobalInfo(index); break;
    case kParamTypeSystem: info = GetSystemInfo(index); break;
    default: break;
    }
    return info != nullptr ? info->contextMenu : 0;
}

// Converts toward zero, with out-of-range values pinned to the int32 limits and NaN mapped to 0,
// so the cast on the last line only ever sees values that fit. Examples: 3e9 gives 2147483647,
// -2.7 gives -2.
int32_t CPIBase::TruncSaturate(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Calls the editor directly and does nothing when no editor is attached; conversions use the flag
// version below instead.
void CPIBase::RequestRedraw()
{
    if (mGuiHead != nullptr)
        mGuiHead->RequestRedraw();
}

// Sets the flag to 1 with release ordering and touches no other state, so it never reaches
// mGuiHead.
void CPIBase::RequestRedrawAfterConversion()
{
    // Conversions run on the audio thread too, while the editor may be closing on another: only
    // a flag, which the editor's tick turns into the redraw.
    mRedrawWanted.store(1, std::memory_order_release);
}

// Does nothing when no editor is attached.
void CPIBase::RefreshPage()
{
    if (mGuiHead != nullptr)
        mGuiHead->RefreshPage();
}
