// The 207 parameter descriptors, built once per process, and their lookup.
#include "tables/ParameterTable.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <tuple>

#include "engine/ParamNames.h"

// Storage for every descriptor, filled in row order by FillParameterTable. Slots at or beyond
// ParameterTableCount stay default-constructed and are never returned by FindParameter.
// FindParameter hands out pointers into this array, and those pointers stay valid for the whole
// process because the array is static.
CIParameter ParameterTable[kParameterTableCapacity];
// Number of filled slots, starting at 0. It is raised by one after each record is written, with a
// release store, so a reader that loads it with acquire sees every record below the count fully
// written. After a complete build it equals kParameterTableRecords.
std::atomic<int32_t> ParameterTableCount{0};
// Set to true at the very start of FillParameterTable, before the first record is written. True
// therefore means only that the build has begun. keyOrderReady is the flag that marks its end,
// when every record and the sorted positions are in place.
std::atomic<bool> ParameterTableBuilt{false};

namespace {

// How a row becomes a descriptor: most rows are live records; the four device selectors carry
// active 0; the two browser records are only keyed and take every other field from the default.
enum ERecordForm : uint8_t
{
    // Built with the eighteen-argument constructor, which fixes the active byte at 1. The row's
    // own active column is not read. The rows of this form hold 1 there.
    kRecordActive,
    // Built with the full constructor, so the row's active column reaches the record. The four
    // device selectors, rows 178 to 181, use this form to carry active 0.
    kRecordFull,
    // Only kind, group, index and sub-index are read. Rows 205 and 206 use this form, and their
    // other columns equal the declared defaults of CIParameter, scale 1 included. The resulting
    // records therefore match what the active form would give for those rows.
    kRecordKeyed,
};

// One descriptor of the table. Scale equals the maximum; second menu id and reserved are 0.
struct ParameterRow
{
    // EParamKind. It is not part of the lookup key, so FindParameter never compares it.
    int32_t kind;
    // EParamGroup; the first and most significant part of the key, so all part parameters (group
    // 0) sort before mix, global, system and the layout groups.
    int32_t group;
    // Position within the group; the second part of the key. Several rows can share it and differ
    // only in the sub-index, as the five page switches do with index 140.
    int32_t index;
    // The last part of the key. For example, the page rows 0 to 4 are told apart only by
    // sub-indices 0, 1, 10, 11 and 12, and the dialog rows with index 1 by sub-indices 1 to 12, 20
    // to 23 and 100 to 114.
    int32_t subIndex;
    // EParamDisplay value, passed unchanged to the record.
    int32_t displayType;
    // EParamFlags bits, passed unchanged; the rows use 0, kParamFlagMidiAssignable or
    // kParamFlagOneShot.
    int32_t flags;
    // Lower end of the range. A few effect rows, such as the modulation spread and feedback, start
    // at 0.5 rather than 0.
    float minimum;
    // Upper end of the range. MakeParameter passes it twice, once as the scale and once as the
    // maximum, so every record built from a row has scale equal to maximum.
    float maximum;
    // Passed unchanged. Most synth rows hold 0, 0.5 or 0.725, while the layout dialog's position
    // and size rows hold 50.
    float defaultValue;
    // Passed unchanged. Most rows hold 0.1. The image rows hold 0, and the bend and tuning rows
    // hold the finer 0.015625 and 0.1251.
    float step;
    // Value menu id passed to the record; 0 means the record has no value menu. Selectors that
    // share a menu carry the same id, as the six source selectors do with 110 and the four
    // envelope triggers with 150.
    int32_t menuId;
    // Short label. Every row gives a string literal here, never null, though many of them are the
    // empty text.
    const char* name;
    // Long label. Unlike the short label, many rows hold null here, so a record built from a row
    // can carry a null long name even though a default-constructed record has the empty text.
    const char* longName;
    // Tool tip text; null in a row gives a record without a tool tip.
    const char* description;
    // Passed unchanged; the rows hold 0 or 1.
    uint8_t mark;
    // Read only for rows of kRecordFull; the other two forms ignore it.
    uint8_t active;
    // Selects which CIParameter constructor MakeParameter calls for the row.
    ERecordForm form;
};

// In table order; the trailing number is the entry. Columns: kind, group, index, sub-index,
// display, flags, minimum, maximum, default, step, menu, name, long name, description, mark,
// active, form.
// clang-format off
constexpr ParameterRow kParameterRows[] = {
    {kParamKindLayout, kParamGroupPage, 140, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 0
    {kParamKindLayout, kParamGroupPage, 140, 1, kDisplaySwitch, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 1
    {kParamKindLayout, kParamGroupPage, 140, 10, kDisplaySwitch, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 2
    {kParamKindLayout, kParamGroupPage, 140, 11, kDisplaySwitch, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 3
    {kParamKindLayout, kParamGroupPage, 140, 12, kDisplaySwitch, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 4
    {kParamKindSynth, kParamGroupSystem, kCommandBrowseSounds, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Browse sounds", 0, 1, kRecordActive}, // 5
    {kParamKindSynth, kParamGroupSystem, kCommandSetCategories, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Set categories", 0, 1, kRecordActive}, // 6
    {kParamKindSynth, kParamGroupSystem, kCommandCategory0, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 7
    {kParamKindSynth, kParamGroupSystem, kCommandCategory1, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 8
    {kParamKindSynth, kParamGroupSystem, kCommandCategory2, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 9
    {kParamKindSynth, kParamGroupSystem, kCommandCategory3, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 10
    {kParamKindSynth, kParamGroupSystem, kCommandCategory4, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 11
    {kParamKindSynth, kParamGroupPart, kParamPosition, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Position", "Position", nullptr, 1, 1, kRecordActive}, // 12
    {kParamKindSynth, kParamGroupPart, kParamTime, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Time", "Time", nullptr, 1, 1, kRecordActive}, // 13
    {kParamKindSynth, kParamGroupPart, kParamStartPos, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Startpos", "Startpos", nullptr, 1, 1, kRecordActive}, // 14
    {kParamKindSynth, kParamGroupPart, kParamEndPos, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Endpos", "Endpos", nullptr, 1, 1, kRecordActive}, // 15
    {kParamKindSynth, kParamGroupPart, kParamLoopStart, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Loopstart", "Loop start", nullptr, 1, 1, kRecordActive}, // 16
    {kParamKindSynth, kParamGroupPart, kParamLoopLength, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Length", "Loop length", nullptr, 1, 1, kRecordActive}, // 17
    {kParamKindSynth, kParamGroupPart, kParamPositionADSR, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "ADSR", "ADSR", nullptr, 1, 1, kRecordActive}, // 18
    {kParamKindSynth, kParamGroupPart, kParamPositionControl, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pos Ctrl", "Controller", nullptr, 1, 1, kRecordActive}, // 19
    {kParamKindSynth, kParamGroupPart, kParamPositionKey, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Key", "Key", nullptr, 1, 1, kRecordActive}, // 20
    {kParamKindSynth, kParamGroupPart, kParamEnsemble, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Ensemble", "Ensemble", nullptr, 1, 1, kRecordActive}, // 21
    {kParamKindSynth, kParamGroupPart, kParamSpread, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Spread", "Spread", nullptr, 1, 1, kRecordActive}, // 22
    {kParamKindSynth, kParamGroupPart, kParamBright, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Bright", "Bright", nullptr, 1, 1, kRecordActive}, // 23
    {kParamKindSynth, kParamGroupPart, kParamAmountBright, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Brt Ctrl", "Control", nullptr, 1, 1, kRecordActive}, // 24
    {kParamKindSynth, kParamGroupPart, kParamCutoff, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Cutoff", "Cutoff", nullptr, 1, 1, kRecordActive}, // 25
    {kParamKindSynth, kParamGroupPart, kParamSlope, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Slope", "Slope", nullptr, 1, 1, kRecordActive}, // 26
    {kParamKindSynth, kParamGroupPart, kParamResonance, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Reson", "Reson", nullptr, 1, 1, kRecordActive}, // 27
    {kParamKindSynth, kParamGroupPart, kParamBandwidth, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Width", "Width", nullptr, 1, 1, kRecordActive}, // 28
    {kParamKindSynth, kParamGroupPart, kParamCutoffADSR, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "ADSR", "ADSR", nullptr, 1, 1, kRecordActive}, // 29
    {kParamKindSynth, kParamGroupPart, kParamCutoffControl, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Cut Ctrl", "Controller", nullptr, 1, 1, kRecordActive}, // 30
    {kParamKindSynth, kParamGroupPart, kParamCutoffKey, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Key", "Key", nullptr, 1, 1, kRecordActive}, // 31
    {kParamKindSynth, kParamGroupPart, kParamSourceCutoff, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 32
    {kParamKindSynth, kParamGroupPart, kParamSourceBright, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 33
    {kParamKindSynth, kParamGroupPart, kParamSourceVelocity, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 34
    {kParamKindSynth, kParamGroupPart, kParamSourcePosition, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 35
    {kParamKindSynth, kParamGroupPart, kParamSourcePitch, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 36
    {kParamKindSynth, kParamGroupPart, kParamSourceMorph, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 37
    {kParamKindSynth, kParamGroupPart, kParamBlurF, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Blur Frq", "Blur Freq", nullptr, 1, 1, kRecordActive}, // 38
    {kParamKindSynth, kParamGroupPart, kParamBlurA, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Blur Lvl", "Blur Level", nullptr, 1, 1, kRecordActive}, // 39
    {kParamKindSynth, kParamGroupPart, kParamPartialFreq, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pan Rate", "Freq", nullptr, 1, 1, kRecordActive}, // 40
    {kParamKindSynth, kParamGroupPart, kParamPartialFreqVar, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Rate var", "Freq var", nullptr, 1, 1, kRecordActive}, // 41
    {kParamKindSynth, kParamGroupPart, kParamPartialPhaseVar, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Phs var", "Phase var", nullptr, 1, 1, kRecordActive}, // 42
    {kParamKindSynth, kParamGroupPart, kParamPartialDepth, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Depth", "Depth", nullptr, 1, 1, kRecordActive}, // 43
    {kParamKindSynth, kParamGroupPart, kParamPlayMode, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 316, "", "", nullptr, 0, 1, kRecordActive}, // 44
    {kParamKindSynth, kParamGroupPart, kParamFilterType, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 140, "", "", nullptr, 0, 1, kRecordActive}, // 45
    {kParamKindSynth, kParamGroupPart, kParamPZCount, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 272, "#Voices", "#Voices", "Max. number of voices", 0, 1, kRecordActive}, // 46
    {kParamKindSynth, kParamGroupPart, kParamLevel, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 80.0f, 0.5f, 0.1f, 0, "Level", "Level", nullptr, 1, 1, kRecordActive}, // 47
    {kParamKindSynth, kParamGroupPart, kParamRNoise, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Residual", "Residual", nullptr, 1, 1, kRecordActive}, // 48
    {kParamKindSynth, kParamGroupPart, kParamRKey, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "R Key", "R Key", nullptr, 1, 1, kRecordActive}, // 49
    {kParamKindSynth, kParamGroupPart, kParamVolume, 0, kDisplayVolume, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Volume", "Amp volume", "Main volume", 0, 1, kRecordActive}, // 50
    {kParamKindSynth, kParamGroupPart, kParamPan, 0, kDisplayPan, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pan", "Amp pan", "Panorama position", 1, 1, kRecordActive}, // 51
    {kParamKindSynth, kParamGroupPart, kParamVelocity, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Control", "Control", nullptr, 1, 1, kRecordActive}, // 52
    {kParamKindSynth, kParamGroupPart, kParamLock, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Lock", "Lock", "Lock On/Off", 0, 1, kRecordActive}, // 53
    {kParamKindSynth, kParamGroupPart, kParamPhase, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Sync", "Sync", "Sync On/Off", 0, 1, kRecordActive}, // 54
    {kParamKindSynth, kParamGroupPart, kParamPartials, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Partials", "Partials", nullptr, 1, 1, kRecordActive}, // 55
    {kParamKindSynth, kParamGroupPart, kParamVoices, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 272, "#Voices", "#Voices", "Max. number of voices", 0, 1, kRecordActive}, // 56
    {kParamKindSynth, kParamGroupPart, kParamUnisono, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 317, "Unisono", "Unisono", "Unisono tones / voice", 0, 1, kRecordActive}, // 57
    {kParamKindSynth, kParamGroupPart, kParamGlide, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Glide", "KB Glide", "Keyboard glide", 0, 1, kRecordActive}, // 58
    {kParamKindSynth, kParamGroupPart, kParamBend, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 48.0f, 0.5f, 0.015625f, 274, "Bend", "", "Pitchbend range", 0, 1, kRecordActive}, // 59
    {kParamKindSynth, kParamGroupPart, kParamModWheel, 0, kDisplayKnob, 0, 0.0f, 128.0f, 0.5f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordActive}, // 60
    {kParamKindSynth, kParamGroupPart, kParamPitchbend, 0, kDisplayKnob, 0, 0.0f, 128.0f, 0.5f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordActive}, // 61
    {kParamKindSynth, kParamGroupPart, kParamGlideType, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 250, "Glide", "Glide", "Glide (Portamento)", 0, 1, kRecordActive}, // 62
    {kParamKindSynth, kParamGroupPart, kParamGlideMode, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 260, "Fingr", "finger", "Glide on legato play", 0, 1, kRecordActive}, // 63
    {kParamKindSynth, kParamGroupPart, kParamPriority, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 240, "Priority", "Priority", "Key priority", 0, 1, kRecordActive}, // 64
    {kParamKindSynth, kParamGroupPart, kParamSemitone, 0, kDisplaySemitones, kParamFlagMidiAssignable, 0.0f, 96.0f, 0.5f, 0.1251f, 0, "Semi", "Frq coarse", "Master frequency coarse", 1, 1, kRecordActive}, // 65
    {kParamKindSynth, kParamGroupPart, kParamFine, 0, kDisplayCents, kParamFlagMidiAssignable, 0.0f, 100.0f, 0.5f, 0.1251f, 0, "Fine", "Frq fine", "Master frequency fine", 1, 1, kRecordActive}, // 66
    {kParamKindSynth, kParamGroupPart, kParamAmountPitch, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pitch Ctrl", "Controller", nullptr, 1, 1, kRecordActive}, // 67
    {kParamKindSynth, kParamGroupPart, kParamEG1Delay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay 1", "EG1 delay", nullptr, 0, 1, kRecordActive}, // 68
    {kParamKindSynth, kParamGroupPart, kParamEG1Attack, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack 1", "EG1 attack", nullptr, 0, 1, kRecordActive}, // 69
    {kParamKindSynth, kParamGroupPart, kParamEG1Decay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay 1", "EG1 decay", nullptr, 0, 1, kRecordActive}, // 70
    {kParamKindSynth, kParamGroupPart, kParamEG1Sustain, 0, kDisplayPercent, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain 1", "EG1 sustain", nullptr, 0, 1, kRecordActive}, // 71
    {kParamKindSynth, kParamGroupPart, kParamEG1Release, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release 1", "EG1 release", nullptr, 0, 1, kRecordActive}, // 72
    {kParamKindSynth, kParamGroupPart, kParamEG1Trigger, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 73
    {kParamKindSynth, kParamGroupPart, kParamEG2Delay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay 2", "EG2 delay", nullptr, 0, 1, kRecordActive}, // 74
    {kParamKindSynth, kParamGroupPart, kParamEG2Attack, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack 2", "EG2 attack", nullptr, 0, 1, kRecordActive}, // 75
    {kParamKindSynth, kParamGroupPart, kParamEG2Decay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay 2", "EG2 decay", nullptr, 0, 1, kRecordActive}, // 76
    {kParamKindSynth, kParamGroupPart, kParamEG2Sustain, 0, kDisplayPercent, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain 2", "EG2 sustain", nullptr, 0, 1, kRecordActive}, // 77
    {kParamKindSynth, kParamGroupPart, kParamEG2Release, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release 2", "EG2 release", nullptr, 0, 1, kRecordActive}, // 78
    {kParamKindSynth, kParamGroupPart, kParamEG2Trigger, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 79
    {kParamKindSynth, kParamGroupPart, kParamEG3Delay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay 3", "EG3 delay", nullptr, 0, 1, kRecordActive}, // 80
    {kParamKindSynth, kParamGroupPart, kParamEG3Attack, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack 3", "EG3 attack", nullptr, 0, 1, kRecordActive}, // 81
    {kParamKindSynth, kParamGroupPart, kParamEG3Decay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay 3", "EG3 decay", nullptr, 0, 1, kRecordActive}, // 82
    {kParamKindSynth, kParamGroupPart, kParamEG3Sustain, 0, kDisplayPercent, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain 3", "EG3 sustain", nullptr, 0, 1, kRecordActive}, // 83
    {kParamKindSynth, kParamGroupPart, kParamEG3Release, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release 3", "EG3 release", nullptr, 0, 1, kRecordActive}, // 84
    {kParamKindSynth, kParamGroupPart, kParamEG3Trigger, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 85
    {kParamKindSynth, kParamGroupPart, kParamEG4Delay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay 4", "EG4 delay", nullptr, 0, 1, kRecordActive}, // 86
    {kParamKindSynth, kParamGroupPart, kParamEG4Attack, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack 4", "EG4 attack", nullptr, 0, 1, kRecordActive}, // 87
    {kParamKindSynth, kParamGroupPart, kParamEG4Decay, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay 4", "EG4 decay", nullptr, 0, 1, kRecordActive}, // 88
    {kParamKindSynth, kParamGroupPart, kParamEG4Sustain, 0, kDisplayPercent, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain 4", "EG4 sustain", nullptr, 0, 1, kRecordActive}, // 89
    {kParamKindSynth, kParamGroupPart, kParamEG4Release, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release 4", "EG4 release", nullptr, 0, 1, kRecordActive}, // 90
    {kParamKindSynth, kParamGroupPart, kParamEG4Trigger, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 91
    {kParamKindSynth, kParamGroupPart, kParamEGTime, 0, kDisplayTime, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Time", "EG times", "All envelope times", 0, 1, kRecordActive}, // 92
    {kParamKindSynth, kParamGroupPart, kParamLFO1Wave, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 130, "Wave", "", "Waveform selection", 0, 1, kRecordActive}, // 93
    {kParamKindSynth, kParamGroupPart, kParamLFO1Level, 0, kDisplayPercent, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "LFO1Delay", "", nullptr, 0, 1, kRecordActive}, // 94
    {kParamKindSynth, kParamGroupPart, kParamLFO1Rate, 0, kDisplayRate, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "LFO1Rate", "LFO1Rate", "Cycles/second", 0, 1, kRecordActive}, // 95
    {kParamKindSynth, kParamGroupPart, kParamLFO1Sync, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 180, "Sync", "", "Sync mode selection", 0, 1, kRecordActive}, // 96
    {kParamKindSynth, kParamGroupPart, kParamLFO2Wave, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 130, "Wave", "", "Waveform selection", 0, 1, kRecordActive}, // 97
    {kParamKindSynth, kParamGroupPart, kParamLFO2Level, 0, kDisplayPercent, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "LFO2Delay", "", nullptr, 0, 1, kRecordActive}, // 98
    {kParamKindSynth, kParamGroupPart, kParamLFO2Rate, 0, kDisplayRate, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "LFO2Rate", "LFO2Rate", "Cycles/second", 0, 1, kRecordActive}, // 99
    {kParamKindSynth, kParamGroupPart, kParamLFO2Sync, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 180, "Sync", "", "Sync mode selection", 0, 1, kRecordActive}, // 100
    {kParamKindSynth, kParamGroupPart, kParamEQLow, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "EQ low", "EQ low", nullptr, 0, 1, kRecordActive}, // 101
    {kParamKindSynth, kParamGroupPart, kParamEQLowFreq, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Low Freq", "EQ low frq", nullptr, 0, 1, kRecordActive}, // 102
    {kParamKindSynth, kParamGroupPart, kParamEQHigh, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "EQ hi", "EQ hi", nullptr, 0, 1, kRecordActive}, // 103
    {kParamKindSynth, kParamGroupPart, kParamEQHighFreq, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "High Freq", "EQ hi frq", nullptr, 0, 1, kRecordActive}, // 104
    {kParamKindSynth, kParamGroupPart, kParamMFxOn, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", "MFx On", "On/Off", 0, 1, kRecordActive}, // 105
    {kParamKindSynth, kParamGroupPart, kParamMFxDual, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Dual", "Dual", "Stereo effect", 0, 1, kRecordActive}, // 106
    {kParamKindSynth, kParamGroupPart, kParamMFxType, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 200, "Type", "MFxType", "Modulation effect type", 0, 1, kRecordActive}, // 107
    {kParamKindSynth, kParamGroupPart, kParamMFxRate, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Rate", "MFxRate", nullptr, 0, 1, kRecordActive}, // 108
    {kParamKindSynth, kParamGroupPart, kParamMFxSpread, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Spread", "MFxSpread", nullptr, 0, 1, kRecordActive}, // 109
    {kParamKindSynth, kParamGroupPart, kParamMFxDelay, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "MFxDelay", nullptr, 0, 1, kRecordActive}, // 110
    {kParamKindSynth, kParamGroupPart, kParamMFxDepth, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Depth", "MFxDepth", nullptr, 0, 1, kRecordActive}, // 111
    {kParamKindSynth, kParamGroupPart, kParamMFxFeedback, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Feedback", "MFxFBack", nullptr, 0, 1, kRecordActive}, // 112
    {kParamKindSynth, kParamGroupPart, kParamMFxLevel, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.5f, 128.0f, 0.5f, 0.1f, 0, "Mix", "MFxMix", nullptr, 0, 1, kRecordActive}, // 113
    {kParamKindSynth, kParamGroupPart, kParamDelayOn, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "On/Off", 0, 1, kRecordActive}, // 114
    {kParamKindSynth, kParamGroupPart, kParamDelayType, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 210, "", "DlyType", "Delay type", 0, 1, kRecordActive}, // 115
    {kParamKindSynth, kParamGroupPart, kParamDelay1, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Delay 1", "DlyTime1", nullptr, 0, 1, kRecordActive}, // 116
    {kParamKindSynth, kParamGroupPart, kParamDelay2, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Delay 2", "DlyTime2", nullptr, 0, 1, kRecordActive}, // 117
    {kParamKindSynth, kParamGroupPart, kParamDelayFeedback, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Feedback", "DlyFBack", nullptr, 0, 1, kRecordActive}, // 118
    {kParamKindSynth, kParamGroupPart, kParamDelayLevel, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Level", "DlyLevel", nullptr, 0, 1, kRecordActive}, // 119
    {kParamKindSynth, kParamGroupPart, kParamDelayCutoff, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Cutoff", "DlyCutoff", nullptr, 0, 1, kRecordActive}, // 120
    {kParamKindSynth, kParamGroupPart, kParamDelayMIDI, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "MIDI Sync", "MIDI", "MIDI synced delay time", 0, 1, kRecordActive}, // 121
    {kParamKindSynth, kParamGroupPart, kParamDistOn, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "On/Off", 0, 1, kRecordActive}, // 122
    {kParamKindSynth, kParamGroupPart, kParamDistType, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 220, "", "DistType", "Distortion type", 0, 1, kRecordActive}, // 123
    {kParamKindSynth, kParamGroupPart, kParamDistCutoff, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Cutoff", "DistCutoff", nullptr, 0, 1, kRecordActive}, // 124
    {kParamKindSynth, kParamGroupPart, kParamDistTone, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Tone", "DistTone", nullptr, 0, 1, kRecordActive}, // 125
    {kParamKindSynth, kParamGroupPart, kParamDistLevel, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Level", "DistLevel", nullptr, 0, 1, kRecordActive}, // 126
    {kParamKindSynth, kParamGroupPart, kParamDistDrive, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Drive", "DistDrive", nullptr, 0, 1, kRecordActive}, // 127
    {kParamKindSynth, kParamGroupPart, kParamReverbLevel, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Level", "", nullptr, 0, 1, kRecordActive}, // 128
    {kParamKindSynth, kParamGroupPart, kParamReverbOn, 0, kDisplaySwitch, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 129
    {kParamKindSynth, kParamGroupPart, kParamReverbPreset, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.725f, 0.1f, 0, "Preset", "", nullptr, 0, 1, kRecordActive}, // 130
    {kParamKindSynth, kParamGroupPart, kParamReverbPredelay, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Predelay", "", nullptr, 0, 1, kRecordActive}, // 131
    {kParamKindSynth, kParamGroupPart, kParamReverbTime, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Time", "", nullptr, 0, 1, kRecordActive}, // 132
    {kParamKindSynth, kParamGroupPart, kParamReverbSize, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Size", "", nullptr, 0, 1, kRecordActive}, // 133
    {kParamKindSynth, kParamGroupPart, kParamReverbStructure, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Structure", "", nullptr, 0, 1, kRecordActive}, // 134
    {kParamKindSynth, kParamGroupPart, kParamReverbFusion, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Fusion", "", nullptr, 0, 1, kRecordActive}, // 135
    {kParamKindSynth, kParamGroupPart, kParamReverbDamping, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Damping", "", nullptr, 0, 1, kRecordActive}, // 136
    {kParamKindSynth, kParamGroupPart, kParamArpeggio, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 310, "", "", "Arpeggio type", 0, 1, kRecordActive}, // 137
    {kParamKindSynth, kParamGroupPart, kParamArpRange, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 304, "", "", "Arpeggio range", 0, 1, kRecordActive}, // 138
    {kParamKindSynth, kParamGroupPart, kParamArpClock, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 305, "", "", "Arpeggio clock", 0, 1, kRecordActive}, // 139
    {kParamKindSynth, kParamGroupPart, kParamArpMode, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 306, "", "", "Arpeggio mode", 0, 1, kRecordActive}, // 140
    {kParamKindSynth, kParamGroupGlobal, kGlobalMaster, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.725f, 0.1f, 0, "Master", "", nullptr, 0, 1, kRecordActive}, // 141
    {kParamKindSynth, kParamGroupGlobal, kGlobalReverb, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Rev Send", "", nullptr, 0, 1, kRecordActive}, // 142
    {kParamKindSynth, kParamGroupGlobal, kGlobalPan, 0, kDisplayPan, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Master Pan", "", nullptr, 1, 1, kRecordActive}, // 143
    {kParamKindSynth, kParamGroupMix, kMixChannel, 0, kDisplaySelection, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 271, "MIDI", "", "MIDI input selection", 0, 1, kRecordActive}, // 144
    {kParamKindLayout, kParamGroupDialog, 0, 1, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "OK", nullptr, "Save changes", 0, 1, kRecordActive}, // 145
    {kParamKindLayout, kParamGroupDialog, 0, 2, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Cancel", nullptr, "Cancel changes", 0, 1, kRecordActive}, // 146
    {kParamKindLayout, kParamGroupDialog, 1, 1, kDisplayNumber, 0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "X-Pos", nullptr, "X Position in pixels", 0, 1, kRecordActive}, // 147
    {kParamKindLayout, kParamGroupDialog, 1, 2, kDisplayNumber, 0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "Y-Pos", nullptr, "Y Position in pixels", 0, 1, kRecordActive}, // 148
    {kParamKindLayout, kParamGroupDialog, 1, 3, kDisplayNumber, 0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "X-Size", nullptr, "X Size in pixels", 0, 1, kRecordActive}, // 149
    {kParamKindLayout, kParamGroupDialog, 1, 4, kDisplayNumber, 0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "Y-Size", nullptr, "Y Size in pixels", 0, 1, kRecordActive}, // 150
    {kParamKindLayout, kParamGroupDialog, 1, 5, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Parameter", nullptr, "Connect to parameter", 0, 1, kRecordActive}, // 151
    {kParamKindLayout, kParamGroupDialog, 1, 7, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Typ", nullptr, "0=Part 1=Mix 2=Glob 3=Sys 4=Dlg", 0, 1, kRecordActive}, // 152
    {kParamKindLayout, kParamGroupDialog, 1, 8, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Index", nullptr, "param index", 0, 1, kRecordActive}, // 153
    {kParamKindLayout, kParamGroupDialog, 1, 9, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Subindex", nullptr, "param subindex", 0, 1, kRecordActive}, // 154
    {kParamKindLayout, kParamGroupDialog, 1, 10, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Page", nullptr, "display page", 0, 1, kRecordActive}, // 155
    {kParamKindLayout, kParamGroupDialog, 1, 11, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Layer", nullptr, "display layer", 0, 1, kRecordActive}, // 156
    {kParamKindLayout, kParamGroupDialog, 1, 12, kDisplayNumber, 0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "DialogID", nullptr, "dialog id", 0, 1, kRecordActive}, // 157
    {kParamKindLayout, kParamGroupDialog, 1, 20, kDisplayNumber, 0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Font", nullptr, "default font", 0, 1, kRecordActive}, // 158
    {kParamKindLayout, kParamGroupDialog, 1, 21, kDisplayNumber, 0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Text R", nullptr, "text color red", 0, 1, kRecordActive}, // 159
    {kParamKindLayout, kParamGroupDialog, 1, 22, kDisplayNumber, 0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Text G", nullptr, "text color green", 0, 1, kRecordActive}, // 160
    {kParamKindLayout, kParamGroupDialog, 1, 23, kDisplayNumber, 0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Text B", nullptr, "text color blue", 0, 1, kRecordActive}, // 161
    {kParamKindLayout, kParamGroupDialog, 1, 100, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 1", nullptr, "Image ID for image 1", 0, 1, kRecordActive}, // 162
    {kParamKindLayout, kParamGroupDialog, 1, 101, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 2", nullptr, "Image ID for image 2", 0, 1, kRecordActive}, // 163
    {kParamKindLayout, kParamGroupDialog, 1, 102, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 3", nullptr, "Image ID for image 3", 0, 1, kRecordActive}, // 164
    {kParamKindLayout, kParamGroupDialog, 1, 103, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 4", nullptr, "Image ID for image 4", 0, 1, kRecordActive}, // 165
    {kParamKindLayout, kParamGroupDialog, 1, 104, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 5", nullptr, "Image ID for image 5", 0, 1, kRecordActive}, // 166
    {kParamKindLayout, kParamGroupDialog, 1, 105, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 6", nullptr, "Image ID for image 6", 0, 1, kRecordActive}, // 167
    {kParamKindLayout, kParamGroupDialog, 1, 106, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 7", nullptr, "Image ID for image 7", 0, 1, kRecordActive}, // 168
    {kParamKindLayout, kParamGroupDialog, 1, 107, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 8", nullptr, "Image ID for image 8", 0, 1, kRecordActive}, // 169
    {kParamKindLayout, kParamGroupDialog, 1, 108, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 9", nullptr, "Image ID for image 9", 0, 1, kRecordActive}, // 170
    {kParamKindLayout, kParamGroupDialog, 1, 109, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 10", nullptr, "Image ID for image 10", 0, 1, kRecordActive}, // 171
    {kParamKindLayout, kParamGroupDialog, 1, 110, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 11", nullptr, "Image ID for image 11", 0, 1, kRecordActive}, // 172
    {kParamKindLayout, kParamGroupDialog, 1, 111, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 12", nullptr, "Image ID for image 12", 0, 1, kRecordActive}, // 173
    {kParamKindLayout, kParamGroupDialog, 1, 112, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 13", nullptr, "Image ID for image 13", 0, 1, kRecordActive}, // 174
    {kParamKindLayout, kParamGroupDialog, 1, 113, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 14", nullptr, "Image ID for image 14", 0, 1, kRecordActive}, // 175
    {kParamKindLayout, kParamGroupDialog, 1, 114, kDisplayText, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 15", nullptr, "Image ID for image 15", 0, 1, kRecordActive}, // 176
    {kParamKindSynth, kParamGroupSystem, kCommandMainMenu, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.0f, 0.1f, 280, "", nullptr, "main menu", 0, 1, kRecordActive}, // 177
    {kParamKindSynth, kParamGroupSystem, kCommandMidiInput, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 10020, "MIDI input", nullptr, "select MIDI driver for input", 0, 0, kRecordFull}, // 178
    {kParamKindSynth, kParamGroupSystem, kCommandMidiOutput, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 10030, "MIDI output", nullptr, "select MIDI driver for output", 0, 0, kRecordFull}, // 179
    {kParamKindSynth, kParamGroupSystem, kCommandAudioInput, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 10000, "Audio input", nullptr, "select audio driver for input", 0, 0, kRecordFull}, // 180
    {kParamKindSynth, kParamGroupSystem, kCommandAudioOutput, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 10010, "Audio output", nullptr, "select audio driver for output", 0, 0, kRecordFull}, // 181
    {kParamKindSynth, kParamGroupSystem, kCommandProgram, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 10040, "", nullptr, "select program", 0, 1, kRecordActive}, // 182
    {kParamKindSynth, kParamGroupSystem, kCommandBankFile, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "open bank file", 0, 1, kRecordActive}, // 183
    {kParamKindSynth, kParamGroupSystem, kCommandEngineText, 0, kDisplayText, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 184
    {kParamKindSynth, kParamGroupSystem, kCommandRandomize, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "randomize preset", 0, 1, kRecordActive}, // 185
    {kParamKindSynth, kParamGroupSystem, kCommandNextPreset, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "next preset", 0, 1, kRecordActive}, // 186
    {kParamKindSynth, kParamGroupSystem, kCommandPreviousPreset, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "previous preset", 0, 1, kRecordActive}, // 187
    {kParamKindSynth, kParamGroupSystem, kCommandAllNotesOff, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "All notes off", 0, 1, kRecordActive}, // 188
    {kParamKindSynth, kParamGroupSystem, kCommandShowMidiController, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Show MIDI controller", 0, 1, kRecordActive}, // 189
    {kParamKindSynth, kParamGroupSystem, kCommandReverbPreset, 0, kDisplaySelection, 0, 0.0f, 128.0f, 0.0f, 0.1f, 276, "", nullptr, "", 0, 1, kRecordActive}, // 190
    {kParamKindSynth, kParamGroupSystem, kCommandDistortionEditor, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 191
    {kParamKindSynth, kParamGroupSystem, kCommandDelayEditor, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 192
    {kParamKindSynth, kParamGroupSystem, kCommandModEffectEditor, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 193
    {kParamKindSynth, kParamGroupSystem, kCommandReverbEditor, 0, kDisplaySwitch, kParamFlagOneShot, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 194
    {kParamKindSynth, kParamGroupRecorder, 0, 0, kDisplayText, 0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "Select wave file for recording", 0, 1, kRecordActive}, // 195
    {kParamKindSynth, kParamGroupRecorder, 1, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Start recording", 0, 1, kRecordActive}, // 196
    {kParamKindSynth, kParamGroupRecorder, 2, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Stop recording", 0, 1, kRecordActive}, // 197
    {kParamKindSynth, kParamGroupRecorder, 3, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Pause recording", 0, 1, kRecordActive}, // 198
    {kParamKindSynth, kParamGroupRecorder, 4, 0, kDisplaySwitch, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Recording status", 0, 1, kRecordActive}, // 199
    {kParamKindSynth, kParamGroupValueType, 13, 0, kDisplayKnob, kParamFlagMidiAssignable, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Tempo", nullptr, "Tempo [bpm]", 0, 1, kRecordActive}, // 200
    {kParamKindSynth, kParamGroupSystem, kCommandLevelMeter, 0, kDisplayKnob, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 201
    {kParamKindSynth, kParamGroupSystem, 34, 0, kDisplayKnob, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 202
    {kParamKindSynth, kParamGroupSystem, 35, 0, kDisplayKnob, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 203
    {kParamKindSynth, kParamGroupSystem, 80, 0, kDisplayKnob, 0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 204
    {kParamKindSynth, kParamGroupBrowser, 1, 0, kDisplayPlain, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordKeyed}, // 205
    {kParamKindSynth, kParamGroupBrowser, 2, 0, kDisplayPlain, 0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordKeyed}, // 206
};
// clang-format on
static_assert(std::size(kParameterRows) == kParameterTableRecords);
// FillParameterTable writes each slot without a bounds check, so this assertion is what keeps
// every write inside the array.
static_assert(kParameterTableRecords <= kParameterTableCapacity);

// Turns one row into a descriptor by value. The copy lands in ParameterTable through the defaulted
// copy assignment, which copies the text pointers but not the strings they point at.
CIParameter MakeParameter(const ParameterRow& row)
{
    // Dispatches on the row's form. The eighteen- and nineteen-argument calls below pass the same
    // arguments and differ only in the final active byte.
    switch (row.form) {
    // The remaining columns of the row are dropped, and the declared initializers fill the other
    // fields.
    case kRecordKeyed: return CIParameter(row.kind, row.group, row.index, row.subIndex);
    // Used only by the four device selectors, whose active byte of 0 must reach the record.
    case kRecordFull:
        // The arguments follow the constructor's order. The maximum sits in the scale slot and
        // again in the maximum slot, and the second menu id and reserved are passed as literal 0.
        return CIParameter(row.kind, row.group, row.index, row.subIndex, row.displayType, row.flags,
                           row.maximum, row.minimum, row.maximum, row.defaultValue, row.step,
                           row.menuId, 0, 0, row.name, row.longName, row.description, row.mark,
                           row.active);
    // The common form. The constructor called here sets active to 1 by delegating to the full
    // constructor.
    case kRecordActive:
    // A form value outside the three enumerators would also land here and produce an active
    // record.
    default:
        // The same call as the full form, minus the trailing active argument.
        return CIParameter(row.kind, row.group, row.index, row.subIndex, row.displayType, row.flags,
                           row.maximum, row.minimum, row.maximum, row.defaultValue, row.step,
                           row.menuId, 0, 0, row.name, row.longName, row.description, row.mark);
    }
}

// Guards FillParameterTable so the rows are appended exactly once per process, however many
// threads call BuildParameterTable.
std::once_flag parameterTableOnce;

// The table's positions in key order (group, index, sub-index; equal keys in table order), and
// whether they cover the whole table. Every control of a layout looks its descriptor up when it
// is read and again when it is written: a binary search instead of a walk over every record.
int16_t keyOrder[kParameterTableCapacity];
// Set by a release store only after the positions are sorted. A reader that sees it true through
// an acquire load also sees every record and every sorted position, and only then takes the binary
// search.
std::atomic<bool> keyOrderReady{false};

// Builds the lookup key. std::tuple compares element by element, so group decides first, then
// index, then sub-index. For example, (2, anything, 0) sorts before (3, 0, 0), and (5, 140, 1)
// sorts before (5, 140, 10).
auto RecordKey(const CIParameter& record)
{
    // Kind is left out of the key. The layout rows use groups 4 and 5, and no synth row uses those
    // groups, so the two kinds never share a group.
    return std::make_tuple(record.group, record.index, record.subIndex);
}

// Runs once, under parameterTableOnce. It first appends the rows one by one, publishing each
// through the count, then builds the sorted positions and finally raises keyOrderReady.
void FillParameterTable()
{
    // Raised before any record exists, so during the whole fill it says only that the fill has
    // begun.
    ParameterTableBuilt.store(true, std::memory_order_release);
    // Rows are appended in the order of kParameterRows, so slot i holds the row commented with
    // entry i, assuming the count started at 0.
    for (const ParameterRow& row : kParameterRows) {
        // A relaxed load is enough: during the fill no other thread writes the count, and this
        // thread wrote the last value itself.
        const int32_t count = ParameterTableCount.load(std::memory_order_relaxed);
        // The record is written before the count covers it. Readers walking up to the count
        // therefore never see the slot while it is half written.
        ParameterTable[count] = MakeParameter(row);
        // The release store publishes the slot just written, and it pairs with the acquire load in
        // FindParameter's linear walk.
        ParameterTableCount.store(count + 1, std::memory_order_release);
    }
    // Starting from 0, the count is now kParameterTableRecords, which is 207 as the static
    // assertion against the row array fixes.
    const int32_t count = ParameterTableCount.load(std::memory_order_relaxed);
    // Fills the identity permutation, so position i names slot i before sorting. The values up to
    // 206 fit in int16_t.
    for (int32_t i = 0; i < count; ++i)
        keyOrder[i] = static_cast<int16_t>(i);
    // A stable sort keeps records with equal keys in table order. If two rows ever shared a key,
    // the binary search below would therefore find the one earlier in the table, just as the
    // linear walk does. The part rows (group 0) come first, and the browser rows (group 10) come
    // last.
    std::stable_sort(keyOrder, keyOrder + count, [](int16_t a, int16_t b) {
        // Compares the records the positions point at, not the positions themselves. The slots are
        // not moved; only the permutation is reordered.
        return RecordKey(ParameterTable[a]) < RecordKey(ParameterTable[b]);
    });
    // Raised only after the sort has finished. Until then, lookups take the linear walk instead of
    // searching a half-sorted permutation.
    keyOrderReady.store(true, std::memory_order_release);
}

} // namespace

// Whichever thread calls it first does the build. Others that call it meanwhile block until that
// build returns, and later calls return at once. Lookups made before any call find nothing,
// because the count is still 0.
void BuildParameterTable()
{
    // Two instances opened at once on two threads must not both append the records.
    std::call_once(parameterTableOnce, FillParameterTable);
}

// Returns the descriptor whose group, index and sub-index all match, or null. Kind is not
// compared, and the pointer stays valid for the whole process.
const CIParameter* FindParameter(int32_t group, int32_t index, int32_t subIndex)
{
    // Packed the same way as RecordKey, so the two can be compared directly with the tuple
    // operators.
    const auto wanted = std::make_tuple(group, index, subIndex);
    // The acquire load pairs with the release store at the end of the fill. Seeing true guarantees
    // that the sorted positions and every record are visible.
    if (keyOrderReady.load(std::memory_order_acquire)) {
        // A relaxed load is enough here: the count's last store happened before keyOrderReady was
        // raised, and the acquire load above already orders it.
        const int32_t count = ParameterTableCount.load(std::memory_order_relaxed);
        // The search runs over the positions, not over the records themselves.
        const int16_t* begin = keyOrder;
        // Only the sorted positions below the count are searched. That is all of them once the
        // fill has finished.
        const int16_t* end = begin + count;
        // lower_bound returns the first position whose record key is not less than the wanted one.
        // For 207 records that takes about eight comparisons.
        const int16_t* found = std::lower_bound(begin, end, wanted, [](int16_t a, const auto& key) {
            // lower_bound passes the element first and the searched key second, so this lambda
            // must take the position on the left and the tuple on the right.
            return RecordKey(ParameterTable[a]) < key;
        });
        // lower_bound finds the first key not below the wanted one, which may be larger. For
        // example, asking for (5, 140, 2) lands on the page row (5, 140, 10), and the mismatch
        // returns null.
        if (found == end || RecordKey(ParameterTable[*found]) != wanted)
            return nullptr;
        // The position found indexes the table itself, so the caller gets the stored record and
        // not a copy.
        return &ParameterTable[*found];
    }
    // While the table is being built: the records so far, in order.
    const int32_t count = ParameterTableCount.load(std::memory_order_acquire);
    // Reached only while the fill is still running on another thread. Only records already
    // published are visited, so a row not yet appended is reported as missing even though a later
    // lookup would find it.
    for (int32_t i = 0; i < count; ++i) {
        // The reference stays valid after the count moves on, because published slots are never
        // written again.
        const CIParameter& record = ParameterTable[i];
        // Compares the same three fields as the sorted path, so both paths agree on the first
        // matching record in table order.
        if (record.group == group && record.index == index && record.subIndex == subIndex)
            return &record;
    }
    // The key is absent from the records published so far.
    return nullptr;
}
